// The hatched selection and insertion marker against a plain reference: the board drawn without
// them, then each box drawn whole, pixel by pixel, in device pixels: the selection's outline and
// its hatch, then the marker's outline and its hatch. Cases vary the ratio, the zoom, the first
// step, the board's height (the hatch's phase at the bottom) and where the boxes lie.

#include "board/board_surface.h"

#include "board/row_labels.h"
#include "board/view_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

struct Case {
    double Ratio;
    CellGrid Cells;
    int InnerHeight;
    int FirstStep;
    int SelStart; // -1: none
    int SelEnd;
    int InsertPos;
};

// A device rectangle, half-open, clipped to the image, as the board's own rule maps board pixels.
struct Box {
    int Left, Top, Right, Bottom;
};

class Reference {
public:
    Reference(QImage image, double ratio) : image_(std::move(image)), ratio_(ratio) {
        period_ = std::max(8, static_cast<int>(std::lround(8.0 * ratio)));
        width_ = std::max(1, static_cast<int>(std::lround(ratio)));
    }

    // The box from (x1, y1) to (x2, y2), corners included: its outline and the hatch inside.
    void HatchedBox(int x1, int y1, int x2, int y2, QRgb color) {
        for (const Box& side : {ToDevice(x1, y1, x2, y1), ToDevice(x1, y2, x2, y2),
                                ToDevice(x1, y1, x1, y2), ToDevice(x2, y1, x2, y2)}) {
            Paint(side, color, false);
        }
        Paint(ToDevice(x1 + 1, y1 + 1, x2 - 1, y2 - 1), color, true);
    }

    const QImage& Image() const { return image_; }

private:
    int Device(int boardPixel) const { return static_cast<int>(std::lround(boardPixel * ratio_)); }
    Box ToDevice(int x1, int y1, int x2, int y2) const {
        return {std::max(Device(x1), 0), std::max(Device(y1), 0),
                std::min(Device(x2 + 1), image_.width()),
                std::min(Device(y2 + 1), image_.height())};
    }
    static int Modulo(int value, int period) { return ((value % period) + period) % period; }
    bool OnHatch(int x, int y) const {
        return Modulo(x - y, period_) < width_ ||
               Modulo(x + y + width_ - period_, period_) < width_;
    }
    void Paint(const Box& box, QRgb color, bool hatched) {
        for (int y = box.Top; y < box.Bottom; ++y) {
            for (int x = box.Left; x < box.Right; ++x) {
                if (!hatched || OnHatch(x, y)) {
                    image_.setPixel(x, y, color);
                }
            }
        }
    }

    QImage image_;
    double ratio_;
    int period_;
    int width_;
};

// Every track holds short notes in many rows, so that the hatch lies over notes as well.
Song BusySong(const ViewModel& view) {
    Song song;
    for (int t = 0; t < TrackCount; ++t) {
        for (int s = t % 3, n = 0; s + 3 <= LastGridStep; s += 3 + n % 2, ++n) {
            const int row = view.FirstRow() + (n * 5 + t * 7) % (view.ViewLastRow() + 1);
            auto& cells = song.NoteGrid[static_cast<std::size_t>(t)];
            cells[static_cast<std::size_t>(s)] = StartCell(row);
            cells[static_cast<std::size_t>(s + 1)] = ContinuationCell(row);
        }
    }
    return song;
}

constexpr CellGrid ActualSize{};
constexpr CellGrid ZoomedIn{CellScale(1024), CellScale(512)}; // 64 x 32 pixels
constexpr CellGrid ZoomedOut{CellScale(29), CellScale(128)};  // 1.8 x 8 pixels
constexpr CellGrid Narrow{CellScale(48), CellScale(160)};     // 3 x 10 pixels

const Case Cases[] = {
    {1.0, ActualSize, 565, 0, 0, 39, 0},      // the whole view, the marker at its left
    {1.0, ActualSize, 573, 7, 2, 900, 7},     // selection beyond both edges
    {1.0, ActualSize, 569, 3, 5, 9, 10},      // the marker right after the selection
    {1.0, ActualSize, 570, 0, 12, 12, 12},    // one column, the marker on it
    {1.0, ActualSize, 565, 13, 20, 30, 25},   // the marker inside the selection
    {1.0, ActualSize, 566, 0, 30, 60, 39},    // the marker on the last column
    {1.0, ActualSize, 565, 0, -1, -1, 4},     // the marker alone
    {1.0, ZoomedIn, 600, 100, 99, 104, 103},  // wide cells
    {1.0, ZoomedOut, 600, 0, 0, 1000, 500},   // columns narrower than the hatch's period
    {1.0, Narrow, 583, 11, 40, 300, 41},      // the marker touching the selection's left
    {2.0, ActualSize, 565, 0, 3, 7, 6},       // two device pixels a board pixel
    {2.0, ZoomedIn, 571, 100, 100, 100, 101}, // the marker right of a one-column selection
    {1.5, ActualSize, 567, 5, 0, 900, 17},    // a fractional ratio
    {1.5, Narrow, 589, 0, 33, 77, 34},
};

TEST(BoardSurfaceHatchTest, HatchedOverlaysMatchTheBoxesDrawnWholeOverThePlainBoard) {
    RowLabels labels;
    for (const Case& c : Cases) {
        ViewModel view;
        view.FitToInnerSize(1200, c.InnerHeight);
        view.Zoom(c.Cells, 0, 0);
        view.HScrollChanged(c.FirstStep + view.HScrollBias());
        const Song song = BusySong(view);
        const std::vector<bool> rowIsSharp = labels.FillSideBar(view).RowIsSharp;
        BoardSurface surface;
        surface.Resize(view.W(), view.H(), c.Ratio);

        BoardMarks marks;
        marks.InsertPos = 5000;
        surface.DrawBoard(song, view, rowIsSharp, marks, false);
        Reference reference(surface.MusicBox().copy(), c.Ratio);
        const CellScale& columns = view.Cells().Columns;
        const int first = view.FirstStep();
        const int last = first + view.ViewLastCol();
        if (c.SelStart >= 0) {
            reference.HatchedBox(c.SelStart < first ? 0 : columns.Edge(c.SelStart - first), 0,
                                 c.SelEnd > last ? view.W() - 1
                                                 : columns.Edge(c.SelEnd - first + 1),
                                 view.H() - 1, SelectionColor.OpaqueRgb());
        }
        reference.HatchedBox(columns.Edge(c.InsertPos - first), 0,
                             columns.Edge(c.InsertPos - first + 1), view.H() - 1,
                             InsertMarkColor.OpaqueRgb());

        marks.SelStart = c.SelStart;
        marks.SelEnd = c.SelEnd;
        marks.InsertPos = c.InsertPos;
        surface.DrawBoard(song, view, rowIsSharp, marks, false);
        const QImage& drawn = surface.MusicBox();
        ASSERT_EQ(drawn.size(), reference.Image().size());
        int wrong = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                wrong += drawn.pixel(x, y) != reference.Image().pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "ratio " << c.Ratio << ", step " << c.Cells.Columns.Sixteenths()
                            << "/16 px, height " << c.InnerHeight << ", first step " << c.FirstStep
                            << ", selection " << c.SelStart << ".." << c.SelEnd << ", marker "
                            << c.InsertPos;
    }
}

} // namespace
} // namespace tolvane
