"""The mixer during play, from the keyboard: View > Audio Mixer opens the built-in "Audio Mixer"
window beside the playing song; Page Down on track 2's fader sends its volume at once, Space on
track 1's Mute ends its sounding note and leaves it silent from the next step, and Space on
track 2's Solo silences track 3 while track 2 plays on."""

import os

from harness import check, opening_song, run_scenario, wait_for
from song_model import Song

STEPS = 240  # 30 seconds at 120 beats per minute: play lasts while the mixer is used


def the_song():
    song = Song()
    song.put_note(0, 0, STEPS - 1, 67)  # key 60, held all through: only Mute ends it early
    for first in range(0, STEPS, 2):
        song.put_note(1, first, first, 60, inst=40)
        song.put_note(2, first, first, 64, inst=0)
    return song


def note_ons(lines, channel):
    """The indexes of the note-ons of a channel in the log."""
    return [i for i, (_ms, data) in enumerate(lines)
            if data[0] == 0x90 | channel and len(data) > 2 and data[2] > 0]


def silent_after(lines, quiet, playing, count=3):
    """Whether, after the last note-on of each channel in `quiet`, each channel in `playing` has
    struck `count` notes or more."""
    last = max((note_ons(lines, c)[-1] for c in quiet if note_ons(lines, c)), default=-1)
    return all(sum(i > last for i in note_ons(lines, c)) >= count for c in playing)


def mixer(app, workdir):
    app.click_control("PlayAndStop_0")
    app.wait_for_midi([0x90, 60, 127], what="play to start")  # track 1's first note
    app.key("alt+v", "Return")
    window = wait_for(lambda: app.windows("^Audio Mixer$"), "the Audio Mixer window")[0]
    wait_for(lambda: app.focused_window() == window, "the mixer to have focus")
    print("mixer window at %r" % (app.geometry(window),))

    # The controls in Tab order: each strip's volume, pan, Mute and Solo, track by track; the
    # first has the focus. Track 2's volume: four Tabs on.
    start = len(app.midi_lines())
    app.key("Tab", "Tab", "Tab", "Tab", "Next")
    app.wait_for_midi([0xB1, 7, 92], after=start, what="track 2's volume, 100 - 8")

    app.key("shift+Tab", "shift+Tab")  # back to track 1's Mute
    app.key("space")
    ended = app.wait_for_midi([0x80, 60, 0], what="the muted track's held note to be ended")
    wait_for(lambda: all(sum(i > ended for i in note_ons(app.midi_lines(), c)) >= 3
                         for c in (1, 2)), "tracks 2 and 3 to play on")
    check(not any(i > ended for i in note_ons(app.midi_lines(), 0)), "track 1 sounds again")

    app.key("Tab", "Tab", "Tab", "Tab", "Tab", "space")  # track 2's Solo
    wait_for(lambda: silent_after(app.midi_lines(), quiet=[0, 2], playing=[1]),
             "track 3 to fall silent while soloed track 2 plays on")
    app.screenshot().save_png(os.path.join(workdir, "mixer.png"))
    lines = app.midi_lines()
    print("note-ons by channel 1/2/3: %d/%d/%d"
          % tuple(len(note_ons(lines, c)) for c in (0, 1, 2)))

    app.key("Escape")  # closes the mixer
    wait_for(lambda: not app.windows("^Audio Mixer$"), "the mixer to close")
    wait_for(lambda: app.focused_window() == app.window, "the main window to have focus")
    app.click_control("PlayAndStop_1")
    path = os.path.join(workdir, "song.mia")
    with open(path, "rb") as f:
        before = f.read()
    app.key("ctrl+s")
    saved = app.wait_for_file(path, different_from=before)
    check(saved.endswith(b"volume=100,92,100,100,100,100,100,100\r\n"
                         b"mute=1,0,0,0,0,0,0,0\r\nsolo=0,1,0,0,0,0,0,0\r\n"),
          "the project saved does not keep the mix: %r" % saved[-120:])
    app.quit_with_f4()


if __name__ == "__main__":
    run_scenario(mixer, opening_song(the_song))
