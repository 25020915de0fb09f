"""The board on a high-density screen: the program at QT_SCALE_FACTOR 2 draws the hatched insertion
marker at the screen's own pixels, with lines as fine as the screen allows, not the scale 1
drawing doubled into 2 x 2 blocks; its hatch covers as much of the marker as at scale 1. Whole
Song and Actual Size work there as well, and the board comes back pixel for pixel."""

import os

from harness import App, BEAT_LINE, BOARD_LEFT, check, run_scenario, wait_for

MARKER = (255, 0, 0)


class ScaledApp(App):
    """The program at QT_SCALE_FACTOR 2 on the same desktop. Its board is located by the doubled
    beat line of step 4; `board` is then the screen position of the board's top left corner."""

    def __init__(self, program, desktop, workdir, args):
        os.environ["QT_SCALE_FACTOR"] = "2"
        try:
            super().__init__(program, desktop, workdir, args, "scaled")
        finally:
            del os.environ["QT_SCALE_FACTOR"]

    def _locate_board(self):
        x, y, _width, _height = self.geometry(self.window)
        shot = self.screenshot()
        beat_x = x + 2 * (BOARD_LEFT + 64)
        for top in range(y, min(y + 400, shot.height - 40)):
            if all(shot.pixel(beat_x + dx, top + dy) == BEAT_LINE
                   for dx in range(2) for dy in range(32)):
                return x + 2 * BOARD_LEFT, top
        return None


def hatch(shot, left, top, width, height):
    """The marker's inside as rows of booleans: True where the hatch is."""
    return [[shot.pixel(left + x, top + y) == MARKER for x in range(width)]
            for y in range(height)]


def mixed_cells(area, parity):
    """How many 2 x 2 cells aligned at (parity, parity) hold both hatch and other pixels."""
    count = 0
    for y in range(parity, len(area) - 1, 2):
        for x in range(parity, len(area[0]) - 1, 2):
            cell = {area[y][x], area[y][x + 1], area[y + 1][x], area[y + 1][x + 1]}
            count += len(cell) == 2
    return count


def coverage(area):
    return sum(map(sum, area)) / (len(area) * len(area[0]))


def hidpi(app, workdir):
    board = app.board
    # The marker over step 0 spans 17 pixels with its frame; inside it, 15 by 15 rows per cell.
    plain = hatch(app.screenshot(), board.left + 1, board.top + 1, 15, 250)
    app.quit_with_f4()

    scaled = ScaledApp(app.program, app.desktop, workdir, [])
    try:
        left, top = scaled.board
        shot = scaled.screenshot()
        fine = hatch(shot, left + 2, top + 2, 30, 500)
        print("hatch coverage: %.3f at scale 1, %.3f at scale 2"
              % (coverage(plain), coverage(fine)))
        check(abs(coverage(fine) - coverage(plain)) < 0.05,
              "the hatch at scale 2 does not cover the marker as at scale 1")
        for parity in (0, 1):
            check(mixed_cells(fine, parity) > 0,
                  "the hatch at scale 2 is made of 2 x 2 blocks (cells aligned at %d)" % parity)

        before = shot.crop(left, top, 800, 600)
        scaled.key("ctrl+shift+f")
        wait_for(lambda: scaled.screenshot().crop(left, top, 800, 600) != before,
                 "Whole Song at scale 2")
        scaled.key("ctrl+0")
        wait_for(lambda: scaled.screenshot().crop(left, top, 800, 600) == before,
                 "the board at Actual Size again at scale 2")
        scaled.quit_with_f4()
    finally:
        scaled.close()


if __name__ == "__main__":
    run_scenario(hidpi)
