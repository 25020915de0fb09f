#!/usr/bin/env python3
"""MIDI in to sound out through JACK: starts a JACK server of its own (jackd, dummy backend, no
real time), runs bench_midi_thru against it and stops the server.

    bench/bench_midi_thru.py BUILD_DIR [ROUNDS] [PERIOD]
"""
import os
import subprocess
import sys


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    rounds = sys.argv[2] if len(sys.argv) > 2 else "20"
    period = sys.argv[3] if len(sys.argv) > 3 else "256"
    name = "tolvane-bench-%d" % os.getpid()
    env = dict(os.environ, JACK_DEFAULT_SERVER=name)
    server = subprocess.Popen(
        ["jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p", period],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        subprocess.run(["jack_wait", "-s", name, "-w", "-t", "20"], check=True,
                       stdout=subprocess.DEVNULL, env=env)
        result = subprocess.run([os.path.join(build, "bench", "bench_midi_thru"), rounds],
                                env=env)
        return result.returncode
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
