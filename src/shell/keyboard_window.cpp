/*
 * Builds the On-Screen Keyboard window around a PianoKeys widget in a scroll area. It turns
 * presses on the piano and on the computer keyboard into KeyDown and KeyUp signals. Computer keys
 * arrive two ways: through an event filter on the piano, which keeps the focus, and through the
 * window's own key handlers; both run KeyPressed and KeyReleased. These map a key's place through
 * the tracker layout and the current octaves (tracker_) to a MIDI key and remember it in
 * computerKeys_. The release therefore sends the key that was pressed, even after Page Up or Page
 * Down. The step-entry controls only report clicks, and the controller sets them back through
 * ShowStepEntry.
 */
#include "shell/keyboard_window.h"

#include "editing/step_entry.h"
#include "shell/piano_keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <optional>

namespace tolvane {

namespace {

constexpr int OctavesInView = 5;

// Where a key is: its X11 key code where the platform gives one, else its key code (the upper-case
// character for letters and digits). The two are kept apart by the sign.
int PlaceOf(const QKeyEvent& event) {
    // The platform is checked once per process. A key event with no scan code falls back to its
    // key code even on X11.
    static const bool x11 = QGuiApplication::platformName() == QStringLiteral("xcb");
    if (x11 && event.nativeScanCode() != 0) {
        // Scan code n is stored as -n, so it can never equal a Qt key code, which is positive.
        return -static_cast<int>(event.nativeScanCode());
    }
    return event.key();
}

std::optional<int> TrackerOffsetOfPlace(int place) {
    return place < 0 ? TrackerOffsetOfX11KeyCode(-place) : TrackerOffsetOfCharacter(place);
}

} // namespace

KeyboardWindow::KeyboardWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("OnScreenKeyboard"));
    setWindowTitle(QStringLiteral("On-Screen Keyboard"));
    keys_ = new PianoKeys(this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(keys_);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Five octaves of 7 white keys each, plus the frame on both sides. The piano is wider, so the
    // bar scrolls to the rest.
    scroll_->setFixedWidth(OctavesInView * 7 * PianoKeys::WhiteWidth + 2 * scroll_->frameWidth());
    // One white key's height plus 1, the horizontal bar and the frame. The piano therefore never
    // scrolls vertically.
    scroll_->setFixedHeight(PianoKeys::WhiteHeight + 1 +
                            scroll_->horizontalScrollBar()->sizeHint().height() +
                            2 * scroll_->frameWidth());
    // The piano holds the focus, and the filter takes key events there before PianoKeys sees them.
    keys_->installEventFilter(this);

    stepEntry_ = new QCheckBox(QStringLiteral("&Step entry"), this);
    stepEntry_->setObjectName(QStringLiteral("StepEntry"));
    // No control takes the focus, so typing keeps playing the piano. Alt+S still reaches the box
    // as a Shortcut event, which the filter catches.
    stepEntry_->setFocusPolicy(Qt::NoFocus);
    stepEntry_->installEventFilter(this);
    stepEntry_->setToolTip(QStringLiteral("Each key played writes a note at the insertion "
                                          "position of the edit track and moves it on"));
    length_ = new QComboBox(this);
    length_->setObjectName(QStringLiteral("StepLength"));
    length_->setFocusPolicy(Qt::NoFocus);
    // Each item carries its number of steps as data. LengthChosen sends that number, and
    // ShowStepEntry looks it up.
    for (const int steps : StepEntry::Lengths) {
        length_->addItem(
            steps == 1 ? QStringLiteral("1 step") : QStringLiteral("%1 steps").arg(steps), steps);
    }
    length_->setToolTip(QStringLiteral("The length of each note step entry writes"));
    auto* lengthLabel = new QLabel(QStringLiteral("&Length:"), this);
    lengthLabel->setBuddy(length_);
    octaves_ = new QLabel(this);
    octaves_->setObjectName(QStringLiteral("Octaves"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(stepEntry_);
    controls->addWidget(lengthLabel);
    controls->addWidget(length_);
    controls->addStretch();
    controls->addWidget(octaves_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll_);
    layout->addLayout(controls);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(stepEntry_, &QCheckBox::clicked, this, &KeyboardWindow::StepEntryClicked);
    connect(length_, &QComboBox::activated, this,
            [this](int index) { emit LengthChosen(length_->itemData(index).toInt()); });
    connect(keys_, &PianoKeys::Pressed, this, &KeyboardWindow::KeyDown);
    connect(keys_, &PianoKeys::Released, this, &KeyboardWindow::KeyUp);
    ShowOctaves();
    // Starts the view two octaves (24 keys) below the tracker's default base, so the keys the
    // letter rows play are in view.
    scroll_->horizontalScrollBar()->setValue(
        PianoKeys::KeyRect(TrackerOctaves::DefaultBase - 24).x());
    keys_->setFocus();
}

void KeyboardWindow::ShowHeld(int key, bool held) {
    keys_->ShowHeld(key, held);
}

void KeyboardWindow::ShowStepEntry(bool on, int length) {
    stepEntry_->setChecked(on);
    // findData gives -1 for a length not in the list, which leaves the list showing nothing.
    length_->setCurrentIndex(length_->findData(length));
}

void KeyboardWindow::ShowOctaves() {
    octaves_->setText(
        QStringLiteral("Z = %1 (Page Up/Down)").arg(PianoKeys::NameOf(tracker_.Base())));
}

bool KeyboardWindow::eventFilter(QObject* watched, QEvent* event) {
    // Alt+S turns step entry on at once, not after a button's animated click: the key played
    // next is already entered.
    if (watched == stepEntry_ && event->type() == QEvent::Shortcut) {
        // click() toggles the box and emits clicked at once, so StepEntryClicked reaches the
        // controller before the next key event.
        stepEntry_->click();
        return true;
    }
    if (watched == keys_ && event->type() == QEvent::KeyPress) {
        // The answer of KeyPressed decides whether PianoKeys still gets the event.
        return KeyPressed(static_cast<QKeyEvent*>(event));
    }
    if (watched == keys_ && event->type() == QEvent::KeyRelease) {
        return KeyReleased(static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

void KeyboardWindow::keyPressEvent(QKeyEvent* event) {
    // Keys that are not this window's go on to QWidget.
    if (!KeyPressed(event)) {
        QWidget::keyPressEvent(event);
    }
}

void KeyboardWindow::keyReleaseEvent(QKeyEvent* event) {
    if (!KeyReleased(event)) {
        QWidget::keyReleaseEvent(event);
    }
}

// Returns whether the key was this window's.
bool KeyboardWindow::KeyPressed(QKeyEvent* event) {
    // Keys with Ctrl, Alt or Meta pass through, so Alt+S and the main window's Ctrl shortcuts
    // still work. Shift does not stop a note.
    if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
        return false;
    }
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->key() == Qt::Key_PageUp ? tracker_.Up() : tracker_.Down();
        ShowOctaves();
        return true;
    }
    if (event->key() == Qt::Key_Backspace) {
        // A held Backspace takes back one step, not one per repeat.
        if (!event->isAutoRepeat()) {
            emit BackspacePressed();
        }
        return true;
    }
    const int place = PlaceOf(*event);
    const std::optional<int> offset = TrackerOffsetOfPlace(place);
    // Not a key of the tracker layout, so it is left to others.
    if (!offset) {
        return false;
    }
    const std::optional<int> key = tracker_.KeyOf(*offset);
    // These are taken without a note: an auto-repeat, a layout key whose MIDI key is out of range
    // at the current octaves (KeyOf is empty), or a place already down.
    if (event->isAutoRepeat() || !key || computerKeys_.count(place) > 0) {
        return true;
    }
    // The MIDI key is fixed at press time, so the release sends the same key after Page Up or Page
    // Down.
    computerKeys_[place] = *key;
    emit KeyDown(*key);
    return true;
}

bool KeyboardWindow::KeyReleased(QKeyEvent* event) {
    const auto held = computerKeys_.find(PlaceOf(*event));
    if (held == computerKeys_.end()) {
        // A layout key not held here is still swallowed, for example when its press was a repeat
        // or out of range. Any other key goes on.
        return TrackerOffsetOfPlace(PlaceOf(*event)).has_value();
    }
    // Auto-repeat also sends releases, and only the real release ends the note.
    if (event->isAutoRepeat()) {
        return true;
    }
    const int key = held->second;
    computerKeys_.erase(held);
    emit KeyUp(key);
    return true;
}

void KeyboardWindow::ReleaseComputerKeys() {
    // The map is emptied before any KeyUp goes out, so nothing a listener does can meet the old
    // entries.
    const std::map<int, int> held = std::exchange(computerKeys_, {});
    for (const auto& [place, key] : held) {
        emit KeyUp(key);
    }
}

bool KeyboardWindow::event(QEvent* event) {
    // Losing activation brings up every held computer key, since their releases will go to another
    // window.
    if (event->type() == QEvent::WindowDeactivate) {
        ReleaseComputerKeys();
    }
    return QWidget::event(event);
}

} // namespace tolvane
