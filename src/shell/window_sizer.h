#pragma once

#include <QObject>

#include <functional>

class QMainWindow;
class QWidget;

namespace tolvane {

class BoardController;

// Fits the board to the main window whenever its client area changes size or the window moves to
// a screen of another pixel density. A window that is not maximized keeps its minimum size and
// snaps around the board, so that it comes to rest at the same count of columns and rows.
class WindowSizer : public QObject {
    Q_OBJECT
public:
    // `giveFocusToBoard` runs after every fit: resizing hands the focus back to the board.
    WindowSizer(QMainWindow& window, QWidget& client, BoardController& board,
                std::function<void()> giveFocusToBoard);

    // The window's Resize handling.
    void Fit();

    // Follows moves to other screens once the window has a native window (after it is shown).
    void WatchScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow& window_;
    QWidget& client_;
    BoardController& board_;
    std::function<void()> giveFocusToBoard_;
    bool screenWatched_ = false;
};

} // namespace tolvane
