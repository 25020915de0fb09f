"""Start-up of the real program on an X server: the time from starting the process until its main
window shows the board on the screen, and the peak memory (VmHWM, the ru_maxrss of the process) once
the start-up, including the soundfont loading in the background, is over.

    bench_startup.py --program build/bench/src/shell/tolvane-corlune [--runs N]
                     [--plain build/bench/bench/plain_window]

With --plain, the same number of cold starts follow, the program's interleaved with those of a
plain Qt window of the same size (`plain_window`, which paints its client area in the beat line's
colour): the file caches are dropped before each (`echo 3 > /proc/sys/vm/drop_caches`) where the
system permits it, else they are warm and "cold" says so.

Prints one JSON object: {"startup_ms": [...], "peak_rss_kb": [...]} and with --plain also
"plain_ms": [...] (warm), "cold": true or false, "cold_ms": [...], "plain_cold_ms": [...].
"""

import argparse
import ctypes
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import BEAT_LINE, App, Desktop, program_env, stop_process  # noqa: E402

SETTLE_SECONDS = 2.0  # the soundfont loads on a thread of its own after the window shows


class PixelProbe:
    """Reads a few pixels of the screen straight from the X server, far quicker than a whole
    screenshot, so that the moment the board appears is seen within a few milliseconds."""

    def __init__(self, display):
        self._x = ctypes.CDLL("libX11.so.6")
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XDefaultRootWindow.restype = ctypes.c_ulong
        self._x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._x.XGetImage.restype = ctypes.c_void_p
        self._x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self._x.XGetPixel.restype = ctypes.c_ulong
        self._x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self._x.XDestroyImage.argtypes = [ctypes.c_void_p]
        self._display = self._x.XOpenDisplay(display.encode())
        if not self._display:
            raise RuntimeError("cannot open display " + display)
        self._root = self._x.XDefaultRootWindow(self._display)

    def column(self, x, y, height):
        z_pixmap, all_planes = 2, 0xFFFFFFFF
        image = self._x.XGetImage(self._display, self._root, x, y, 1, height, all_planes, z_pixmap)
        pixels = []
        for row in range(height):
            value = self._x.XGetPixel(image, 0, row)
            pixels.append(((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF))
        self._x.XDestroyImage(image)
        return pixels


def peak_rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM for process %d" % pid)


def drop_caches():
    """Empties the file caches; False where the system does not permit it."""
    try:
        os.sync()
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        return True
    except OSError:
        return False


def time_until_shown(command, env, cwd, shown, settle):
    """Milliseconds from starting `command` until shown() holds; the process is stopped after
    `settle` seconds more; returns the time and the process's peak RSS in KiB then."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        while not shown():
            if process.poll() is not None or time.monotonic() - start > 120:
                raise RuntimeError("%s did not show its window" % command[0])
            time.sleep(0.002)
        elapsed = (time.monotonic() - start) * 1000.0
        time.sleep(settle)
        return elapsed, (peak_rss_kb(process.pid) if process.poll() is None else 0)
    finally:
        stop_process(process)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--plain")
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    plain = os.path.abspath(options.plain) if options.plain else None

    workdir = tempfile.mkdtemp(prefix="tolvane-bench-startup-")
    desktop = Desktop(workdir)
    try:
        # A first start finds where the board lies and warms the file caches.
        calibration = os.path.join(workdir, "calibration")
        os.makedirs(calibration)
        app = App(program, desktop, calibration, [], "calibration")
        probe_at = (app.board.left + 64, app.board.top)  # the beat line of step 4
        app.quit_with_f4()
        probe = PixelProbe(desktop.display)

        def board_shown():
            return all(p == BEAT_LINE for p in probe.column(probe_at[0], probe_at[1], 16))

        def gone():
            while board_shown():  # the previous window has not left the screen yet
                time.sleep(0.01)

        results = {"startup_ms": [], "peak_rss_kb": []}
        for run in range(options.runs):
            gone()
            run_dir = os.path.join(workdir, "run%d" % run)
            os.makedirs(run_dir)
            elapsed, rss = time_until_shown([program], program_env(desktop, run_dir), run_dir,
                                            board_shown, SETTLE_SECONDS)
            results["startup_ms"].append(elapsed)
            results["peak_rss_kb"].append(rss)
            if options.plain:
                gone()
                elapsed, _ = time_until_shown([plain], program_env(desktop, run_dir), run_dir,
                                              board_shown, 0.5)
                results.setdefault("plain_ms", []).append(elapsed)
        if options.plain:
            results.update({"cold": True, "cold_ms": [], "plain_cold_ms": []})
            for run in range(options.runs):
                for command, key in (([program], "cold_ms"), ([plain], "plain_cold_ms")):
                    gone()
                    run_dir = os.path.join(workdir, "cold%d-%s" % (run, key))
                    os.makedirs(run_dir)
                    results["cold"] = drop_caches() and results["cold"]
                    elapsed, _ = time_until_shown(command, program_env(desktop, run_dir), run_dir,
                                                  board_shown, 0.5)
                    results[key].append(elapsed)
        print(json.dumps(results))
    finally:
        desktop.close()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
