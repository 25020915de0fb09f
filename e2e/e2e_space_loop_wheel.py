"""Playing as a musician does, with real X input: the wheel over the board scrolls rows, Shift and
the horizontal wheel scroll steps; Space plays and stops; a selection with Loop Play (Ctrl+L) plays
over and over on the step grid until Space stops it, and no note is left sounding."""

import statistics
import time

from e2e_play import cursor_column
from harness import check, opening_song, run_scenario, wait_for
from song_model import Song

STEP_MS = 125  # at 120 beats per minute
LOOP_STEPS = 4  # the selection: steps 0 to 3
PASSES = 4


def the_song():
    song = Song()
    song.put_note(0, 0, 0, 67)  # key 60, in the loop
    song.put_note(0, 2, 2, 64)  # key 63, in the loop
    for step in range(4, 40, 2):
        song.put_note(0, step, step, 60)  # key 67, after the loop
    song.put_note(1, 1, 30, 62, inst=48)  # a long note across the loop's end
    return song


def note_ons(lines, key=None):
    return [(ms, data) for ms, data in lines
            if data[0] & 0xF0 == 0x90 and data[2] > 0 and (key is None or data[1] == key)]


def all_ended(app, start):
    """The log after `start` once every note started there has been ended and nothing more has
    come for three steps."""
    lines = app.midi_lines()[start:]
    sounding = set()
    for _ms, data in lines:
        kind, note = data[0] & 0xF0, (data[0] & 0x0F, data[1])
        if kind == 0x90 and data[2] > 0:
            sounding.add(note)
        elif kind == 0x80 or kind == 0x90:
            sounding.discard(note)
    if not lines or sounding:
        return None
    time.sleep(3 * STEP_MS / 1000)
    return lines if len(app.midi_lines()) == start + len(lines) else None


def play_over(app):
    wait_for(lambda: cursor_column(app) is None, "the board to be redrawn after play")


def wheel(app, song, button, what, shift=False, rows=0, steps=0):
    board = app.board
    x, y = board.cell_centre(board.columns // 2, board.rows // 2)
    keys = ["keydown", "shift"] if shift else []
    app.xdotool("mousemove", x, y, "sleep", 0.05, *keys, "click", button,
                *(["keyup", "shift"] if shift else []))
    board.first_row += rows
    board.first_step += steps
    app.wait_for_board(song, range(board.first_step + 5, board.first_step + 40), what)


def space_loop_wheel(app, workdir):
    song = the_song()

    # The wheel: three rows a notch, four steps a notch with Shift or sideways.
    wheel(app, song, 5, "the board three rows further down", rows=3)
    wheel(app, song, 5, "the board a beat further on", shift=True, steps=4)
    wheel(app, song, 7, "the board another beat further on", steps=4)
    wheel(app, song, 4, "the board back up", rows=-3)
    wheel(app, song, 6, "the board a beat back", steps=-4)
    wheel(app, song, 4, "the board at its start", shift=True, steps=-4)

    # Space plays, Space stops.
    start = len(app.midi_lines())
    app.key("space")
    app.wait_for_midi([0x90, 60, 127], after=start, what="play started by Space")
    app.key("space")
    stopped = wait_for(lambda: all_ended(app, start), "every note of the play to be ended")
    check(len(note_ons(stopped)) < len(song.played_notes()), "Space did not stop the play early")
    play_over(app)

    # A selection of steps 0 to 3 with Loop Play: the range over and over.
    app.click_control("FunctionBut_2")
    app.drag(app.board.step_centre(0, 70), app.board.step_centre(LOOP_STEPS - 1, 70))
    app.key("ctrl+l")
    start = len(app.midi_lines())
    app.key("space")
    wait_for(lambda: len(note_ons(app.midi_lines()[start:], key=60)) >= PASSES,
             "%d passes of the loop" % PASSES)
    app.key("space")
    played = wait_for(lambda: all_ended(app, start), "every note of the loop to be ended")
    play_over(app)

    pass_starts = [ms for ms, _data in note_ons(played, key=60)]
    check(len(pass_starts) >= PASSES, "only %d passes" % len(pass_starts))
    check(not note_ons(played, key=67), "a step after the selection was played")
    check(len(note_ons(played, key=65)) == len(pass_starts),
          "the long note did not start again with every pass")
    pass_ms = LOOP_STEPS * STEP_MS
    deviations = []
    for k, ms in enumerate(pass_starts):
        check(round((ms - pass_starts[0]) / pass_ms) == k,
              "pass %d began at %.1f ms" % (k, ms - pass_starts[0]))
        deviations.append(abs(ms - pass_starts[0] - k * pass_ms))
    print("pass start deviation from the grid, ms: median %.2f, max %.2f"
          % (statistics.median(deviations), max(deviations)))
    check(statistics.median(deviations) < 5, "the passes are not %d ms apart" % pass_ms)
    app.quit_with_f4()


if __name__ == "__main__":
    run_scenario(space_loop_wheel, opening_song(the_song))
