"""The program's memory after start-up on screens of two sizes: the window maximised as it starts,
the soundfont loaded, then the resident (RSS) and proportional (PSS) sizes of /proc/PID/smaps_rollup,
and the largest mappings by PSS with --detail.

    bench_memory.py --program build/bench/src/shell/tolvane-corlune [--runs N] [--detail]
                    [--plain build/bench/bench/plain_window]

With --plain, a plain maximised Qt window (`plain_window`) is measured the same way.

Prints one JSON object: {"1920x1080": {"rss_kib": [...], "pss_kib": [...]}, "3840x2160": ...}
and with --plain also "plain 1920x1080" and "plain 3840x2160".
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import Desktop, program_env, stop_process  # noqa: E402

SIZES = ((1920, 1080), (3840, 2160))
SETTLE_SECONDS = 4.0  # the window shown and painted, the soundfont loaded on its own thread


def rollup(pid):
    figures = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[2] == "kB":
                figures[parts[0].rstrip(":")] = int(parts[1])
    return figures


def largest_mappings(pid, count=12):
    """The mappings with the most PSS, the anonymous ones told apart by their size."""
    mappings, current = [], None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            parts = line.split()
            if "-" in parts[0] and not parts[0].endswith(":"):
                start, end = (int(v, 16) for v in parts[0].split("-"))
                name = parts[5] if len(parts) > 5 else "[anonymous %d KiB]" % ((end - start) // 1024)
                current = {"name": name, "pss_kib": 0}
                mappings.append(current)
            elif parts[0] == "Pss:":
                current["pss_kib"] = int(parts[1])
    totals = {}
    for m in mappings:
        totals[m["name"]] = totals.get(m["name"], 0) + m["pss_kib"]
    return sorted(totals.items(), key=lambda item: -item[1])[:count]


def measure(command, size, runs, detail):
    workdir = tempfile.mkdtemp(prefix="tolvane-bench-memory-")
    desktop = Desktop(workdir, size)
    result = {"rss_kib": [], "pss_kib": []}
    try:
        for run in range(runs):
            run_dir = os.path.join(workdir, "run%d" % run)
            os.makedirs(run_dir)
            process = subprocess.Popen(command, env=program_env(desktop, run_dir), cwd=run_dir,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                time.sleep(SETTLE_SECONDS)
                if process.poll() is not None:
                    sys.exit("the program ended during its start-up at %dx%d" % size)
                figures = rollup(process.pid)
                result["rss_kib"].append(figures["Rss"])
                result["pss_kib"].append(figures["Pss"])
                if detail and run == 0:
                    result["largest"] = largest_mappings(process.pid)
            finally:
                stop_process(process)
    finally:
        desktop.close()
        shutil.rmtree(workdir, ignore_errors=True)
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--detail", action="store_true")
    parser.add_argument("--plain")
    options = parser.parse_args()
    results = {}
    for size in SIZES:
        results["%dx%d" % size] = measure([os.path.abspath(options.program)], size, options.runs,
                                          options.detail)
        if options.plain:
            stay_ms = str(int((SETTLE_SECONDS + 5) * 1000))
            results["plain %dx%d" % size] = measure([os.path.abspath(options.plain), stay_ms],
                                                    size, options.runs, options.detail)
    print(json.dumps(results, indent=1 if options.detail else None))


if __name__ == "__main__":
    main()
