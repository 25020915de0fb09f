"""The CPU the program takes at rest: the window open on an X server, nothing playing, the built-in
synthesizer the open device, playing through FluidSynth's `file` driver and through a JACK server
of its own with the dummy backend (skipped when `jackd` is missing). Counts the clock ticks
(utime + stime of /proc/PID/stat, 100 a second) over a stretch of rest after the start-up.

    bench_idle.py --program build/bench/src/shell/tolvane-corlune [--seconds 20]

Prints one JSON object: {"file": ticks, "jack": ticks or null, "seconds": N, "hz": 100}.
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

SETTLE_SECONDS = 8.0  # the window shown, the soundfont loaded, the synthesizer's first sleep


def ticks(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def ticks_at_rest(program, desktop, workdir, driver, seconds, extra_env):
    env = program_env(desktop, workdir)
    env["TOLVANE_AUDIO_DRIVER"] = driver
    env.update(extra_env)
    with open(os.path.join(workdir, driver + ".log"), "wb") as log:
        process = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        time.sleep(SETTLE_SECONDS)
        if process.poll() is not None:
            sys.exit("the program ended during its start-up with the %s driver" % driver)
        before = ticks(process.pid)
        time.sleep(seconds)
        return ticks(process.pid) - before
    finally:
        stop_process(process)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--seconds", type=float, default=20.0)
    options = parser.parse_args()
    workdir = tempfile.mkdtemp(prefix="bench-idle-")
    desktop = Desktop(workdir)
    results = {"seconds": options.seconds, "hz": os.sysconf("SC_CLK_TCK"), "jack": None}
    try:
        results["file"] = ticks_at_rest(options.program, desktop, workdir, "file",
                                        options.seconds, {})
        if shutil.which("jackd"):
            name = "tolvane-bench-idle-%d" % os.getpid()
            with open(os.path.join(workdir, "jackd.log"), "wb") as log:
                jack = subprocess.Popen(["jackd", "--no-realtime", "-n", name, "-d", "dummy"],
                                        stdout=log, stderr=subprocess.STDOUT)
            try:
                time.sleep(2.0)
                results["jack"] = ticks_at_rest(options.program, desktop, workdir, "jack",
                                                options.seconds, {"JACK_DEFAULT_SERVER": name})
            finally:
                stop_process(jack)
    finally:
        desktop.close()
        shutil.rmtree(workdir, ignore_errors=True)
    print(json.dumps(results))


if __name__ == "__main__":
    main()
