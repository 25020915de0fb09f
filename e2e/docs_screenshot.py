"""Takes the README's screenshot: the real program on a 1920 x 1080 screen with a song of six
tracks open, nothing open over the tools.

    docs_screenshot.py --program PATH --out docs/screenshot.png
"""

import argparse
import os
import shutil
import tempfile
import time

from harness import App, Desktop, wait_for
from song_model import Song

# A song of eight bars in C (C, A minor, F, G, twice): a flute melody, strings holding the root
# and the third of each chord, a finger bass, and drums on two tracks. Rows are 127 - MIDI note.
CHORDS = [(48, 52, 36), (45, 48, 33), (41, 45, 29), (43, 47, 31)]  # root, third, bass root
MELODY = [  # per bar: (first step, length, MIDI note)
    [(0, 4, 72), (4, 2, 67), (6, 2, 64), (8, 4, 67), (12, 4, 64)],
    [(0, 4, 69), (4, 2, 72), (6, 2, 69), (8, 6, 64), (14, 2, 65)],
    [(0, 4, 65), (4, 2, 69), (6, 2, 72), (8, 4, 69), (12, 4, 65)],
    [(0, 4, 67), (4, 2, 71), (6, 2, 67), (8, 8, 62)],
    [(0, 2, 64), (2, 2, 67), (4, 4, 72), (8, 2, 71), (10, 2, 72), (12, 4, 67)],
    [(0, 4, 69), (4, 4, 64), (8, 4, 60), (12, 4, 64)],
    [(0, 2, 65), (2, 2, 69), (4, 2, 72), (6, 2, 69), (8, 4, 65), (12, 4, 69)],
    [(0, 4, 71), (4, 4, 67), (8, 8, 71)],
]
FLUTE, STRINGS, FINGER_BASS = 73, 48, 33
KICK, SNARE, CLOSED_HAT = 129, 131, 135  # percussion sounds of keys 36, 38 and 42


def demo_song():
    song = Song(tempo=104)
    song.track_inst = [FLUTE, STRINGS, STRINGS, FINGER_BASS, KICK, CLOSED_HAT, 0, 0]
    for bar in range(8):
        base = 16 * bar
        root, third, bass = CHORDS[bar % 4]
        for first, length, note in MELODY[bar]:
            song.put_note(0, base + first, base + first + length - 1, 127 - note, inst=FLUTE)
        song.put_note(1, base, base + 15, 127 - root, inst=STRINGS)
        song.put_note(2, base, base + 15, 127 - third, inst=STRINGS)
        for first, length, note in [(0, 6, bass), (6, 2, bass + 12), (8, 6, bass), (14, 2, bass + 7)]:
            song.put_note(3, base + first, base + first + length - 1, 127 - note, inst=FINGER_BASS)
        for beat in range(4):
            drum = KICK if beat % 2 == 0 else SNARE
            song.put_note(4, base + 4 * beat, base + 4 * beat + 1, 127 - (drum - 93) + 18, inst=drum)
        for eighth in range(8):
            song.put_note(5, base + 2 * eighth, base + 2 * eighth, 127 - 42 + 18, inst=CLOSED_HAT)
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
        time.sleep(1.0)  # the window has settled
        app.screenshot().save_png(options.out)
        app.quit_with_f4()
    finally:
        if app is not None:
            app.close()
        desktop.close()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
