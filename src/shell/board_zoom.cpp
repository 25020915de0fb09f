/*
 * Ties the View menu's Zoom In, Zoom Out, Actual Size and Whole Song actions to the board
 * controller and keeps the zoom in the options store of configDir. A remembered size is applied
 * first; then each ZoomChanged writes the cell grid's column and row sixteenths back under the
 * same key, through copies of store and key held by the lambda.
 */
#include "shell/board_zoom.h"

#include "platform/options_store.h"
#include "shell/board_controller.h"
#include "shell/main_menu.h"

#include <QAction>

namespace tolvane {

void ConnectZoom(const MainMenu& menu, BoardController& board, const QString& configDir) {
    const QString key = QLatin1String(BoardZoomKey);
    OptionsStore store = OptionsStore::InFolder(configDir);
    // With the invalid QSize() as default, a missing entry leaves the board's zoom as it is.
    if (const QSize remembered = store.Size(key, QSize()); remembered.isValid()) {
        board.SetZoom({CellScale(remembered.width()), CellScale(remembered.height())});
    }
    QObject::connect(menu.mZoomIn, &QAction::triggered, &board, [&board] { board.ZoomIn(); });
    QObject::connect(menu.mZoomOut, &QAction::triggered, &board, [&board] { board.ZoomOut(); });
    QObject::connect(menu.mActualSize, &QAction::triggered, &board,
                     [&board] { board.ActualSize(); });
    QObject::connect(menu.mWholeSong, &QAction::triggered, &board, [&board] { board.WholeSong(); });
    // What cannot be written is not remembered; the zoom itself is not affected.
    QObject::connect(&board, &BoardController::ZoomChanged, &board, [&board, store, key]() mutable {
        const CellGrid& cells = board.View().Cells();
        store.SetSize(key, {cells.Columns.Sixteenths(), cells.Rows.Sixteenths()});
    });
}

} // namespace tolvane
