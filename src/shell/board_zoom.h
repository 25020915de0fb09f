#pragma once

#include <QString>

namespace tolvane {

class BoardController;
class MainMenu;

// The key of the remembered zoom in the options file: "<step width>x<row height>", both in
// sixteenths of a pixel (256x256 is Actual Size).
inline constexpr const char* BoardZoomKey = "BoardZoom";

// Wires View > Zoom In, Zoom Out, Actual Size and Whole Song to the board, and keeps the zoom in
// the options file of `configDir` (none when it is empty): the zoom remembered from the last run
// is applied at once, and every change is written.
void ConnectZoom(const MainMenu& menu, BoardController& board, const QString& configDir);

} // namespace tolvane
