"""Takes the README's screenshot: the real program on a 1920 x 1080 screen with a small song of
four tracks open, and the Edit menu open over it.

    docs_screenshot.py --program PATH --out docs/screenshot.png
"""

import argparse
import os
import shutil
import tempfile
import time

from harness import App, Desktop, wait_for
from song_model import Song

MELODY = [67, 64, 62, 64, 67, 69, 67, 64, 65, 62, 60, 62, 65, 67, 65, 62]
BASS = [91, 86, 88, 84]  # one per bar
CHORDS = [79, 74, 76, 79]  # a long note a bar


def demo_song():
    song = Song(tempo=112)
    song.track_inst = [73, 33, 48, 128, 0, 0, 0, 0]
    for bar in range(7):
        base = 16 * bar
        for i in range(8):
            row = MELODY[(8 * bar + i) % len(MELODY)]
            song.put_note(0, base + 2 * i, base + 2 * i + 1, row, inst=73)
        song.put_note(1, base, base + 5, BASS[bar % 4], inst=33)
        song.put_note(1, base + 8, base + 11, BASS[bar % 4] - 5, inst=33)
        song.put_note(2, base, base + 14, CHORDS[bar % 4], inst=48)
        for step in range(0, 16, 4):
            song.put_note(3, base + step, base + step, 100 if step % 8 == 0 else 104,
                          inst=129 if step % 8 == 0 else 131)
    return song


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    options = parser.parse_args()
    workdir = tempfile.mkdtemp(prefix="tolvane-screenshot-")
    desktop = Desktop(workdir)
    app = None
    try:
        path = os.path.join(workdir, "demo.mia")
        with open(path, "wb") as f:
            f.write(demo_song().mia_bytes())
        app = App(os.path.abspath(options.program), desktop, workdir, [path], "screenshot")
        wait_for(lambda: not app.board_differences(demo_song(), range(1, 100)),
                 "the song on the board")
        app.key("alt+e")
        time.sleep(1.0)  # the menu is drawn
        app.screenshot().save_png(options.out)
        app.key("Escape")
        time.sleep(0.3)
        app.quit_with_f4()
    finally:
        if app is not None:
            app.close()
        desktop.close()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
