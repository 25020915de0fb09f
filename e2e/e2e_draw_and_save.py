"""Two notes drawn on track 1 and one on track 2 with the mouse, an instrument chosen from the list
with the keyboard, Ctrl+S: the project file holds exactly those notes."""

import os
import shutil

from harness import BEAT_LINE, BOARD_LEFT, BOARD_TOP, TRACK_COLOURS, check, run_scenario, wait_for
from song_model import Song

CHOSEN_INSTRUMENT = 5  # "5 Electric Piano 2", five items below the first


def setup(workdir):
    path = os.path.join(workdir, "song.mia")
    with open(path, "wb") as f:
        f.write(Song().mia_bytes())
    return [path]


def draw_note(app, track, first, last, row):
    """Drags a note on the board and waits until it is drawn in the edit track's colour."""
    board = app.board
    app.drag(board.step_centre(first, row), board.step_centre(last, row))
    x0, y = board.step_centre(first, row)
    x1, _ = board.step_centre(last, row)

    def drawn():
        shot = app.screenshot()
        return all(shot.pixel(x, y) == TRACK_COLOURS[track] for x in range(x0, x1 + 1, 4))
    wait_for(drawn, "the note of track %d at steps %d..%d" % (track + 1, first, last))


def choose_instrument(app, item):
    """Opens the instrument list with a click and picks the item with the arrow keys."""
    before = len(app.midi_lines())
    app.click_control("Combo1")
    # The list drops down over the board's first rows, hiding a beat line there.
    ox, oy = app.client_origin()
    below = ox + BOARD_LEFT + 256, oy + BOARD_TOP + 24
    wait_for(lambda: app.screenshot().pixel(*below) != BEAT_LINE, "the instrument list to open")
    app.key(*(["Down"] * item), "Return")
    # The choice sends the edit track's program change.
    app.wait_for_midi([0xC0, item], after=before, what="the program change of the choice")


def draw_and_save(app, workdir):
    path = os.path.join(workdir, "song.mia")
    original = open(path, "rb").read()
    expected = Song()

    draw_note(app, 0, 2, 5, 60)
    expected.put_note(0, 2, 5, 60, inst=0)

    choose_instrument(app, CHOSEN_INSTRUMENT)
    expected.track_inst[0] = CHOSEN_INSTRUMENT
    draw_note(app, 0, 8, 9, 64)
    expected.put_note(0, 8, 9, 64, inst=CHOSEN_INSTRUMENT)

    before = len(app.midi_lines())
    app.click_control("TrackSel_1")
    app.wait_for_midi([0xC1, 0], after=before, what="track 2's program change")
    draw_note(app, 1, 4, 10, 57)
    expected.put_note(1, 4, 10, 57, inst=0)

    app.key("ctrl+s")
    saved = app.wait_for_file(path, different_from=original)
    if saved != expected.mia_bytes():
        shutil.copy(path, os.path.join(workdir, "saved.mia"))
        with open(os.path.join(workdir, "expected.mia"), "wb") as f:
            f.write(expected.mia_bytes())
    check(saved == expected.mia_bytes(), "the saved project differs from the expected one")
    app.quit_with_f4()


if __name__ == "__main__":
    run_scenario(draw_and_save, setup)
