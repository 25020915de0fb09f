#pragma once

#include <QWidget>

#include <bitset>
#include <optional>

namespace tolvane {

// The keys of the On-Screen Keyboard: every MIDI key 0..127 as a piano key, each white key
// named as the board's rows are ("5C" is key 60). A press of the left button on a key reports it
// down, the release reports it up. It draws the keys it is told are held.
class PianoKeys : public QWidget {
    Q_OBJECT
public:
    static constexpr int WhiteWidth = 24;
    static constexpr int WhiteHeight = 110;
    static constexpr int BlackWidth = 14;
    static constexpr int BlackHeight = 66;

    explicit PianoKeys(QWidget* parent);

    void ShowHeld(int key, bool held);

    // The key's outline, and the key under a point of the widget.
    static QRect KeyRect(int key);
    static std::optional<int> KeyAt(QPoint point);
    // The key's name, as its row on the board is labelled.
    static QString NameOf(int key);

    QSize sizeHint() const override;

signals:
    void Pressed(int key);
    void Released(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::bitset<128> held_;
    std::optional<int> pressed_; // the key the mouse holds
};

} // namespace tolvane
