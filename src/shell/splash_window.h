#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;

namespace tolvane {

// The borderless start-up picture with the maker's notice. Any key press or a click on it closes
// it; it then emits dismissed(), once, so that the main window can show.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);

    // Shows the window centred on its screen, with the keyboard focus.
    void ShowCentred();

    // Closes the window and emits dismissed(); later calls do nothing.
    void Dismiss();

signals:
    void dismissed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* imgLogo_;
    QLabel* Label1_;
    bool dismissed_ = false;
};

// Start-up: shows a splash that closes by itself after `duration`, or sooner on a key press or a
// click, and then calls `showMain` exactly once. Nobody has to press anything to get past it. The
// splash deletes itself once closed; the returned pointer is valid until dismissed() is emitted.
SplashWindow*
ShowSplashBriefly(std::function<void()> showMain,
                  std::chrono::milliseconds duration = std::chrono::milliseconds(1500));

} // namespace tolvane
