"""Start-up of the real program on an X server: the time from starting the process until its main
window shows the board on the screen, and the peak memory (VmHWM, the ru_maxrss of the process) once
the start-up, including the soundfont loading in the background, is over.

    bench_startup.py --program build/bench/src/shell/tolvane-corlune [--runs N]

Prints one JSON object: {"startup_ms": [...], "peak_rss_kb": [...]}.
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--runs", type=int, default=7)
    options = parser.parse_args()
    program = os.path.abspath(options.program)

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

        startup_ms, rss_kb = [], []
        for run in range(options.runs):
            while board_shown():  # the previous window has not left the screen yet
                time.sleep(0.01)
            run_dir = os.path.join(workdir, "run%d" % run)
            os.makedirs(run_dir)
            start = time.monotonic()
            process = subprocess.Popen([program], env=program_env(desktop, run_dir), cwd=run_dir,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                while not board_shown():
                    if process.poll() is not None or time.monotonic() - start > 120:
                        raise RuntimeError("the program did not show its board")
                    time.sleep(0.002)
                startup_ms.append((time.monotonic() - start) * 1000.0)
                time.sleep(SETTLE_SECONDS)
                rss_kb.append(peak_rss_kb(process.pid))
            finally:
                stop_process(process)
        print(json.dumps({"startup_ms": startup_ms, "peak_rss_kb": rss_kb}))
    finally:
        desktop.close()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
