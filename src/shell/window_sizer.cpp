/*
 * Keeps the board fitted to the main window's client area. The constructor puts an event filter on
 * the client so that each Resize runs Fit, and WatchScreen, once the native window exists, also
 * runs Fit on a screen change. Fit lets the board controller fit itself to the client size. For a
 * restored window it also enforces the outer minimum and resizes the window to the board's snapped
 * inner size, then hands the focus back to the board.
 */
#include "shell/window_sizer.h"

#include "board/board_layout.h"
#include "shell/board_controller.h"

#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace tolvane {

WindowSizer::WindowSizer(QMainWindow& window, QWidget& client, BoardController& board,
                         std::function<void()> giveFocusToBoard)
    : QObject(&window), window_(window), client_(client), board_(board),
      giveFocusToBoard_(std::move(giveFocusToBoard)) {
    client_.installEventFilter(this);
}

bool WindowSizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &client_ && event->type() == QEvent::Resize) {
        Fit();
    }
    // The base filter does not consume the event, so the client still gets its own Resize.
    return QObject::eventFilter(watched, event);
}

// A move to a screen of another pixel density draws the board afresh at that density.
void WindowSizer::WatchScreen() {
    if (QWindow* handle = window_.windowHandle(); handle != nullptr && !screenWatched_) {
        // The flag stops a second call from adding a second connection, which would fit twice per
        // screen change.
        screenWatched_ = true;
        connect(handle, &QWindow::screenChanged, this, [this] { Fit(); });
    }
}

void WindowSizer::Fit() {
    if (window_.isMinimized()) {
        return;
    }
    const bool restored = !window_.isMaximized() && !window_.isFullScreen();
    if (restored) {
        // The frame around the client area (borders, caption and menu bar), and the window's own
        // border around its widget.
        const QSize frame = window_.frameGeometry().size() - client_.size();
        const QSize border = window_.frameGeometry().size() - window_.size();
        // The minimum is set on the window's widget size, so the border is taken off the outer
        // minimum and the result is clamped at 0.
        window_.setMinimumSize(std::max(0, MinimumOuterWidth - border.width()),
                               std::max(0, MinimumOuterHeight - border.height()));
        const QSize missing = QSize(MinimumOuterWidth, MinimumOuterHeight) - frame - client_.size();
        if (missing.width() > 0 || missing.height() > 0) {
            window_.resize(window_.size() + missing.expandedTo(QSize(0, 0)));
        }
    }
    board_.FitTo(client_.width(), client_.height());
    if (restored) {
        const QSize snapped(board_.View().SnapInnerWidth(), board_.View().SnapInnerHeight());
        // This resize sends the client another Resize and so another Fit; once the client equals
        // the snapped size nothing is resized, which ends that loop.
        if (snapped != client_.size()) {
            window_.resize(window_.size() + (snapped - client_.size()));
        }
    }
    giveFocusToBoard_();
}

} // namespace tolvane
