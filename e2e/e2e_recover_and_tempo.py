"""A song drawn and not saved, then another project opened with Ctrl+O over it: File > Recover
Unsaved Song, chosen from the keyboard, brings the drawn song back. The tempo typed in the Set
Tempo box, opened with Ctrl+T and with a double-click on the tempo number, is the tempo saved."""

import os

from harness import APP_TITLE, check, run_scenario, wait_for
from song_model import Song

TEMPO_LABEL = (304, 40)  # the tempo number's centre in the client area
# File menu items above Recover Unsaved Song, from the first: Open, Import MIDI File..., Recent
# Projects, Save, Save as...
DOWNS_TO_RECOVER = 6


def other_song():
    song = Song()
    song.put_note(1, 10, 13, 70)
    return song


def setup(workdir):
    with open(os.path.join(workdir, "other.mia"), "wb") as f:
        f.write(other_song().mia_bytes())
    return []


def caption_is(app, caption):
    return app.window_name(app.window) == caption


def use_file_dialog(app, title, path):
    dialog = wait_for(lambda: app.windows("^%s$" % title), "the dialog " + title)[0]
    wait_for(lambda: app.focused_window() == dialog, "the dialog %s to have focus" % title)
    app.type_text(path)
    app.key("Return")
    wait_for(lambda: not app.windows("^%s$" % title), "the dialog %s to close" % title)


def set_tempo(app, open_box, tempo):
    open_box()
    box = wait_for(lambda: app.windows("^Set Tempo$"), "the Set Tempo box")[0]
    wait_for(lambda: app.focused_window() == box, "the Set Tempo box to have focus")
    app.type_text(str(tempo))  # replaces the tempo shown, which is selected
    app.key("Return")
    wait_for(lambda: not app.windows("^Set Tempo$"), "the Set Tempo box to close")


def save_as(app, path, previous=None):
    """Ctrl+S on a song saved before, or through the Save as dialog on an untitled one."""
    app.key("ctrl+s")
    if previous is None:
        use_file_dialog(app, "Save Tolvane Corlune Project as", path)
    return app.wait_for_file(path, different_from=previous)


# Column 0 holds the insertion marker: the board is compared from step 1 on.


def recover_and_tempo(app, workdir):
    drawn = Song()
    board = app.board
    app.drag(board.step_centre(2, 60), board.step_centre(5, 60))
    drawn.put_note(0, 2, 5, 60)
    app.wait_for_board(drawn, range(1, 16), "the drawn note")
    wait_for(lambda: caption_is(app, APP_TITLE + " *"), "the unsaved mark")

    other = os.path.join(workdir, "other.mia")
    app.key("ctrl+o")
    use_file_dialog(app, "Open Music File", other)
    wait_for(lambda: caption_is(app, "%s - %s" % (APP_TITLE, other)), "the other project's caption")
    app.wait_for_board(other_song(), range(1, 16), "the other project")

    app.key("alt+f", *(["Down"] * DOWNS_TO_RECOVER), "Return")
    wait_for(lambda: caption_is(app, APP_TITLE + " *"), "the recovered song, untitled, unsaved")
    app.wait_for_board(drawn, range(1, 16), "the drawn note, recovered")

    rescued = os.path.join(workdir, "rescued.mia")
    set_tempo(app, lambda: app.key("ctrl+t"), 96)
    drawn.tempo = 96
    saved = save_as(app, rescued)
    check(saved == drawn.mia_bytes(), "the rescued song at 96: %r" % saved)

    ox, oy = app.client_origin()
    double_click = lambda: app.xdotool("mousemove", ox + TEMPO_LABEL[0], oy + TEMPO_LABEL[1],
                                       "sleep", 0.05, "click", "--repeat", 2, "--delay", 80, 1)
    set_tempo(app, double_click, 140)
    drawn.tempo = 140
    saved = save_as(app, rescued, previous=saved)
    check(saved == drawn.mia_bytes(), "the rescued song at 140: %r" % saved)
    app.quit_with_f4()


if __name__ == "__main__":
    run_scenario(recover_and_tempo, setup)
