"""Starts the installed program on an X server of its own, turns Use Alpha Blending on with the
keyboard (Alt+T, O, U) and waits until the setting is kept in the configuration folder of the home
given; then the program is ended.
    package_alpha_toggle.py <program> <work folder>"""

import os
import sys

from harness import App, Desktop, wait_for

SETTING = b" 1 \r\n"


def main(program, workdir):
    desktop = Desktop(workdir)
    app = None
    try:
        app = App(program, desktop, workdir, [], "package")
        kept = os.path.join(workdir, "home", ".config", "tolvane-corlune",
                            "Tolvane Corlune Pro.dat")
        app.key("alt+t")
        app.key("o")
        app.key("u")

        def read():
            try:
                with open(kept, "rb") as f:
                    return f.read() == SETTING
            except OSError:
                return False

        wait_for(read, "the setting in " + kept)
        print("package_alpha_toggle: the setting is kept in " + kept)
    finally:
        if app is not None:
            app.close()
        desktop.close()


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]), sys.argv[2])
