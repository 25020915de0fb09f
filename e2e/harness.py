"""Runs the real program on its own X server and drives it with real X input.

A scenario is a function of an `App`; `run_scenario` gives it a fresh 1920 x 1080 x 24 Xvfb with a
window manager that maximizes the main window, starts the program with the built-in synthesizer
rendering into a WAV file and a MIDI monitor log, and on failure keeps a screenshot and the logs
under the artefact folder. Every wait is bounded and polls what the program shows or writes;
nothing asserts how long anything took.
"""

import argparse
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

from screen import Screenshot

SCREEN_WIDTH, SCREEN_HEIGHT = 1920, 1080
APP_TITLE = "Tolvane Corlune Pro"

# Where the board and the controls sit in the window's client area, in pixels (the design
# positions in twips divided by 15).
BOARD_LEFT, BOARD_TOP = 40, 136
CONTROL_CENTRES = {
    "FunctionBut_0": (20, 28),
    "FunctionBut_1": (44, 28),
    "FunctionBut_2": (68, 28),
    "CopyBut": (92, 28),
    "CutBut": (116, 28),
    "PasteBut": (140, 28),
    "PasteIntoBut": (164, 28),
    "InsertColumnBut": (188, 28),
    "Combo1": (304, 82),
    "TransposeBut_0": (636, 28),
    "TransposeBut_1": (660, 28),
    "RewindBut": (68, 76),
    "PlayAndStop_0": (100, 76),
    "PlayAndStop_1": (132, 76),
}
for _t in range(8):
    CONTROL_CENTRES["TrackSel_%d" % _t] = (420 + 24 * _t, 28)
    CONTROL_CENTRES["TrackHide_%d" % _t] = (420 + 24 * _t, 84)

WHITE = (255, 255, 255)
BLACK_KEY_ROW = (224, 224, 224)
BEAT_LINE = (68, 204, 255)
TRACK_COLOURS = [(255, 0, 0), (255, 128, 0), (192, 192, 0), (0, 255, 0), (0, 255, 255),
                 (128, 128, 255), (255, 0, 255), (153, 102, 68)]
TRACK_SHADES = [(255, 192, 192), (255, 224, 192), (255, 255, 192), (192, 255, 192),
                (192, 255, 255), (192, 192, 255), (255, 192, 255), (238, 204, 170)]

WAIT_SECONDS = 120  # the bound of every wait: generous, for a loaded machine and a sanitizer build


class ScenarioFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise ScenarioFailure(message)


def wait_for(predicate, what, timeout=WAIT_SECONDS, interval=0.05):
    """Polls until predicate() returns a true value and returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise ScenarioFailure("gave up waiting for " + what)
        time.sleep(interval)


def row_is_sharp(row):
    """Grid row r sounds MIDI note 127 - r; the rows of the black keys are shaded."""
    return (127 - row) % 12 in (1, 3, 6, 8, 10)


class Desktop:
    """An Xvfb server on a display number it chooses itself, with a window manager."""

    def __init__(self, workdir, size=(SCREEN_WIDTH, SCREEN_HEIGHT)):
        self._processes = []
        read_end, write_end = os.pipe()
        self._start(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     "%dx%dx24" % size, "-nolisten", "tcp",
                     "-noreset"], os.path.join(workdir, "xvfb.log"), pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + WAIT_SECONDS
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], 1.0)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
            check(time.monotonic() < deadline, "Xvfb did not report its display")
        os.close(read_end)
        check(number.strip().isdigit(), "Xvfb did not start: %r" % number)
        self.display = ":" + number.decode().strip()
        self._start(["matchbox-window-manager", "-display", self.display, "-use_titlebar", "no",
                     "-use_cursor", "yes"], os.path.join(workdir, "wm.log"))
        wait_for(self._window_manager_running, "the window manager")

    def _start(self, command, log_path, **kwargs):
        log = open(log_path, "wb")
        self._processes.append(subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT,
                                                stdin=subprocess.DEVNULL, **kwargs))
        log.close()

    def _window_manager_running(self):
        result = subprocess.run(["xprop", "-display", self.display, "-root",
                                 "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True)
        return "window id" in result.stdout

    def close(self):
        for process in reversed(self._processes):
            stop_process(process)


def stop_process(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def program_env(desktop, workdir):
    """The program's environment on the desktop: X11, a home and runtime folder of its own, the
    synthesizer rendering into workdir/synth.wav and every MIDI message logged to
    workdir/midi.log."""
    home = os.path.join(workdir, "home")
    runtime = os.path.join(workdir, "runtime")
    os.makedirs(home, exist_ok=True)
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = dict(os.environ)
    for key in ("QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "WAYLAND_DISPLAY",
                "XDG_CURRENT_DESKTOP", "XDG_CONFIG_HOME", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(key, None)
    env.update({
        "DISPLAY": desktop.display,
        "QT_QPA_PLATFORM": "xcb",
        "HOME": home,
        "XDG_RUNTIME_DIR": runtime,
        "TOLVANE_AUDIO_DRIVER": "file",
        "TOLVANE_AUDIO_FILE": os.path.join(workdir, "synth.wav"),
        "TOLVANE_MIDI_LOG": os.path.join(workdir, "midi.log"),
    })
    return env


class Board:
    """Where the board lies on the screen and which part of the song it shows."""

    def __init__(self, left, top, columns, rows, first_step=0, first_row=55):
        self.left, self.top = left, top
        self.columns, self.rows = columns, rows
        self.first_step, self.first_row = first_step, first_row
        self.width, self.height = 16 * columns + 1, 16 * rows + 1

    def cell_centre(self, column, view_row):
        return self.left + 16 * column + 8, self.top + 16 * view_row + 8

    def step_centre(self, step, row):
        return self.cell_centre(step - self.first_step, row - self.first_row)


class App:
    """The program under test on its desktop, with the files it writes."""

    def __init__(self, program, desktop, workdir, args, name):
        self.desktop = desktop
        self.workdir = workdir
        self.name = name
        env = program_env(desktop, workdir)
        self.midi_log = env["TOLVANE_MIDI_LOG"]
        self.audio_file = env["TOLVANE_AUDIO_FILE"]
        self.program = program
        self._env = env
        self.output_path = os.path.join(workdir, "program-output.txt")
        with open(self.output_path, "wb") as output:
            self.process = subprocess.Popen([program] + list(args), cwd=workdir, env=env,
                                            stdout=output, stderr=subprocess.STDOUT,
                                            stdin=subprocess.DEVNULL)
        self.window = wait_for(self._main_window, "the main window to be mapped")
        wait_for(lambda: not self._splash_windows(), "the splash window to close")
        wait_for(lambda: self.focused_window() == self.window, "the main window to have focus")
        self.board = wait_for(self._locate_board, "the board to be painted")

    def command_env(self):
        """The program's environment, for running it from the command line beside the window."""
        return dict(self._env)

    # --- X windows

    def xdotool(self, *args):
        self._check_running()
        result = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True,
                                text=True, env=self._x_env(), timeout=WAIT_SECONDS)
        return result.stdout

    def _x_env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.desktop.display
        return env

    def _check_running(self):
        if self.process.poll() is not None:
            raise ScenarioFailure("the program ended early with status %d"
                                  % self.process.returncode)

    def windows(self, name_pattern):
        """The visible windows of the program whose name matches the pattern."""
        out = self.xdotool("search", "--all", "--onlyvisible", "--pid", self.process.pid, "--name",
                           name_pattern)
        return [int(w) for w in out.split()]

    def window_name(self, window):
        return self.xdotool("getwindowname", window).strip()

    def geometry(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split())
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def _window_type(self, window):
        result = subprocess.run(["xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE"],
                                capture_output=True, text=True, env=self._x_env())
        return result.stdout

    def _main_window(self):
        for window in self.windows("^" + re.escape(APP_TITLE)):
            if "SPLASH" not in self._window_type(window):
                return window
        return None

    def _splash_windows(self):
        out = self.xdotool("search", "--all", "--pid", self.process.pid, "--name",
                           "^" + APP_TITLE + "$")
        return [w for w in out.split() if "SPLASH" in self._window_type(int(w))]

    # --- The board on the screen

    def screenshot(self):
        return Screenshot.take(self.desktop.display)

    def _locate_board(self):
        """Finds the board from its beat line of step 4 below the window's menu bar."""
        x, y, width, height = self.geometry(self.window)
        shot = self.screenshot()
        beat_x = x + BOARD_LEFT + 64
        for top in range(y, min(y + 200, shot.height - 20)):
            if all(shot.pixel(beat_x, top + dy) == BEAT_LINE for dy in range(16)):
                client_top = top - BOARD_TOP
                columns = (width - 70) // 16
                rows = (height - (client_top - y) - 165) // 16
                return Board(x + BOARD_LEFT, top, columns, rows)
        return None

    def board_differences(self, song, steps, edit_track=0):
        """Where the board differs from the song over the given steps, by the colour at the
        centre of each visible cell: a list of (step, row, seen, expected)."""
        board = self.board
        shot = self.screenshot()
        cells = song.drawn_cells(board.first_step, board.first_step + board.columns - 1,
                                 edit_track)
        differences = []
        for step in steps:
            for i in range(board.rows):
                row = board.first_row + i
                drawn = cells.get((step, row))
                if drawn is None:
                    expected = BLACK_KEY_ROW if row_is_sharp(row) else WHITE
                else:
                    track, full = drawn
                    expected = (TRACK_COLOURS if full else TRACK_SHADES)[track]
                seen = shot.pixel(*board.step_centre(step, row))
                if seen != expected:
                    differences.append((step, row, seen, expected))
        return differences

    def wait_for_board(self, song, steps, what, edit_track=0):
        """Waits until the board shows the song over the steps; reports the differences if it
        does not."""
        try:
            wait_for(lambda: not self.board_differences(song, steps, edit_track), what,
                     timeout=WAIT_SECONDS / 2)
        except ScenarioFailure:
            raise ScenarioFailure("the board does not show %s: (step, row, seen, expected) %r"
                                  % (what, self.board_differences(song, steps, edit_track)[:8]))

    def client_origin(self):
        return self.board.left - BOARD_LEFT, self.board.top - BOARD_TOP

    def control(self, name):
        """The screen position of the centre of a control."""
        cx, cy = CONTROL_CENTRES[name]
        ox, oy = self.client_origin()
        return ox + cx, oy + cy

    # --- Input

    def click(self, x, y, button=1):
        self.xdotool("mousemove", x, y, "sleep", 0.05, "click", button)

    def click_control(self, name):
        self.click(*self.control(name))

    def drag(self, start, end, button=1):
        """Presses at start, moves to end in a few steps and releases there."""
        (x0, y0), (x1, y1) = start, end
        moves = []
        for i in range(1, 5):
            moves += ["mousemove", x0 + (x1 - x0) * i // 4, y0 + (y1 - y0) * i // 4,
                      "sleep", 0.05]
        self.xdotool("mousemove", x0, y0, "sleep", 0.05, "mousedown", button, "sleep", 0.05,
                     *moves, "mouseup", button)

    def key(self, *keys):
        self.xdotool("key", "--delay", 50, *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", 30, text)

    # --- What the program writes

    def midi_lines(self):
        """The MIDI monitor log as (milliseconds, [bytes]) pairs."""
        if not os.path.exists(self.midi_log):
            return []
        lines = []
        with open(self.midi_log) as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 2 and line.endswith("\n"):
                    lines.append((float(parts[0]), [int(b, 16) for b in parts[1:]]))
        return lines

    def wait_for_midi(self, message, after=0, what=None):
        """Waits until the log holds `message` (a list of bytes) at index `after` or later; returns
        the index of that line."""
        def find():
            lines = self.midi_lines()
            for i in range(after, len(lines)):
                if lines[i][1] == message:
                    return i + 1
            return None
        return wait_for(find, what or "MIDI message %s" % bytes(message).hex(" ")) - 1

    def wait_for_file(self, path, different_from=None):
        """Waits until the file exists with content other than `different_from`, and returns
        its bytes. Files are written whole and renamed into place."""
        def content():
            try:
                with open(path, "rb") as f:
                    data = f.read()
            except FileNotFoundError:
                return None
            return data if data != different_from else None
        return wait_for(content, "the file " + path)

    # --- Ending

    def quit_with_f4(self):
        wait_for(lambda: self.focused_window() == self.window, "the main window to have focus")
        self.key("F4")
        try:
            status = self.process.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise ScenarioFailure("the program did not end after F4")
        check(status == 0, "the program ended with status %d after F4" % status)

    def focused_window(self):
        try:
            return int(self.xdotool("getwindowfocus", "-f").strip())
        except ValueError:
            return None

    def close(self):
        stop_process(self.process)


def opening_song(make_song, name="song.mia"):
    """A project setup for run_scenario: writes the song `make_song()` returns as `name` in the
    work folder and names it on the command line."""
    def setup(workdir):
        path = os.path.join(workdir, name)
        with open(path, "wb") as f:
            f.write(make_song().mia_bytes())
        return [path]
    return setup


def run_scenario(scenario, project_setup=None):
    """Runs `scenario(app, workdir)` as a test program: the command line names the program and the
    folder for failure artefacts. `project_setup(workdir)` may write files first and returns the
    program's arguments."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--artifacts", required=True)
    options = parser.parse_args()
    name = scenario.__name__
    workdir = tempfile.mkdtemp(prefix="tolvane-e2e-%s-" % name)
    desktop = app = None
    ok = False
    try:
        desktop = Desktop(workdir)
        args = project_setup(workdir) if project_setup else []
        app = App(os.path.abspath(options.program), desktop, workdir, args, name)
        scenario(app, workdir)
        ok = True
    except Exception:
        traceback.print_exc()
        keep_artefacts(options.artifacts, name, workdir, desktop)
    finally:
        if app is not None:
            app.close()
            print_program_output(app, always=not ok)
        if desktop is not None:
            desktop.close()
        shutil.rmtree(workdir, ignore_errors=True)  # a failure's files are kept as artefacts
    print("%s: %s" % (name, "passed" if ok else "FAILED"))
    sys.exit(0 if ok else 1)


def keep_artefacts(folder, name, workdir, desktop):
    target = os.path.join(folder, name)
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(target, exist_ok=True)
    if desktop is not None:
        try:
            Screenshot.take(desktop.display).save_png(os.path.join(target, "failure.png"))
        except Exception as error:  # the screenshot is a help, not the verdict
            print("no failure screenshot: %s" % error)
    for entry in os.listdir(workdir):
        path = os.path.join(workdir, entry)
        if os.path.isfile(path):
            shutil.copy(path, target)
    print("artefacts kept in " + target)


def print_program_output(app, always):
    try:
        with open(app.output_path, errors="replace") as f:
            text = f.read()
    except OSError:
        return
    if always and text.strip():
        print("--- program output\n" + text)
