"""Help > About opens the About window, Esc closes it, and F4 ends the program with status 0."""

from harness import check, run_scenario, wait_for

ABOUT = "^About Tolvane Corlune Pro$"


def about_and_exit(app, workdir):
    # The Help menu by its access key, then its About item by its own.
    app.key("alt+h")
    app.key("a")
    about = wait_for(lambda: app.windows(ABOUT), "the About window")[0]
    check(app.window_name(about) == "About Tolvane Corlune Pro", "About caption")
    wait_for(lambda: app.focused_window() == about, "the About window to have focus")
    app.key("Escape")
    wait_for(lambda: not app.windows(ABOUT), "the About window to close")
    app.quit_with_f4()


if __name__ == "__main__":
    run_scenario(about_and_exit)
