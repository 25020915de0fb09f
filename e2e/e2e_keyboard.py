"""The built-in On-Screen Keyboard from the computer keyboard: Ctrl+K opens "On-Screen Keyboard";
while it is the active window, z sounds key 60 on the edit track's channel; with Step entry on
(Alt+S), z x c v write one-step notes of keys 60, 62, 64 and 65 at steps 0 to 3 of the edit
track, which the project saved then holds."""

import os

from harness import check, run_scenario, wait_for
from song_model import Song

EDIT_TRACK = 2


def setup(workdir):
    path = os.path.join(workdir, "song.mia")
    with open(path, "wb") as f:
        f.write(Song().mia_bytes())
    return [path]


def keyboard(app, workdir):
    app.click_control("TrackSel_%d" % EDIT_TRACK)
    app.key("ctrl+k")
    window = wait_for(lambda: app.windows("^On-Screen Keyboard$"), "the keyboard window")[0]
    wait_for(lambda: app.focused_window() == window, "the keyboard window to have focus")
    print("keyboard window at %r" % (app.geometry(window),))

    start = len(app.midi_lines())
    app.key("z")
    on = app.wait_for_midi([0x90 | EDIT_TRACK, 60, 127], after=start, what="z's note-on")
    app.wait_for_midi([0x80 | EDIT_TRACK, 60, 0], after=on, what="z's note-off")

    app.key("alt+s")
    app.key("z", "x", "c", "v")
    last = app.wait_for_midi([0x80 | EDIT_TRACK, 65, 0], after=on + 1, what="v's note-off")
    keys = [data[1] for _ms, data in app.midi_lines()[on + 1:last + 1]
            if data[0] == 0x90 | EDIT_TRACK]
    check(keys == [60, 62, 64, 65], "step entry sounded keys %r" % keys)
    app.screenshot().save_png(os.path.join(workdir, "keyboard.png"))

    app.xdotool("windowactivate", "--sync", app.window)
    wait_for(lambda: app.focused_window() == app.window, "the main window to have focus")
    path = os.path.join(workdir, "song.mia")
    with open(path, "rb") as f:
        before = f.read()
    app.key("ctrl+s")
    saved = app.wait_for_file(path, different_from=before)
    expected = Song()
    for step, key in enumerate([60, 62, 64, 65]):
        expected.put_note(EDIT_TRACK, step, step, 127 - key)
    check(saved == expected.mia_bytes(),
          "the saved project differs from the expected one: %r" % saved)
    app.quit_with_f4()


if __name__ == "__main__":
    run_scenario(keyboard, setup)
