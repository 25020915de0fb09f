"""Started with a project on the command line, the window comes up maximized with the project in
its caption, and the screen shows the board as the view says: black-key rows, beat lines every
fourth column, the opened note and the insertion marker."""

import os

from harness import (APP_TITLE, BEAT_LINE, BLACK_KEY_ROW, SCREEN_HEIGHT, SCREEN_WIDTH,
                     TRACK_COLOURS, WHITE, check, row_is_sharp, run_scenario)
from song_model import Song

NOTE = dict(track=0, first=0, last=3, row=67)  # 5C, the row labelled 5C, steps 0 to 3


def setup(workdir):
    song = Song()
    song.put_note(NOTE["track"], NOTE["first"], NOTE["last"], NOTE["row"])
    path = os.path.join(workdir, "one note.mia")
    with open(path, "wb") as f:
        f.write(song.mia_bytes())
    return [path]


def startup(app, workdir):
    path = os.path.join(workdir, "one note.mia")
    check(app.window_name(app.window) == "%s - %s" % (APP_TITLE, path),
          "caption is %r" % app.window_name(app.window))
    x, y, width, height = app.geometry(app.window)
    check((x, y, width, height) == (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
          "the window is not maximized: %r" % ((x, y, width, height),))

    board = app.board
    check(board.columns == (SCREEN_WIDTH - 70) // 16, "columns: %d" % board.columns)
    shot = app.screenshot()

    def at(column, view_row, dx, dy):
        return shot.pixel(board.left + 16 * column + dx, board.top + 16 * view_row + dy)

    note_row = NOTE["row"] - board.first_row
    for i in range(board.rows):
        background = BLACK_KEY_ROW if row_is_sharp(board.first_row + i) else WHITE
        for j in range(1, board.columns):
            in_note = i == note_row and j <= NOTE["last"]
            if not in_note:
                check(at(j, i, 8, 8) == background,
                      "cell (%d, %d) is %r, not %r" % (j, i, at(j, i, 8, 8), background))
            # Column 0's line lies under the insertion marker; a note bar covers no line.
            line = BEAT_LINE if (board.first_step + j) % 4 == 0 else background
            if j > 1 and not in_note:
                check(at(j, i, 0, 8) == line,
                      "line left of cell (%d, %d) is %r, not %r" % (j, i, at(j, i, 0, 8), line))

    red = TRACK_COLOURS[0]
    for j in range(NOTE["first"], NOTE["last"] + 1):
        check(at(j, note_row, 8, 2) == red and at(j, note_row, 8, 14) == red,
              "the note bar is missing at column %d" % j)
    check(at(2, note_row, 8, 1) == WHITE and at(2, note_row, 8, 15) == WHITE,
          "the note bar is taller than 13 pixels")
    check(all(shot.pixel(board.left, board.top + y) == red for y in range(0, board.height, 7)),
          "no insertion marker at column 0")

    app.quit_with_f4()


if __name__ == "__main__":
    run_scenario(startup, setup)
