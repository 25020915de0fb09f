"""Writing against a running loop, with real X input: Tools > Options > Edit While Playing on, a bar
played with Loop Play; a note drawn ahead of the cursor sounds when the cursor gets there, a
sounding note erased with the right button ends at once, Undo during play brings it back on the
next pass, and Stop leaves nothing sounding."""

import time

from e2e_play import cursor_column
from e2e_space_loop_wheel import all_ended, note_ons
from harness import check, opening_song, run_scenario, wait_for
from song_model import Song

STEP_MS = 125  # at 120 beats per minute
BAR = 16
PASS_KEY = 60  # row 67 at step 0: marks the start of every pass
HELD_KEY, HELD_ROW, HELD_FIRST, HELD_LAST = 63, 64, 8, 11  # the note erased while it sounds
DRAWN_KEY, DRAWN_ROW, DRAWN_STEP = 57, 70, 12  # the note drawn during play


def the_song():
    song = Song()
    song.put_note(0, 0, 0, 67)
    song.put_note(0, HELD_FIRST, HELD_LAST, HELD_ROW)
    song.put_note(1, BAR - 1, BAR - 1, 62)  # the bar's last step, so that the loop spans the bar
    return song


def note_offs(lines, key):
    return [ms for ms, data in lines
            if data[1] == key and (data[0] & 0xF0 == 0x80 or
                                   (data[0] & 0xF0 == 0x90 and data[2] == 0))]


def pass_starts(app, start):
    return [ms for ms, _data in note_ons(app.midi_lines()[start:], key=PASS_KEY)]


def next_pass(app, start):
    """Waits for the start of the next pass; returns its time in the log."""
    count = len(pass_starts(app, start))
    return wait_for(lambda: (pass_starts(app, start)[count:] or [None])[0], "the next pass")


def timed(app, *args):
    """Runs xdotool with `args` and returns our monotonic time in ms when it has ended: its input
    went out just before, so an edit's time and the calibration's carry the same small lag."""
    app.xdotool(*args)
    return time.monotonic() * 1000


def click_now(app, x, y, button):
    return timed(app, "mousemove", x, y, "sleep", 0.05, "click", button)


def first_after(times, ms):
    return next((t for t in times if t > ms), None)


def edit_while_playing(app, workdir):
    board = app.board
    app.key("alt+t", "o", "e")  # Tools > Options > Edit While Playing

    app.click_control("FunctionBut_2")
    app.drag(board.step_centre(0, 70), board.step_centre(BAR - 1, 70))
    app.key("ctrl+l")
    start = len(app.midi_lines())
    app.key("space")
    next_pass(app, start)

    # A note drawn ahead of the cursor, just after a pass has begun: the tools work during play.
    app.click_control("FunctionBut_0")
    begun = next_pass(app, start)
    drawn_at = click_now(app, *board.step_centre(DRAWN_STEP, DRAWN_ROW), 1)
    # The press sounds the note at once on the window's own sends: the log's clock against ours.
    audition = wait_for(lambda: first_after(
        [ms for ms, d in note_ons(app.midi_lines()[start:], key=DRAWN_KEY)], begun),
        "the drawn note's audition")
    log_offset = audition - drawn_at
    played = wait_for(lambda: first_after(
        [ms for ms, d in note_ons(app.midi_lines()[start:], key=DRAWN_KEY)], audition + 1),
        "the drawn note in play")
    passes = pass_starts(app, start)
    its_pass = max(ms for ms in passes if ms < played)
    check(its_pass - begun < 2 * BAR * STEP_MS, "the drawn note waited more than one pass")
    drawn_error = played - (its_pass + DRAWN_STEP * STEP_MS)
    print("drawn note: note-on %.1f ms from its step's due time" % drawn_error)
    check(abs(drawn_error) < STEP_MS, "the drawn note sounded %.1f ms off its step" % drawn_error)

    # The held note erased with the right button while it sounds: its note-off at once.
    begun = next_pass(app, start)
    wait_for(lambda: first_after([ms for ms, d in note_ons(app.midi_lines()[start:],
                                                           key=HELD_KEY)], begun),
             "the held note to sound")
    erased_at = click_now(app, *board.step_centre(HELD_FIRST + 1, HELD_ROW), 3) + log_offset
    off = wait_for(lambda: first_after(note_offs(app.midi_lines()[start:], HELD_KEY), begun),
                   "the erased note's note-off")
    natural_end = begun + (HELD_LAST + 1) * STEP_MS
    print("erased note: note-off %.1f ms after the click, %.1f ms before its own end"
          % (off - erased_at, natural_end - off))
    check(off < natural_end - 10, "the erased note ended only at its own end")
    check(off - erased_at < STEP_MS, "the note-off came %.1f ms after the click"
          % (off - erased_at))

    # Undo during play: the note is back. Undone while the cursor is inside it, it sounds from
    # the next step on; on the next pass it sounds from its own step. (The time of a key is known
    # less well than a click's: xdotool's key-ups and exit follow it.)
    undone = timed(app, "key", "ctrl+z") + log_offset
    first = wait_for(lambda: first_after([ms for ms, d in note_ons(app.midi_lines()[start:],
                                                                   key=HELD_KEY)], off),
                     "the held note back after Undo")
    first_pass = max(ms for ms in pass_starts(app, start) if ms < first)
    first_step = (first - first_pass) / STEP_MS
    print("undone note: first note-on %.1f ms after Undo (by xdotool's clock), at step %.3f"
          % (first - undone, first_step))
    check(abs(first_step - round(first_step)) * STEP_MS < 3 and
          HELD_FIRST <= round(first_step) <= HELD_LAST,
          "the note back after Undo sounded off its steps, at step %.3f" % first_step)
    begun = next_pass(app, start)
    back = wait_for(lambda: first_after([ms for ms, d in note_ons(app.midi_lines()[start:],
                                                                  key=HELD_KEY)], begun),
                    "the held note on the pass after Undo")
    back_error = back - (begun + HELD_FIRST * STEP_MS)
    print("undone note on the next pass: note-on %.1f ms from its step's due time" % back_error)
    check(abs(back_error) < STEP_MS, "the note back after Undo sounded %.1f ms off" % back_error)

    # Nothing sounded twice: one note-on of the drawn note per pass since it was drawn.
    lines = app.midi_lines()[start:]
    drawn_ons = [ms for ms, d in note_ons(lines, key=DRAWN_KEY) if ms > audition + 1]
    check(len(drawn_ons) == len(set(round((ms - played) / (BAR * STEP_MS)) for ms in drawn_ons)),
          "the drawn note sounded twice in a pass: %r" % drawn_ons)

    app.key("space")
    wait_for(lambda: all_ended(app, start), "every note of the loop to be ended")
    wait_for(lambda: cursor_column(app) is None, "the board to be redrawn after play")
    app.quit_with_f4()


if __name__ == "__main__":
    run_scenario(edit_while_playing, opening_song(the_song))
