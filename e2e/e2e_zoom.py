"""Seeing the whole song, with real keys and wheel turns: a song with notes at steps 0 and 1000
shows both after Ctrl+Shift+F; Ctrl+0 brings back the board of 64-pixel beats exactly as it was;
Ctrl+wheel up over the board spreads the beats wider than 64 pixels around the pointer, and a note
drawn there lands on the steps under the pointer, as the saved project shows."""

import os
import shutil

from harness import BEAT_LINE, TRACK_COLOURS, check, opening_song, run_scenario, wait_for
from song_model import Song

NOTE_ROW = 60  # view row 5 of the start-up view (rows 55 down)
DRAWN_ROW = 62


def the_song():
    song = Song()
    song.put_note(0, 0, 0, NOTE_ROW)
    song.put_note(0, 1000, 1000, NOTE_ROW)
    return song


def board_image(app):
    board = app.board
    return app.screenshot().crop(board.left, board.top, board.width, board.height)


def red_runs(app, y):
    """The runs of track 1's colour along screen row y, from the board's left edge to the screen's
    right edge, as (first x, last x)."""
    shot = app.screenshot()
    runs = []
    for x in range(app.board.left, shot.width):
        if shot.pixel(x, y) == TRACK_COLOURS[0]:
            if runs and runs[-1][1] == x - 1:
                runs[-1] = (runs[-1][0], x)
            else:
                runs.append((x, x))
    return runs


def beat_lines(app, y):
    """The x of every beat line along screen row y of the board."""
    shot = app.screenshot()
    board = app.board
    return [x for x in range(board.left, shot.width) if shot.pixel(x, y) == BEAT_LINE]


def whole_song_shows_both_notes(app):
    board = app.board
    y = board.step_centre(0, NOTE_ROW)[1]
    runs = red_runs(app, y)
    if len(runs) != 2:
        return None
    (first, _), (last_start, last_end) = runs
    # Step 0 begins at the board's left edge; step 1000 is the last column, two pixels or less
    # wide at the zoom that fits 1,001 steps into 1,850 pixels.
    if first != board.left or last_start < board.left + 1800 or last_end - last_start > 2:
        return None
    return runs


def zoom(app, workdir):
    board = app.board
    path = os.path.join(workdir, "song.mia")
    original = open(path, "rb").read()
    before = board_image(app)
    row_y = board.top + 1  # a row of the board without notes: its beat lines
    # (The insertion marker covers the beat line of step 0.)
    check(beat_lines(app, row_y)[:2] == [board.left + 64, board.left + 128],
          "the board does not start at Actual Size")

    app.key("ctrl+shift+f")
    runs = wait_for(lambda: whole_song_shows_both_notes(app),
                    "the notes at steps 0 and 1000 both on the screen after Ctrl+Shift+F")
    print("Whole Song: the notes at x %s" % runs)
    lines = beat_lines(app, row_y)
    check(lines[2] - lines[1] < 16, "Whole Song leaves beats %d pixels apart" % (lines[2] - lines[1]))

    app.key("ctrl+0")
    wait_for(lambda: board_image(app) == before,
             "the board after Ctrl+0 to be the one before zooming, pixel for pixel")

    # A notch up with Ctrl over the middle of step 20: the beats spread around the pointer.
    pointer = board.step_centre(20, DRAWN_ROW)
    app.xdotool("mousemove", *pointer, "sleep", 0.05, "keydown", "ctrl", "click", 4,
                "keyup", "ctrl")
    wait_for(lambda: beat_lines(app, row_y)[1] - beat_lines(app, row_y)[0] > 64,
             "beats wider than 64 pixels after Ctrl+wheel up")
    lines = beat_lines(app, row_y)
    beat = lines[1] - lines[0]
    step_width = beat / 4
    # The beat line of step 20 is the last one left of the pointer; step 20 is still under it.
    left_line = max(x for x in lines if x <= pointer[0])
    check(pointer[0] - left_line < step_width,
          "the pointer left step 20: beat line at %d, pointer at %d" % (left_line, pointer[0]))
    print("Ctrl+wheel up: beats %d pixels apart" % beat)

    # Drawn from the pointer to three steps further on.
    end = (int(pointer[0] + 3 * step_width), pointer[1])
    app.drag(pointer, end)
    wait_for(lambda: any(first <= pointer[0] and last >= end[0]
                         for first, last in red_runs(app, pointer[1])),
             "the drawn note on the screen")
    expected = the_song()
    expected.put_note(0, 20, 23, DRAWN_ROW)
    app.key("ctrl+s")
    saved = app.wait_for_file(path, different_from=original)
    if saved != expected.mia_bytes():
        shutil.copy(path, os.path.join(workdir, "saved.mia"))
    check(saved == expected.mia_bytes(), "the note did not land on steps 20 to 23 of row %d"
          % DRAWN_ROW)
    app.quit_with_f4()


if __name__ == "__main__":
    run_scenario(zoom, opening_song(the_song))
