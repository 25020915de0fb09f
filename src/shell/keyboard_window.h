#pragma once

#include "midi/tracker_keys.h"

#include <QWidget>

#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;

namespace tolvane {

class PianoKeys;

// The "On-Screen Keyboard" window: a piano of every MIDI key (scrolled sideways, five octaves in
// view), the "Step entry" check box (Alt+S) and the length of each step-entry note. While it is
// the active window the computer keyboard plays it in the tracker layout (TrackerOffsetOf...), a
// key by its physical place on X11 and by its character elsewhere; Page Up and Page Down move its
// octaves, Backspace takes back the last step entry. Auto-repeated keys play nothing; when the
// window stops being active, the keys it holds come up. It reports what is played and keeps
// nothing of the song.
class KeyboardWindow : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardWindow(QWidget* owner);

    void ShowHeld(int key, bool held);
    void ShowStepEntry(bool on, int length);

    PianoKeys* Keys() const { return keys_; }

signals:
    void KeyDown(int key);
    void KeyUp(int key);
    void StepEntryClicked(bool on);
    void LengthChosen(int steps);
    void BackspacePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool KeyPressed(QKeyEvent* event);
    bool KeyReleased(QKeyEvent* event);
    void ReleaseComputerKeys();
    void ShowOctaves();

    PianoKeys* keys_;
    QScrollArea* scroll_;
    QCheckBox* stepEntry_;
    QComboBox* length_;
    QLabel* octaves_;
    TrackerOctaves tracker_;
    std::map<int, int> computerKeys_; // the MIDI key each held computer key plays, by its place
};

} // namespace tolvane
