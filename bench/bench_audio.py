"""The audio export against FluidSynth's own file renderer, in one run on one machine.

    bench_audio.py --program PATH [--runs N] [--font SF2]

Renders the densest song (a note start at every step of every track, 300 beats per minute) and a
typical song to WAV with `tolvane-corlune --export-audio`, and beside it has `fluidsynth -F`
render the MIDI file that `tolvane-corlune --export-midi` writes of the same song, with the same
soundfont: whole processes, the median of several runs. Prints JSON: per song its duration, both
times, the real-time factors, the ratio of the two times, the export's peak memory
(/usr/bin/time -v), and the level of the export: the peak and the gain that normalizing applied,
as its summary line says them.
"""

import argparse
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import wave

STEPS = 1001
TRACKS = 8


EMPTY = -1
CONTINUATION = 1000  # a continuation of the note in row r is 1000 + r; a start is r itself


def project_text(notes, instruments, track_instruments, tempo):
    """The .mia text: per track a line of note cells and a line of instrument cells, then the
    tempo and the track instruments."""
    lines = []
    for t in range(TRACKS):
        lines.append(",".join(str(c) for c in notes[t]))
        lines.append(",".join(str(i) for i in instruments[t]))
    lines.append(" %d " % tempo)
    lines.append(",".join(str(i) for i in track_instruments))
    return "\r\n".join(lines) + "\r\n"


def densest_song():
    # Every step of every track starts a note, each with another instrument (programs and
    # percussion sounds), as bench_files' densest song, at the highest tempo.
    notes = [[(t * 13 + s * 7) % 128 for s in range(STEPS)] for t in range(TRACKS)]
    instruments = [[(t * 23 + s) % 175 for s in range(STEPS)] for t in range(TRACKS)]
    return project_text(notes, instruments, [0] * TRACKS, 300)


def typical_song():
    # Two minutes at 120 beats per minute: a melody, a bass, chords on three tracks and drums.
    rng = random.Random(7)
    length = 960
    notes = [[EMPTY] * STEPS for _ in range(TRACKS)]
    instruments = [[0] * STEPS for _ in range(TRACKS)]

    def put(track, first, count, row, instrument):
        for k in range(count):
            s = first + k
            if s >= length:
                return
            notes[track][s] = row if k == 0 else CONTINUATION + row
            instruments[track][s] = instrument

    for s in range(0, length, 2):
        put(0, s, 2, 50 + rng.choice([0, 2, 4, 5, 7, 9]), 73)
    for s in range(0, length, 4):
        put(1, s, 3, 88 + rng.choice([0, 5, 7]), 33)
    for s in range(0, length, 16):
        for track, interval in ((2, 0), (3, 4), (4, 7)):
            put(track, s, 15, 64 - interval, 48)
    for s in range(0, length, 4):
        put(5, s, 1, 60, 128)  # bass drum
        put(6, s + 2, 1, 60, 128 + 3)  # snare
    for s in range(0, length):
        put(7, s, 1, 60, 128 + 7)  # closed hi-hat
    return project_text(notes, instruments, [0] * TRACKS, 120)


def timed(command, env=None):
    started = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=env)
    return time.perf_counter() - started


def peak_memory_kib(command):
    result = subprocess.run(["/usr/bin/time", "-v"] + command, check=True, text=True,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    return int(match.group(1)) if match else None


def level_of(command, env):
    """The peak (dBFS) and the gain (dB) of an export, from its summary line."""
    line = subprocess.run(command, check=True, text=True, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, env=env).stdout
    match = re.search(r"peak (-?[0-9.]+) dBFS, gain ([-+]?[0-9.]+) dB", line)
    return (float(match.group(1)), float(match.group(2))) if match else (None, None)


def seconds_of(path):
    with wave.open(path) as wav:
        return wav.getnframes() / wav.getframerate()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--font", default=os.environ.get(
        "TOLVANE_SOUNDFONT", "/usr/share/sounds/sf2/default-GM.sf2"))
    options = parser.parse_args()
    fluidsynth = shutil.which("fluidsynth")
    if fluidsynth is None:
        sys.exit("bench_audio: fluidsynth is not installed (scripts/setup installs it)")
    env = dict(os.environ, TOLVANE_SOUNDFONT=os.path.realpath(options.font))
    report = {}
    with tempfile.TemporaryDirectory(prefix="tolvane-bench-audio-") as folder:
        for name, text in (("densest", densest_song()), ("typical", typical_song())):
            song = os.path.join(folder, name + ".mia")
            with open(song, "w", newline="") as f:
                f.write(text)
            midi = os.path.join(folder, name + ".mid")
            subprocess.run([options.program, "--export-midi", midi, song], check=True, env=env)
            ours_wav = os.path.join(folder, name + "-ours.wav")
            peer_wav = os.path.join(folder, name + "-peer.wav")
            ours_cmd = [options.program, "--export-audio", ours_wav, song]
            peer_cmd = [fluidsynth, "-q", "-n", "-i", "-F", peer_wav, "-r", "44100",
                        os.path.realpath(options.font), midi]
            ours, peer = [], []
            for _ in range(options.runs):  # interleaved, so that a busy spell hits both
                ours.append(timed(ours_cmd, env))
                peer.append(timed(peer_cmd, env))
            ours_s, peer_s = statistics.median(ours), statistics.median(peer)
            duration = seconds_of(ours_wav)
            peak_dbfs, gain_db = level_of(ours_cmd, env)
            report[name] = {
                "seconds": duration,
                "peer_seconds_of_audio": seconds_of(peer_wav),
                "ours_s": ours_s,
                "peer_s": peer_s,
                "ours_realtime": duration / ours_s,
                "peer_realtime": seconds_of(peer_wav) / peer_s,
                "ratio": ours_s / peer_s,
                "peak_rss_kib": peak_memory_kib(ours_cmd),
                "peak_dbfs": peak_dbfs,
                "gain_db": gain_db,
            }
    print(json.dumps(report, indent=1))


if __name__ == "__main__":
    main()
