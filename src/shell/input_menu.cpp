#include "shell/input_menu.h"

#include "midi/midi_input.h"
#include "platform/options_store.h"
#include "shell/dialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMetaObject>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace tolvane {

InputMenu::InputMenu(QMenu* deviceMenu, MidiInput* input, Dialogs& dialogs, QString configDir)
    : QObject(deviceMenu), menu_(new QMenu(QStringLiteral("&Input"), deviceMenu)), input_(input),
      dialogs_(dialogs), configDir_(std::move(configDir)), group_(new QActionGroup(this)) {
    deviceMenu->addSeparator();
    deviceMenu->addMenu(menu_);
    // The ports are looked for when the submenu opens, not at start-up: listing JACK's costs a
    // client of its own.
    Fill({});
    connect(menu_, &QMenu::aboutToShow, this, [this] { Fill(ListPorts()); });
}

InputMenu::~InputMenu() {
    if (input_ != nullptr) {
        input_->Close();
    }
}

void InputMenu::SetMessageReceiver(std::function<void(ShortMessage message)> receiver) {
    receiver_ = std::move(receiver);
}

void InputMenu::HandOver(ShortMessage message) {
    waiting_.fetch_sub(1);
    if (receiver_) {
        receiver_(message);
    }
}

QStringList InputMenu::ListPorts() const {
    QStringList names;
    if (input_ != nullptr) {
        for (const std::string& name : input_->PortNames()) {
            names << QString::fromStdString(name);
        }
    }
    return names;
}

void InputMenu::Fill(const QStringList& ports) {
    menu_->clear();
    for (const QString& name : QStringList{QString()} + ports) {
        // A port's name is shown as it is: an ampersand in it is no access key.
        QString caption = name.isEmpty() ? QString::fromLatin1(NoneCaption) : name;
        QAction* item = menu_->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(name);
        item->setCheckable(true);
        item->setChecked(name == chosen_);
        group_->addAction(item);
        connect(item, &QAction::triggered, this, [this, name] {
            Choose(name);
            OptionsStore::InFolder(configDir_).SetValue(QString::fromLatin1(OptionKey), chosen_);
        });
    }
}

void InputMenu::OpenRemembered() {
    const std::optional<QString> name =
        OptionsStore::InFolder(configDir_).Value(QString::fromLatin1(OptionKey));
    if (name && !name->isEmpty()) {
        Choose(*name, false);
    }
}

bool InputMenu::Choose(const QString& name, bool tellFailure) {
    chosen_.clear();
    if (input_ != nullptr) {
        input_->Close();
    }
    const bool opened = name.isEmpty() || Open(name, tellFailure);
    if (opened) {
        chosen_ = name;
    }
    for (QAction* item : menu_->actions()) {
        item->setChecked(item->data().toString() == chosen_);
    }
    return opened;
}

bool InputMenu::Open(const QString& name, bool tellFailure) {
    if (input_ == nullptr) {
        return false;
    }
    const std::vector<std::string> ports = input_->PortNames();
    const auto at = std::find(ports.begin(), ports.end(), name.toStdString());
    // The receiver runs on the input's thread until Close() returns, which the destructor calls:
    // the menu is there for every message, and one not yet handed over when the menu goes is
    // dropped with it.
    if (input_->Open(static_cast<int>(at - ports.begin()), [this](ShortMessage message) {
            // A port that floods the window faster than it takes messages loses the excess.
            if (waiting_.fetch_add(1) >= MaxWaiting) {
                waiting_.fetch_sub(1);
                return;
            }
            QMetaObject::invokeMethod(
                this, [this, message] { HandOver(message); }, Qt::QueuedConnection);
        })) {
        return true;
    }
    if (tellFailure) {
        const QString reason = QString::fromStdString(input_->LastError());
        std::cerr << "tolvane-corlune: Couldn't open the MIDI input " << name.toStdString() << " ("
                  << reason.toStdString() << ')' << std::endl;
        dialogs_.ShowMessage(QStringLiteral("Couldn't open the MIDI input %1").arg(name), reason,
                             QStringLiteral("Another input can be chosen under MIDI Device > "
                                            "Input."));
    }
    return false;
}

} // namespace tolvane
