#include "board/board_surface.h"

#include "board/view_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tolvane {
namespace {

// The pixels of a 32-bit image, taken once per operation: QImage::bits() checks for sharing on
// every call, which is measurable when called per rectangle row.
struct Pixels {
    std::uint32_t* Base;
    std::ptrdiff_t Stride; // in pixels
    std::uint32_t* Row(int y) const { return Base + Stride * y; }
};

Pixels Open(QImage& image) {
    return {reinterpret_cast<std::uint32_t*>(image.bits()),
            static_cast<std::ptrdiff_t>(image.bytesPerLine() / 4)};
}

// Each channel becomes (100 x source + 155 x destination) / 255. Used for the narrow overlays
// drawn over a finished board; DrawBoard blends whole colours instead.
void BlendSpan(std::uint32_t* pixels, int count, Color source) {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        const Color beneath{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                            static_cast<std::uint8_t>(p)};
        pixels[i] = tolvane::Blend(source, beneath).OpaqueRgb();
    }
}

// First x >= `from` with x = `phase` (mod `period`).
int FirstInPhase(int from, int phase, int period) {
    const int offset = (phase - from) % period;
    return from + (offset < 0 ? offset + period : offset);
}

// The hatch's pixels along device row y over left <= x < right: they depend only on y mod the
// period, in device pixels, and each line is `width` device pixels wide.
void HatchRow(std::uint32_t* row, int y, int left, int right, int period, int width,
              std::uint32_t value) {
    for (int j = 0; j < width; ++j) {
        // Falling lines: x - y = j (mod period); rising lines: x + y = period - width + j.
        for (int x = FirstInPhase(left, y + j, period); x < right; x += period) {
            row[x] = value;
        }
        for (int x = FirstInPhase(left, period - width + j - y, period); x < right; x += period) {
            row[x] = value;
        }
    }
}

} // namespace

BoardSurface::BoardSurface() {
    Resize(ViewModel{}.W(), ViewModel{}.H(), 1.0);
}

void BoardSurface::Resize(int width, int height, double devicePixelRatio) {
    if (!(devicePixelRatio > 0.0 && devicePixelRatio <= 16.0)) {
        devicePixelRatio = 1.0;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == width_ && height == height_ && devicePixelRatio == ratio_ && !musicBox_.isNull()) {
        return;
    }
    width_ = width;
    height_ = height;
    ratio_ = devicePixelRatio;
    hatchPeriod_ = std::max(8, static_cast<int>(std::lround(8.0 * ratio_)));
    hatchWidth_ = std::max(1, static_cast<int>(std::lround(ratio_)));
    musicBox_ = QImage(Device(width_), Device(height_), QImage::Format_RGB32);
    musicBox_.setDevicePixelRatio(ratio_);
    musicBox_.fill(BoardBackColor.OpaqueRgb());
    swapScreen_ = QImage();
    const int maskWidth = musicBox_.width();
    hatchMask_.assign(static_cast<std::size_t>(hatchPeriod_ * maskWidth), 0);
    for (int phase = 0; phase < hatchPeriod_; ++phase) {
        HatchRow(hatchMask_.data() + static_cast<std::size_t>(phase * maskWidth), phase, 0,
                 maskWidth, hatchPeriod_, hatchWidth_, ~std::uint32_t{0});
    }
}

void BoardSurface::Release() {
    musicBox_ = QImage();
    swapScreen_ = QImage();
}

int BoardSurface::Device(int boardPixel) const {
    return static_cast<int>(std::lround(boardPixel * ratio_));
}

BoardSurface::DeviceRect BoardSurface::ToDevice(int x1, int y1, int x2, int y2) const {
    return {std::max(Device(x1), 0), std::max(Device(y1), 0),
            std::min(Device(x2 + 1), musicBox_.width()),
            std::min(Device(y2 + 1), musicBox_.height())};
}

void BoardSurface::Fill(const DeviceRect& rect, Color color) {
    if (rect.Left >= rect.Right || rect.Top >= rect.Bottom) {
        return;
    }
    const Pixels pixels = Open(musicBox_);
    const std::uint32_t value = color.OpaqueRgb();
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        std::fill(pixels.Row(y) + rect.Left, pixels.Row(y) + rect.Right, value);
    }
}

void BoardSurface::Blend(const DeviceRect& rect, Color color) {
    if (rect.Left >= rect.Right || rect.Top >= rect.Bottom) {
        return;
    }
    const Pixels pixels = Open(musicBox_);
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        BlendSpan(pixels.Row(y) + rect.Left, rect.Right - rect.Left, color);
    }
}

void BoardSurface::Hatch(const DeviceRect& rect, Color color) {
    if (rect.Left >= rect.Right || rect.Top >= rect.Bottom) {
        return;
    }
    const Pixels pixels = Open(musicBox_);
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        HatchRow(pixels.Row(y), y, rect.Left, rect.Right, hatchPeriod_, hatchWidth_,
                 color.OpaqueRgb());
    }
}

// A solid rectangle with the laid hatch over the part of it inside the hatch's area, in one pass.
void BoardSurface::FillHatched(const DeviceRect& rect, Color color, const LaidHatch& hatch) {
    const int left = std::max(rect.Left, hatch.Area.Left);
    const int top = std::max(rect.Top, hatch.Area.Top);
    const int right = std::min(rect.Right, hatch.Area.Right);
    const int bottom = std::min(rect.Bottom, hatch.Area.Bottom);
    if (left >= right || top >= bottom) {
        Fill(rect, color);
        return;
    }
    Fill({rect.Left, rect.Top, rect.Right, top}, color);
    Fill({rect.Left, bottom, rect.Right, rect.Bottom}, color);
    Fill({rect.Left, top, left, bottom}, color);
    Fill({right, top, rect.Right, bottom}, color);
    const Pixels pixels = Open(musicBox_);
    const std::uint32_t painted = color.OpaqueRgb();
    const std::uint32_t laid = hatch.Source.OpaqueRgb();
    const auto width = static_cast<std::size_t>(musicBox_.width());
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t* mask =
            hatchMask_.data() + static_cast<std::size_t>(y % hatchPeriod_) * width;
        std::uint32_t* row = pixels.Row(y);
        for (int x = left; x < right; ++x) {
            row[x] = (painted & ~mask[x]) | (laid & mask[x]);
        }
    }
}

void BoardSurface::FillBox(int x1, int y1, int x2, int y2, Color color) {
    Fill(ToDevice(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)), color);
}

void BoardSurface::OutlineBox(int x1, int y1, int x2, int y2, Color color) {
    const int left = std::min(x1, x2);
    const int right = std::max(x1, x2);
    const int top = std::min(y1, y2);
    const int bottom = std::max(y1, y2);
    Fill(ToDevice(left, top, right, top), color);
    Fill(ToDevice(left, bottom, right, bottom), color);
    Fill(ToDevice(left, top, left, bottom), color);
    Fill(ToDevice(right, top, right, bottom), color);
}

void BoardSurface::HatchedBox(int x1, int y1, int x2, int y2, Color color) {
    OutlineBox(x1, y1, x2, y2, color);
    Hatch(ToDevice(x1 + 1, y1 + 1, x2 - 1, y2 - 1), color);
}

void BoardSurface::BlendedBox(int x1, int y1, int x2, int y2, Color color) {
    Blend(ToDevice(x1, y1, x2, y2), color);
}

void BoardSurface::Paint(const DeviceRect& rect, Color color, const Tints& tints) {
    if (tints.Count == 0) {
        Fill(rect, color);
        return;
    }
    // Cut the rectangle where an overlay starts or ends; each piece gets its colour blended with
    // the overlays that cover it.
    std::array<int, 6> cuts{rect.Left, rect.Right};
    int cutCount = 2;
    for (int k = 0; k < tints.Count; ++k) {
        for (const int x : {tints.Items[k].Left, tints.Items[k].Right}) {
            if (x > rect.Left && x < rect.Right) {
                cuts[cutCount++] = x;
            }
        }
    }
    for (int i = 1; i < cutCount; ++i) { // at most six: an insertion sort
        for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) {
            std::swap(cuts[j - 1], cuts[j]);
        }
    }
    for (int c = 0; c + 1 < cutCount; ++c) {
        const int left = cuts[c];
        const int right = cuts[c + 1];
        if (left == right) {
            continue;
        }
        Color piece = color;
        for (int k = 0; k < tints.Count; ++k) {
            if (left >= tints.Items[k].Left && right <= tints.Items[k].Right) {
                piece = tolvane::Blend(tints.Items[k].Source, piece);
            }
        }
        Fill({left, rect.Top, right, rect.Bottom}, piece);
    }
}

BoardSurface::Overlays BoardSurface::PlaceOverlays(const ViewModel& view,
                                                   const BoardMarks& marks) const {
    const CellScale& columns = view.Cells().Columns;
    const int firstStep = view.FirstStep();
    const int lastStep = firstStep + view.ViewLastCol();
    Overlays o;
    o.SelectionShown =
        marks.SelStart >= 0 && marks.SelStart <= lastStep && marks.SelEnd >= firstStep;
    o.SelectionLeft = marks.SelStart < firstStep ? 0 : columns.Edge(marks.SelStart - firstStep);
    o.SelectionRight =
        marks.SelEnd > lastStep ? width_ - 1 : columns.Edge(marks.SelEnd - firstStep + 1);
    o.MarkerShown = marks.InsertPos >= firstStep && marks.InsertPos <= lastStep;
    o.MarkerLeft = columns.Edge(marks.InsertPos - firstStep);
    o.MarkerRight = columns.Edge(marks.InsertPos - firstStep + 1);
    return o;
}

// Blended overlays are applied to each colour as it is painted: the same pixels as blending the
// finished board, without a second pass over the whole image per scroll event.
BoardSurface::Tints BoardSurface::BlendedOverlays(const Overlays& overlays) const {
    Tints tints;
    if (overlays.SelectionShown) {
        const DeviceRect r = ToDevice(overlays.SelectionLeft, 0, overlays.SelectionRight, 0);
        tints.Items[static_cast<std::size_t>(tints.Count++)] = {r.Left, r.Right, SelectionColor};
    }
    if (overlays.MarkerShown) {
        const DeviceRect r = ToDevice(overlays.MarkerLeft, 0, overlays.MarkerRight - 1, 0);
        tints.Items[static_cast<std::size_t>(tints.Count++)] = {r.Left, r.Right, InsertMarkColor};
    }
    return tints;
}

// The inside of the hatched selection's box, whose hatch is laid as the board is painted.
BoardSurface::LaidHatch BoardSurface::SelectionHatch(const Overlays& overlays) const {
    if (!overlays.SelectionShown) {
        return {};
    }
    return {ToDevice(overlays.SelectionLeft + 1, 1, overlays.SelectionRight - 1, height_ - 2),
            SelectionColor};
}

// The rest of the hatched overlays, drawn over the finished board: the selection's outline and
// the whole marker. The selection's outline and inside do not meet, so the order is the one of
// drawing each box whole.
void BoardSurface::HatchOverlays(const Overlays& overlays) {
    if (overlays.SelectionShown) {
        OutlineBox(overlays.SelectionLeft, 0, overlays.SelectionRight, height_ - 1, SelectionColor);
    }
    if (overlays.MarkerShown) {
        HatchedBox(overlays.MarkerLeft, 0, overlays.MarkerRight, height_ - 1, InsertMarkColor);
    }
}

// The background of every visible row, that of a black key's row darker, the bottom edge, and a
// beat line on the left grid line of every step that starts a beat. Every device row of a kind
// looks the same, so only the first of each kind is painted and the others copy it: the beat lines
// then cost a row's worth of copying however many there are, rather than a pass down the image
// each (a whole-song view on a 4K board has hundreds). With the laid hatch, a row copies one of
// its kind and hatch phase.
void BoardSurface::PaintRows(const ViewModel& view, const std::vector<bool>& rowIsSharp,
                             const Tints& tints, const LaidHatch& hatch) {
    const CellScale& rows = view.Cells().Rows;
    RowSources sources;
    sources.Hatched.assign(2 * static_cast<std::size_t>(hatchPeriod_), -1);
    for (int i = 0; i <= view.ViewLastRow() + 1; ++i) {
        // The row after the last visible one is the bottom edge, in the plain row's colours.
        const bool last = i > view.ViewLastRow();
        const bool sharp = !last && static_cast<std::size_t>(i) < rowIsSharp.size() &&
                           rowIsSharp[static_cast<std::size_t>(i)];
        const DeviceRect r = last ? ToDevice(0, height_ - 1, width_ - 1, height_ - 1)
                                  : ToDevice(0, rows.Edge(i), width_ - 1, rows.Edge(i + 1) - 1);
        for (int y = r.Top; y < r.Bottom; ++y) {
            PaintRow(view, y, sharp, tints, hatch, sources);
        }
    }
}

void BoardSurface::PaintRow(const ViewModel& view, int y, bool sharp, const Tints& tints,
                            const LaidHatch& hatch, RowSources& sources) {
    const Pixels pixels = Open(musicBox_);
    const std::size_t bytes = sizeof(std::uint32_t) * static_cast<std::size_t>(musicBox_.width());
    const DeviceRect& area = hatch.Area;
    const bool hatched = area.Left < area.Right && y >= area.Top && y < area.Bottom;
    int& hatchedSource =
        sources.Hatched[static_cast<std::size_t>((sharp ? hatchPeriod_ : 0) + y % hatchPeriod_)];
    if (hatched && hatchedSource >= 0) {
        std::memcpy(pixels.Row(y), pixels.Row(hatchedSource), bytes);
        return;
    }
    int& plainSource = sources.Plain[sharp ? 1 : 0];
    if (plainSource >= 0) {
        std::memcpy(pixels.Row(y), pixels.Row(plainSource), bytes);
    } else {
        Paint({0, y, musicBox_.width(), y + 1}, sharp ? SharpRowColor : BoardBackColor, tints);
        PaintBeatLines(view, y, tints);
    }
    if (hatched) {
        HatchRow(pixels.Row(y), y, area.Left, area.Right, hatchPeriod_, hatchWidth_,
                 hatch.Source.OpaqueRgb());
        hatchedSource = y;
    } else if (plainSource < 0) {
        plainSource = y;
    }
}

// The beat lines along device row y. The last candidate, the column after the view, is the closing
// edge x = W - 1: a line when the step after the view starts a beat.
void BoardSurface::PaintBeatLines(const ViewModel& view, int y, const Tints& tints) {
    const CellScale& columns = view.Cells().Columns;
    for (int j = (4 - view.FirstStep() % 4) % 4; j <= view.ViewLastCol() + 1; j += 4) {
        const DeviceRect x = ToDevice(columns.Edge(j), 0, columns.Edge(j), 0);
        Paint({x.Left, y, x.Right, y + 1}, BeatLineColor, tints);
    }
}

// The notes of every track not hidden: the others in their pale shades, the edit track last, over
// them, in full colour.
void BoardSurface::DrawTracks(const Song& song, const ViewModel& view, const BoardMarks& marks,
                              const Tints& tints, const LaidHatch& hatch) {
    for (int t = 0; t < TrackCount; ++t) {
        if (t != marks.EditTrack && !marks.Hidden[static_cast<std::size_t>(t)]) {
            DrawNotes(song, t, TrackShades[static_cast<std::size_t>(t)], view, tints, hatch);
        }
    }
    if (marks.EditTrack >= 0 && marks.EditTrack < TrackCount &&
        !marks.Hidden[static_cast<std::size_t>(marks.EditTrack)]) {
        DrawNotes(song, marks.EditTrack, TrackColors[static_cast<std::size_t>(marks.EditTrack)],
                  view, tints, hatch);
    }
}

void BoardSurface::DrawBoard(const Song& song, const ViewModel& view,
                             const std::vector<bool>& rowIsSharp, const BoardMarks& marks,
                             bool useAlpha) {
    if (width_ != view.W() || height_ != view.H() || Released()) {
        Resize(view.W(), view.H(), ratio_);
    }
    cells_ = view.Cells();
    const Overlays overlays = PlaceOverlays(view, marks);
    const Tints tints = useAlpha ? BlendedOverlays(overlays) : Tints{};
    const LaidHatch hatch = useAlpha ? LaidHatch{} : SelectionHatch(overlays);
    PaintRows(view, rowIsSharp, tints, hatch);
    DrawTracks(song, view, marks, tints, hatch);
    if (!useAlpha) {
        HatchOverlays(overlays);
    }
}

void BoardSurface::DrawNotes(const Song& song, int track, Color color, const ViewModel& view,
                             const Tints& tints, const LaidHatch& hatch) {
    const auto& cells = song.NoteGrid[static_cast<std::size_t>(track)];
    const int firstStep = view.FirstStep();
    const int scanFirst = std::max(firstStep, 0);
    const int scanLast = std::min(firstStep + view.ViewLastCol(), LastGridStep);
    for (int s = scanFirst; s <= scanLast;) {
        const Cell v = cells[static_cast<std::size_t>(s)];
        if (!HoldsNote(v)) {
            ++s;
            continue;
        }
        int e = s;
        while (e < scanLast && IsContinuation(cells[static_cast<std::size_t>(e + 1)])) {
            ++e;
        }
        // The whole run lies in the row of its first visible cell and strikes with its velocity,
        // which every cell of a note carries.
        const PixelBox bar =
            cells_.NoteBar(s - firstStep, e - firstStep, RowOf(v) - view.FirstRow());
        const DeviceRect r = ToDevice(bar.X1, bar.Y1, bar.X2, bar.Y2);
        const Color fill = VelocityFill(
            color, song.VelGrid[static_cast<std::size_t>(track)][static_cast<std::size_t>(s)]);
        if (tints.Count > 0) {
            Paint(r, fill, tints);
        } else {
            FillHatched(r, fill, hatch);
        }
        s = e + 1;
    }
}

void BoardSurface::Copy(const DeviceRect& boardRect, int stripX, int stripY, bool toSwap) {
    // The strip's origin lands on the back buffer's origin; the same rectangle both ways makes a
    // put the exact inverse of a get.
    const int originX = Device(stripX);
    const int originY = Device(stripY);
    if (toSwap) {
        // The back buffer takes the size of this copy; the same size again reuses it.
        const QSize needed(std::max(boardRect.Right - originX, 0),
                           std::max(boardRect.Bottom - originY, 0));
        if (swapScreen_.size() != needed && !needed.isEmpty()) {
            swapScreen_ = QImage(needed, QImage::Format_RGB32);
            swapScreen_.setDevicePixelRatio(ratio_);
        }
    }
    const int right = std::min(boardRect.Right, originX + swapScreen_.width());
    const int bottom = std::min(boardRect.Bottom, originY + swapScreen_.height());
    if (boardRect.Left >= right || boardRect.Top >= bottom) {
        return;
    }
    const Pixels board = Open(musicBox_);
    const Pixels swap = Open(swapScreen_);
    const std::size_t bytes =
        sizeof(std::uint32_t) * static_cast<std::size_t>(right - boardRect.Left);
    for (int y = boardRect.Top; y < bottom; ++y) {
        std::uint32_t* onBoard = board.Row(y) + boardRect.Left;
        std::uint32_t* inSwap = swap.Row(y - originY) + (boardRect.Left - originX);
        if (toSwap) {
            std::memcpy(inSwap, onBoard, bytes);
        } else {
            std::memcpy(onBoard, inSwap, bytes);
        }
    }
}

void BoardSurface::GetRow(int row) {
    CopyRow(row, true);
}

void BoardSurface::PutRow(int row) {
    CopyRow(row, false);
}

// The row's pixel rows but its last: 15 of 16 at Actual Size.
void BoardSurface::CopyRow(int row, bool toSwap) {
    const int top = cells_.Rows.Edge(row);
    Copy(ToDevice(0, top, width_ - 1, cells_.Rows.Edge(row + 1) - 2), 0, top, toSwap);
}

void BoardSurface::GetBox() {
    Copy(ToDevice(0, 0, width_ - 1, height_ - 1), 0, 0, true);
}

void BoardSurface::PutBox() {
    Copy(ToDevice(0, 0, width_ - 1, height_ - 1), 0, 0, false);
}

void BoardSurface::GetColumn(int col) {
    CopyColumn(col, true);
}

void BoardSurface::PutColumn(int col) {
    CopyColumn(col, false);
}

// The column and the next one's grid line: 17 pixels wide at Actual Size.
void BoardSurface::CopyColumn(int col, bool toSwap) {
    const int left = cells_.Columns.Edge(col);
    Copy(ToDevice(left, 0, cells_.Columns.Edge(col + 1), height_ - 1), left, 0, toSwap);
}

void BoardSurface::DrawPlayCursor(int col, bool useAlpha) {
    const int left = cells_.Columns.Edge(col);
    const int next = cells_.Columns.Edge(col + 1);
    if (useAlpha) {
        BlendedBox(left, 0, next - 1, height_ - 1, PlayCursorColor);
    } else {
        HatchedBox(left, 0, next, height_ - 1, PlayCursorColor);
    }
}

} // namespace tolvane
