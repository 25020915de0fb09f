"""Runs every benchmark of bench/ against an optimised build and prints one table of the figures,
as ratios to a floor where one exists, in Markdown (docs/benchmarks.md keeps the latest).

    run_all.py BUILD_DIR [--quick]

BUILD_DIR is the build of the `bench` preset. --quick shortens every run, for a trial of the
suite itself; its figures are rougher.
"""

import argparse
import datetime
import json
import os
import platform
import re
import statistics
import subprocess
import sys
import time
import tempfile
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))


def run(command, what):
    """Runs a benchmark to its end; returns its output and its peak memory in kilobytes."""
    print("running %s ..." % what, file=sys.stderr, flush=True)
    process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit("%s failed with status %d" % (what, process.returncode))
    return output, usage.ru_maxrss


def google_benchmark(program, min_time):
    output, rss = run([program, "--benchmark_format=json",
                       "--benchmark_min_time=%g" % min_time], os.path.basename(program))
    return {b["name"].removesuffix("/real_time"): b
            for b in json.loads(output)["benchmarks"]}, rss


def micro(seconds):
    return "%.0f µs" % (seconds * 1e6) if seconds < 0.01 else "%.1f ms" % (seconds * 1e3)


def draw_board_rows(results):
    rows = []
    cases = [(0, "full HD, 115 x 56 cells", 1), (1, "4K, 236 x 120 cells", 1),
             (3, "4K board at Whole Song zoom", 0), (3, "4K board at Whole Song zoom", 1)]
    for size, size_name, selection in cases:
        for alpha, style in ((0, "hatched"), (1, "blended")):
            b = results["DrawBoardBench/size:%d/selection:%d/alpha:%d" % (size, selection, alpha)]
            draw = b["cpu_time"] * 1e-6  # microseconds, as the benchmark's unit
            floor = b["floor_us"] * 1e-6
            what = "selection and marker" if selection else "marker"
            rows.append(("`DrawBoard`, %s, %s %s" % (size_name, style, what),
                         micro(draw), "plain fill of the board %s" % micro(floor),
                         "%.1f x" % b["x_floor"]))
    for size, size_name in ((0, "full HD"), (1, "4K")):
        b = results["DrawAfterRestBench/size:%d" % size]
        rows.append(("… the first paint after a rest, %s: the image made again and drawn" % size_name,
                     micro(b["cpu_time"] * 1e-6),
                     "plain fill of the board %s" % micro(b["floor_us"] * 1e-6),
                     "%.1f x" % b["x_floor"]))
    return rows


def file_rows(results):
    def seconds(name):
        return results[name]["real_time"] * 1e-6

    def kib(name):
        return "%.0f KiB" % (results[name]["bytes"] / 1024)

    rows = []
    for name, label, floor, floor_label in (
            ("Save", "Save the densest song", "SaveFloor", "durable write"),
            ("Load", "Load the densest song", "LoadFloor", "read"),
            ("Export", "Export the densest song to MIDI", "ExportFloor", "durable write")):
        rows.append(("%s (%s)" % (label, kib(name)), micro(seconds(name)),
                     "%s of as many bytes %s" % (floor_label, micro(seconds(floor))),
                     "%.1f x" % (seconds(name) / seconds(floor))))
    rows.append(("… of which in memory: format / parse / build the MIDI image",
                 "%s / %s / %s" % (micro(seconds("Format")), micro(seconds("Parse")),
                                   micro(seconds("BuildImage"))), "", ""))
    return rows


def import_rows(figures):
    """MIDI import against loading the same song as a project, and against the peers."""
    def kib(name):
        return "%.0f KiB" % (figures[name] / 1024)

    rows = [("Import the densest song's MIDI export (%s)" % kib("densest_mid_bytes"),
             micro(figures["import_densest_s"]),
             "load of its project (%s) %s" % (kib("densest_mia_bytes"),
                                               micro(figures["load_densest_s"])),
             "%.1f x" % (figures["import_densest_s"] / figures["load_densest_s"]))]
    label = "Import a %.1f MiB MIDI file (16 tracks, controllers, %d notes)" % (
        figures["large_bytes"] / 2**20, figures["large_notes"])
    for peer, name in (("mido_large_s", "mido parses it"), ("midicsv_large_s", "midicsv converts it")):
        if figures[peer] > 0:
            rows.append((label, micro(figures["import_large_s"]),
                         "%s in %s" % (name, micro(figures[peer])),
                         "%.3f x" % (figures["import_large_s"] / figures[peer])))
            label = "… the same file"
    if figures.get("import_crowded_peak_bytes", -1) > 0:
        rows.append(("Import %.0f MiB of note-ons that never end, the most waiting at once: peak "
                     "memory" % (figures["crowded_bytes"] / 2**20),
                     "%.0f MiB in %s" % (figures["import_crowded_peak_bytes"] / 2**20,
                                         micro(figures["import_crowded_s"])),
                     "the file's size", "%.1f x" % (figures["import_crowded_peak_bytes"]
                                                   / figures["crowded_bytes"])))
    return rows


PLAYBACK_LINE = re.compile(r"^(\S.*?)\s+steps\s+(\d+)\s+lateness ms: median\s+(-?[\d.]+)\s+"
                           r"p99\s+(-?[\d.]+)\s+max\s+(-?[\d.]+)")
CPU_LINE = re.compile(r"play thread CPU .* = ([\d.]+) s per minute")
LOOP_LINE = re.compile(r"^loop drift, (\d+) steps x (\d+) passes: .* pass 1 median (-?[\d.]+) "
                       r"max (-?[\d.]+), pass \d+ median (-?[\d.]+) max (-?[\d.]+)")


def playback_rows(output):
    runs, current = {}, None
    for line in output.splitlines():
        m = PLAYBACK_LINE.match(line)
        if m:
            current = m.group(1).strip()
            runs[current] = {"steps": int(m.group(2)), "median": float(m.group(3)),
                             "p99": float(m.group(4)), "max": float(m.group(5))}
            continue
        m = CPU_LINE.search(line)
        if m and current:
            runs[current]["cpu_per_minute"] = float(m.group(1))
    rows = []
    for name, figures in runs.items():
        rows.append(("Step lateness, %s (%d steps)" % (name, figures["steps"]),
                     "median %.2f, p99 %.2f, max %.2f ms"
                     % (figures["median"], figures["p99"], figures["max"]), "", ""))
    for line in output.splitlines():
        m = LOOP_LINE.match(line)
        if m:
            first, last = float(m.group(3)), float(m.group(5))
            rows.append(("Loop drift: step lateness against the grid from Play, pass %s of a "
                         "%s-step loop" % (m.group(2), m.group(1)),
                         "median %.2f, max %.2f ms" % (last, float(m.group(6))),
                         "pass 1: median %.2f, max %.2f ms" % (first, float(m.group(4))),
                         "%.1f x" % (last / first) if first > 0 else ""))
    for name, figures in runs.items():
        if "cpu_per_minute" in figures and name == "idle":
            rows.append(("CPU of the play thread per minute of play, idle",
                         "%.3f s" % figures["cpu_per_minute"], "", ""))
    return rows


DRIFT_LINE = re.compile(r"^drift (.*?)\s+last step\s+(-?[\d.]+) ms\s+median\s+(-?[\d.]+)\s+"
                        r"p99\s+(-?[\d.]+)\s+restarts (\d+) \(([\d.]+) ms\)")


def drift_rows(output):
    rows = []
    for line in output.splitlines():
        m = DRIFT_LINE.match(line)
        if m:
            rows.append(("Drift of a 1,000-step click song at 300 BPM, %s" % m.group(1),
                         "last step %s ms late (per step median %s, p99 %s ms); %s restarts"
                         % (m.group(2), m.group(3), m.group(4), m.group(5)),
                         "the grid", ""))
    return rows


SYNTH_LINE = re.compile(r"^(\S.*?)\s+clicks\s+(\d+)\s+error ms: p99\s+(-?[\d.]+)\s+max\s+(-?[\d.]+)\s+"
                        r"drift\s+([-+]?[\d.]+)\s+spread\s+(-?[\d.]+)")


def synth_rows(output):
    runs = {}
    for line in output.splitlines():
        m = SYNTH_LINE.match(line)
        if m:
            runs[m.group(1).strip()] = {"clicks": int(m.group(2)), "p99": float(m.group(3)),
                                        "max": float(m.group(4)), "drift": float(m.group(5)),
                                        "spread": float(m.group(6))}
    player = runs.get("FluidSynth's player, exported file")
    rows = []
    for name, figures in runs.items():
        floor, ratio = "", ""
        if player and name != "FluidSynth's player, exported file":
            floor = "FluidSynth's player: p99 %.2f, max %.2f ms" % (player["p99"], player["max"])
            ratio = "p99 %.2f x, max %.2f x" % (figures["p99"] / player["p99"],
                                                figures["max"] / player["max"])
        rows.append(("Sound: click onsets against the grid, %s (%d clicks)"
                     % (name, figures["clicks"]),
                     "p99 %.2f, max %.2f, drift %+.2f, spread %.2f ms"
                     % (figures["p99"], figures["max"], figures["drift"], figures["spread"]),
                     floor, ratio))
    return rows


def audio_rows(report):
    rows = []
    for name, label in (("densest", "the densest song at 300 BPM"),
                        ("typical", "a typical song at 120 BPM")):
        r = report[name]
        rows.append(("Export %s to audio (%.0f s of WAV, %.0f x real time)"
                     % (label, r["seconds"], r["ours_realtime"]),
                     "%.2f s" % r["ours_s"],
                     "`fluidsynth -F` of its MIDI file %.2f s (%.0f x real time)"
                     % (r["peer_s"], r["peer_realtime"]),
                     "%.2f x" % r["ratio"]))
    rows.append(("Peak memory of the audio export of the densest song",
                 "%.0f MiB" % (report["densest"]["peak_rss_kib"] / 1024), "", ""))
    return rows


def median_process_ms(command, runs):
    """The median wall time of whole runs of `command`, in milliseconds."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append((time.perf_counter() - start) * 1e3)
    return statistics.median(times)


def headless_rows(build, runs):
    """--export-midi beside csvmidi assembling the same file, --version beside /bin/true."""
    program = os.path.join(build, "src", "shell", "tolvane-corlune")
    song = os.path.join(HERE, "..", "testdata", "one-note-track0-row67-steps0-3.mia")
    workdir = tempfile.mkdtemp(prefix="tolvane-headless-")
    try:
        midi = os.path.join(workdir, "song.mid")
        csv = os.path.join(workdir, "song.csv")
        subprocess.run([program, "--export-midi", midi, song], check=True)
        with open(csv, "w") as f:
            subprocess.run(["midicsv", midi], stdout=f, check=True)
        export = median_process_ms([program, "--export-midi", midi, song], runs)
        csvmidi = median_process_ms(["csvmidi", csv, os.path.join(workdir, "peer.mid")], runs)
        version = median_process_ms([program, "--version"], runs)
        true = median_process_ms(["/bin/true"], runs)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    return [("`--export-midi` of a one-note song, whole process (median of %d)" % runs,
             "%.1f ms" % export, "`csvmidi` assembling the same file %.1f ms" % csvmidi,
             "%.1f x" % (export / csvmidi)),
            ("`--version`, whole process (median of %d)" % runs, "%.1f ms" % version,
             "`/bin/true` %.1f ms" % true, "%.1f x" % (version / true))]


def machine():
    model = "unknown processor"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    try:
        with open("/etc/debian_version") as f:
            system = "Debian " + f.read().strip()
    except OSError:
        system = platform.system()
    return "%s, %d cores, %s, %s, load average %.1f at the start" % (
        model, os.cpu_count(), system, datetime.date.today(), os.getloadavg()[0])


def startup_rows(startup):
    """Until the board is on the screen, warm and cold, beside a plain Qt window of the same size."""
    rows = []
    cold = "cold caches" if startup["cold"] else "caches warm: dropping them is not permitted here"
    for key, plain_key, what in (("startup_ms", "plain_ms", "warm caches"),
                                 ("cold_ms", "plain_cold_ms", cold)):
        figure = statistics.median(startup[key])
        floor = statistics.median(startup[plain_key])
        rows.append(("Start-up until the board is on the screen, %s (median of %d)"
                     % (what, len(startup[key])), "%.0f ms" % figure,
                     "a plain maximised Qt window %.0f ms" % floor, "%.2f x" % (figure / floor)))
    return rows


def memory_rows(memory):
    """RSS and PSS after start-up at 4K and full HD, beside a plain Qt window of the same size."""
    def mib(what, key):
        return statistics.median(memory[what][key]) / 1024

    rows = []
    for size, name in (("1920x1080", "1920 x 1080"), ("3840x2160", "3840 x 2160")):
        plain = "plain " + size
        rows.append(("Memory after start-up at %s, RSS / PSS (median of %d)"
                     % (name, len(memory[size]["pss_kib"])),
                     "%.0f / %.0f MiB" % (mib(size, "rss_kib"), mib(size, "pss_kib")),
                     "a plain maximised Qt window %.0f / %.0f MiB" % (mib(plain, "rss_kib"),
                                                                     mib(plain, "pss_kib")),
                     "PSS %.2f x" % (mib(size, "pss_kib") / mib(plain, "pss_kib"))))
    rows.append(("… PSS at 3840 x 2160 against 1920 x 1080",
                 "%.2f x" % (mib("3840x2160", "pss_kib") / mib("1920x1080", "pss_kib")),
                 "a plain Qt window %.2f x" % (mib("plain 3840x2160", "pss_kib")
                                               / mib("plain 1920x1080", "pss_kib")), ""))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--quick", action="store_true")
    options = parser.parse_args()
    build = os.path.abspath(options.build_dir)
    min_time = 0.05 if options.quick else 0.5
    measured_on = machine()

    board, board_rss = google_benchmark(os.path.join(build, "bench", "bench_board"), min_time)
    files, files_rss = google_benchmark(os.path.join(build, "bench", "bench_files"), min_time)
    import_output, _ = run([os.path.join(build, "bench", "bench_import")]
                           + (["--quick"] if options.quick else []), "bench_import")
    imports = json.loads(import_output)
    playback_args = ["--only", "loop,idle,r1,r2"] + (["--steps", "60"] if options.quick else [])
    playback, playback_rss = run([os.path.join(build, "bench", "bench_playback")] + playback_args,
                                 "bench_playback")
    drift, _ = run([os.path.join(build, "bench", "bench_drift")]
                   + (["--steps", "100"] if options.quick else []), "bench_drift")
    synth_args = ["--steps", "100", "--busy-steps", "60"] if options.quick else []
    synth, _ = run([os.path.join(build, "bench", "bench_synth")] + synth_args, "bench_synth")
    startup_output, _ = run([sys.executable, os.path.join(HERE, "bench_startup.py"), "--program",
                             os.path.join(build, "src", "shell", "tolvane-corlune"), "--plain",
                             os.path.join(build, "bench", "plain_window"), "--runs",
                             "3" if options.quick else "7"], "bench_startup.py")
    startup = json.loads(startup_output)
    memory_output, _ = run([sys.executable, os.path.join(HERE, "bench_memory.py"), "--program",
                            os.path.join(build, "src", "shell", "tolvane-corlune"), "--plain",
                            os.path.join(build, "bench", "plain_window"), "--runs",
                            "1" if options.quick else "3"], "bench_memory.py")
    memory = json.loads(memory_output)
    audio_output, _ = run([sys.executable, os.path.join(HERE, "bench_audio.py"), "--program",
                           os.path.join(build, "src", "shell", "tolvane-corlune"), "--runs",
                           "1" if options.quick else "5"], "bench_audio.py")
    audio = json.loads(audio_output)
    idle_output, _ = run([sys.executable, os.path.join(HERE, "bench_idle.py"), "--program",
                          os.path.join(build, "src", "shell", "tolvane-corlune"), "--seconds",
                          "5" if options.quick else "20"], "bench_idle.py")
    idle = json.loads(idle_output)

    rows = (draw_board_rows(board) + file_rows(files) + import_rows(imports)
            + playback_rows(playback) + drift_rows(drift) + synth_rows(synth))
    rows += headless_rows(build, 5 if options.quick else 40)
    rows += startup_rows(startup)
    rows += memory_rows(memory)
    rows += audio_rows(audio)
    for driver in ("file", "jack"):
        if idle[driver] is not None:
            rows.append(("CPU at rest, the window open, the built-in synthesizer on `%s`" % driver,
                         "%d ticks in %g s (%.2f %% of a core)"
                         % (idle[driver], idle["seconds"],
                            100.0 * idle[driver] / idle["hz"] / idle["seconds"]),
                         "", ""))
    rows.append(("Peak memory: the program after start-up / bench_board / bench_files / "
                 "bench_playback", "%.0f / %.0f / %.0f / %.0f MiB"
                 % (max(startup["peak_rss_kb"]) / 1024, board_rss / 1024, files_rss / 1024,
                    playback_rss / 1024), "", ""))

    print("Measured on: " + measured_on)
    print()
    print("| Measure | Figure | Floor | Ratio |")
    print("|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
