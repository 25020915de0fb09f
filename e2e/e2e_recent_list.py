"""Whatever stands where the list of recent projects is kept, the window comes up: a pipe that
nobody writes, a link to /dev/zero, a 1 GiB file without a line break. Each start prints how long
the window took to be on screen; the bound of the wait is the harness's, not a speed goal."""

import os
import time

from harness import App, check, run_scenario

started = {}


def list_path(home):
    folder = os.path.join(home, ".config", "tolvane-corlune")
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, "recent")


def pipe_list(workdir):
    os.mkfifo(list_path(os.path.join(workdir, "home")))
    started["pipe"] = time.monotonic()
    return []


def zero_list(path):
    os.symlink("/dev/zero", path)


def huge_list(path):
    with open(path, "wb") as f:
        f.truncate(1 << 30)


def recent_list(app, workdir):
    print("a pipe as the list: the window on screen after %.1f s"
          % (time.monotonic() - started["pipe"]))
    check(app.process.poll() is None, "the program ended")
    app.close()
    for name, make in (("/dev/zero", zero_list), ("a 1 GiB file", huge_list)):
        folder = os.path.join(workdir, make.__name__)
        make(list_path(os.path.join(folder, "home")))
        start = time.monotonic()
        other = App(app.program, app.desktop, folder, [], make.__name__)
        try:
            print("%s as the list: the window on screen after %.1f s"
                  % (name, time.monotonic() - start))
        finally:
            other.close()


if __name__ == "__main__":
    run_scenario(recent_list, pipe_list)
