"""Swing and the metronome of the command-line play, measured in its MIDI monitor log.

    bench_rhythm.py --program PATH [--steps N]

Plays a song of a note at every step (120 beats per minute, 125 ms a step) with
`tolvane-corlune --play SONG --swing 66`, then with `--metronome`, then plainly, each on the
built-in synthesizer rendering to a file, with TOLVANE_MIDI_LOG writing every message with the
time it was sent. The grid is fitted to the even steps (the median of their times less their
places); prints JSON: how far the even steps, the odd steps (less the swing's 40 ms) and the
clicks lie from it (median and 95th percentile of the magnitude, in ms), the keys of the clicks,
and whether the song's own messages are those of the plain play.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

TRACKS = 8
STEP_MS = 125.0  # at 120 beats per minute


def project_text(steps):
    """A .mia of track 1 holding a one-step note at every step, rows 67 and 65 by turns."""
    lines = []
    for t in range(TRACKS):
        if t == 0:
            lines.append(",".join(str(67 - 2 * (s % 2)) for s in range(steps)))
            lines.append(",".join("0" for _ in range(steps)))
        else:
            lines.append("-1")
            lines.append("0")
    lines.append(" 120 ")
    lines.append(",".join("0" for _ in range(TRACKS)))
    return "\r\n".join(lines) + "\r\n"


def play(program, song, folder, extra):
    log = os.path.join(folder, "midi.log")
    if os.path.exists(log):
        os.remove(log)
    env = dict(os.environ, TOLVANE_MIDI_LOG=log, TOLVANE_AUDIO_DRIVER="file",
               TOLVANE_AUDIO_FILE=os.path.join(folder, "sound.wav"))
    subprocess.run([program, "--play", song] + extra, check=True, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    lines = []
    with open(log) as f:
        for line in f:
            ms, message = line.rstrip("\n").split(" ", 1)
            lines.append((float(ms), message))
    return lines


def note_ons(lines, channel):
    status = "9%X" % channel
    return [(ms, m) for ms, m in lines if m.startswith(status) and not m.endswith(" 00")]


def is_click(message):
    return message[:5] in ("99 4C", "99 4D", "89 4C", "89 4D")


def spread(errors):
    magnitudes = sorted(abs(e) for e in errors)
    return {"median_ms": round(statistics.median(magnitudes), 3),
            "p95_ms": round(magnitudes[int(0.95 * (len(magnitudes) - 1))], 3)}


def grid_origin(times):
    """The time of step 0 that fits the even steps best: the median of their times less their
    places."""
    return statistics.median(t - s * STEP_MS for s, t in enumerate(times) if s % 2 == 0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--steps", type=int, default=128)
    options = parser.parse_args()
    report = {}
    with tempfile.TemporaryDirectory(prefix="tolvane-bench-rhythm-") as folder:
        song = os.path.join(folder, "song.mia")
        with open(song, "w", newline="") as f:
            f.write(project_text(options.steps))

        swung = [ms for ms, _ in note_ons(play(options.program, song, folder, ["--swing", "66"]),
                                          0)]
        if len(swung) != options.steps:
            sys.exit("bench_rhythm: %d note-ons for %d steps" % (len(swung), options.steps))
        origin = grid_origin(swung)
        late = [t - origin - s * STEP_MS for s, t in enumerate(swung)]
        report["swing_66"] = {
            "even_from_grid": spread(late[0::2]),
            "odd_late_median_ms": round(statistics.median(late[1::2]), 3),
            "odd_from_40ms_late": spread([x - 40.0 for x in late[1::2]]),
        }

        clicked = play(options.program, song, folder, ["--metronome"])
        plain = play(options.program, song, folder, [])
        steps = [ms for ms, _ in note_ons(clicked, 0)]
        origin = grid_origin(steps)
        clicks = note_ons(clicked, 9)
        keys_right = True
        errors = []
        for ms, message in clicks:
            step = round((ms - origin) / STEP_MS)
            errors.append(ms - origin - step * STEP_MS)
            expected = "99 4C 64" if step % 16 == 0 else "99 4D 64"
            keys_right = keys_right and message == expected and step % 4 == 0
        report["metronome"] = {
            "clicks": len(clicks),
            "beats": (options.steps + 3) // 4,
            "keys_76_on_bars_77_on_beats": keys_right,
            "clicks_from_grid": spread(errors),
            "song_messages_unchanged":
                [m for _, m in clicked if not is_click(m)] == [m for _, m in plain],
        }
    print(json.dumps(report, indent=1))


if __name__ == "__main__":
    main()
