"""File > Export > Audio File... with Ctrl+Shift+E through the file dialog: the WAV file holds
every note of the song within half a synthesizer block (32 samples) of its step's time."""

import os
import struct
import wave

from harness import check, run_scenario, wait_for
from song_model import Song

CLAVES = 128 + (75 - 35)
STEPS = [0, 2, 5, 9, 14, 20, 27, 32, 35, 39]
RATE = 44100
STEP_SAMPLES = 4410.0  # 100 ms a step at 150 beats per minute
MODEL_STEP = 32  # due at sample 141120, a block boundary: its note is the model of the others
BLOCK = 64


def starting_song():
    song = Song(tempo=150)
    for step in STEPS:
        song.put_note(0, step, step, 60, inst=CLAVES)
    return song


def setup(workdir):
    path = os.path.join(workdir, "claves.mia")
    with open(path, "wb") as f:
        f.write(starting_song().mia_bytes())
    return [path]


def left_channel(path):
    with wave.open(path) as wav:
        check(wav.getframerate() == RATE, "rate %d" % wav.getframerate())
        check(wav.getnchannels() == 2 and wav.getsampwidth() == 2, "not 16-bit stereo")
        frames = wav.readframes(wav.getnframes())
    samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
    return samples[0::2]


def onset_near(left, model, due):
    """The sample near `due` where the left channel matches the model note's first 5 ms best."""
    length = RATE // 200
    reference = left[model:model + length]
    best, best_score = None, None
    start = int(due) - 2 * BLOCK
    for t in range(max(0, start), start + 4 * BLOCK + 1):
        window = left[t:t + length]
        energy = sum(x * x for x in window)
        if energy == 0:
            continue
        score = sum(a * b for a, b in zip(window, reference)) / energy ** 0.5
        if best_score is None or score > best_score:
            best, best_score = t, score
    return best


def export_audio(app, workdir):
    out = os.path.join(workdir, "claves.wav")
    app.key("ctrl+shift+e")
    dialog = wait_for(lambda: app.windows("^Export to Audio File$"), "the audio export dialog")[0]
    wait_for(lambda: app.focused_window() == dialog, "the audio export dialog to have focus")
    app.type_text(out)
    app.key("Return")
    app.wait_for_file(out)
    wait_for(lambda: not app.windows("^Export to Audio File$"), "the export dialog to close")

    def complete():
        try:
            return left_channel(out)
        except (EOFError, wave.Error, struct.error):
            return None
    left = wait_for(complete, "a complete WAV file")
    model = int(MODEL_STEP * STEP_SAMPLES)
    for step in STEPS:
        due = step * STEP_SAMPLES
        onset = onset_near(left, model, due)
        check(onset is not None and abs(onset - due) <= BLOCK / 2,
              "the note of step %d is due at sample %.1f and sounds from %s" % (step, due, onset))
    app.quit_with_f4()


if __name__ == "__main__":
    run_scenario(export_audio, setup)
