#pragma once

#include "midi/short_message.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QActionGroup;
class QMenu;

namespace tolvane {

class Dialogs;
class MidiInput;

// The MIDI Device menu's "Input" submenu: "None", then the input ports, listed afresh each time
// the submenu opens (only then: listing JACK's ports costs a JACK client). The choice is remembered
// by the port's name (OptionKey in the options file); at start-up a remembered port that is no
// longer there leaves "None" chosen without a word. A port that does not open is reported in a box
// and leaves "None".
//
// Every message the chosen port receives is handed, on the window's thread and in the order
// received, to the receiver set with SetMessageReceiver; at most MaxWaiting wait at a time.
class InputMenu : public QObject {
    Q_OBJECT
public:
    static constexpr const char* OptionKey = "midi.input";
    static constexpr const char* NoneCaption = "None";
    // At most this many messages wait for the window's thread; more are dropped until it has
    // taken some (a keyboard sends a few hundred a second at most).
    static constexpr int MaxWaiting = 4096;

    // `input` may be null: the submenu then offers "None" only.
    InputMenu(QMenu* deviceMenu, MidiInput* input, Dialogs& dialogs, QString configDir);
    ~InputMenu() override;

    // Where the chosen input's messages go, on the window's thread; none: they are dropped.
    void SetMessageReceiver(std::function<void(ShortMessage message)> receiver);

    QMenu* Menu() const { return menu_; }
    // The port chosen, as the submenu names it; empty for "None".
    QString Chosen() const { return chosen_; }

    // Opens the remembered port, if it is there.
    void OpenRemembered();
    // The choice of a port by its name (empty: "None"); false when it did not open.
    bool Choose(const QString& name, bool tellFailure = true);

private:
    QStringList ListPorts() const;
    void Fill(const QStringList& ports);
    void HandOver(ShortMessage message);
    bool Open(const QString& name, bool tellFailure);

    QMenu* menu_;
    MidiInput* input_;
    Dialogs& dialogs_;
    QString configDir_;
    QActionGroup* group_;
    QString chosen_;
    std::function<void(ShortMessage)> receiver_;
    std::atomic<int> waiting_{0};
};

} // namespace tolvane
