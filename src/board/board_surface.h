#pragma once

#include "board/board_colors.h"
#include "board/board_marks.h"
#include "editing/cell_geometry.h"
#include "song/song.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

namespace tolvane {

struct ViewModel;

// The board's persistent image `MusicBox` and its back buffer `SwapScreen`, and everything drawn
// on them. Coordinates are board pixels (device-independent, origin top left, corners included);
// the images hold device pixels at the device pixel ratio, each board pixel covering a whole
// number of them, so that lines stay sharp. At ratio 1 a board pixel is one image pixel. All
// drawing and copying is clipped to the board.
//
// Hatched overlays use a diagonal-cross pattern anchored at the board's origin: at ratio 1 an image
// pixel (x, y) inside the box is a hatch pixel when x - y or x + y + 1 is a multiple of 8; at
// other ratios the period is 8 board pixels and the lines are about one board pixel wide.
class BoardSurface {
public:
    // The start-up board: 40 columns and 25 rows.
    BoardSurface();

    // Sizes the board's image to `width` x `height` board pixels (W x H of the view); its content
    // is undefined until the next DrawBoard. Allocates only when the size or the ratio changes, and
    // then lets the back buffer go.
    void Resize(int width, int height, double devicePixelRatio = 1.0);

    // Lets the board's image and the back buffer go while the board rests on the screen, which
    // keeps its own copy of what was shown; the next DrawBoard makes them again at the same size.
    // Until then every copy and drawing but DrawBoard changes nothing.
    void Release();
    bool Released() const { return musicBox_.isNull(); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    double DevicePixelRatio() const { return ratio_; }

    const QImage& MusicBox() const { return musicBox_; }
    // The back buffer holds only what the last Get copied: a row strip, a column strip or the
    // whole board, with the strip's origin at its top left. It is made by the first Get after a
    // Resize and sized to that copy (a full board image at 4K is about 30 MB, a strip well under
    // 1 MB); null before.
    const QImage& SwapScreen() const { return swapScreen_; }

    // Repaints the whole board from the song, the view and the marks: background, the rows of the
    // black keys (`rowIsSharp` per visible row; missing entries count as not sharp), the beat
    // lines, the note runs of every track not hidden (the edit track last, in full colour, the
    // others in their pale shades), the selection and the insertion marker, hatched or, with
    // `useAlpha`, blended. Resizes the images first when they do not match the view.
    void DrawBoard(const Song& song, const ViewModel& view, const std::vector<bool>& rowIsSharp,
                   const BoardMarks& marks, bool useAlpha);

    // Pixel copies with the back buffer, for the cells of the view last drawn. A row strip is the
    // row's pixel rows but its last across the board (16 row .. 16 row + 14 at Actual Size); a
    // column strip is the column and the next one's grid line over the board's height
    // (x = 16 col .. 16 col + 16); both go to the back buffer's top left. The box is the whole
    // board. A Put restores what the matching Get took; before any Get since the last Resize it
    // changes nothing.
    void GetRow(int row);
    void PutRow(int row);
    void GetBox();
    void PutBox();
    void GetColumn(int col);
    void PutColumn(int col);

    // The play cursor over visible column `col` (which may lie outside the view): a green blend
    // over the column's width (16 pixels at Actual Size) and the board's height, or a green
    // hatched box from its grid line to the next one (x = 16 col to 16 col + 16).
    void DrawPlayCursor(int col, bool useAlpha);

    // A solid box, and a one-pixel outline whose inside keeps the image, from (x1, y1) to (x2, y2).
    void FillBox(int x1, int y1, int x2, int y2, Color color);
    void OutlineBox(int x1, int y1, int x2, int y2, Color color);

private:
    struct DeviceRect {
        int Left = 0; // half-open: Left <= x < Right, Top <= y < Bottom
        int Top = 0;
        int Right = 0;
        int Bottom = 0;
    };

    // A constant-alpha overlay over device columns Left <= x < Right, the board's full height.
    struct Tint {
        int Left = 0;
        int Right = 0;
        Color Source;
    };
    // The overlays of one DrawBoard, applied in order.
    struct Tints {
        std::array<Tint, 2> Items{};
        int Count = 0;
    };

    // The selection and the insertion marker over the view, in board pixels from the left grid
    // line of their first column: the selection to the grid line after its last column, the
    // insertion marker over its column.
    struct Overlays {
        bool SelectionShown = false;
        int SelectionLeft = 0;
        int SelectionRight = 0;
        bool MarkerShown = false;
        int MarkerLeft = 0;
        int MarkerRight = 0; // the next column's grid line
    };

    // The selection's hatch as the board is painted: each span gets it once painted, while its
    // pixels are still in the cache, instead of a second pass down the whole image. An empty area
    // lays none.
    struct LaidHatch {
        DeviceRect Area;
        Color Source;
    };
    // The device rows already painted, by kind (plain or black key): plain, and with the laid
    // hatch by kind and hatch phase (y mod the period). -1 while none.
    struct RowSources {
        std::array<int, 2> Plain{-1, -1};
        std::vector<int> Hatched;
    };

    int Device(int boardPixel) const;
    DeviceRect ToDevice(int x1, int y1, int x2, int y2) const;
    void Fill(const DeviceRect& rect, Color color);
    void Blend(const DeviceRect& rect, Color color);
    void Hatch(const DeviceRect& rect, Color color);
    void FillHatched(const DeviceRect& rect, Color color, const LaidHatch& hatch);
    void HatchedBox(int x1, int y1, int x2, int y2, Color color);
    void BlendedBox(int x1, int y1, int x2, int y2, Color color);
    void Paint(const DeviceRect& rect, Color color, const Tints& tints);
    Overlays PlaceOverlays(const ViewModel& view, const BoardMarks& marks) const;
    Tints BlendedOverlays(const Overlays& overlays) const;
    LaidHatch SelectionHatch(const Overlays& overlays) const;
    void HatchOverlays(const Overlays& overlays);
    void PaintRows(const ViewModel& view, const std::vector<bool>& rowIsSharp, const Tints& tints,
                   const LaidHatch& hatch);
    void PaintRow(const ViewModel& view, int y, bool sharp, const Tints& tints,
                  const LaidHatch& hatch, RowSources& sources);
    void PaintBeatLines(const ViewModel& view, int y, const Tints& tints);
    void DrawTracks(const Song& song, const ViewModel& view, const BoardMarks& marks,
                    const Tints& tints, const LaidHatch& hatch);
    void DrawNotes(const Song& song, int track, Color color, const ViewModel& view,
                   const Tints& tints, const LaidHatch& hatch);
    void Copy(const DeviceRect& boardRect, int stripX, int stripY, bool toSwap);
    void CopyRow(int row, bool toSwap);
    void CopyColumn(int col, bool toSwap);

    CellGrid cells_; // the zoom of the view last drawn
    int width_ = 0;
    int height_ = 0;
    double ratio_ = 1.0;
    int hatchPeriod_ = 8; // device pixels
    int hatchWidth_ = 1;  // device pixels
    // Each hatch phase's row across the image's width: all ones on the hatch's pixels, else 0.
    std::vector<std::uint32_t> hatchMask_;
    QImage musicBox_;
    QImage swapScreen_;
};

} // namespace tolvane
