#include "shell/input_menu.h"

#include "midi/midi_input.h"
#include "platform/options_store.h"
#include "shell/dialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMetaObject>

#include <iostream>
#include <string>
#include <vector>

namespace tolvane {

InputMenu::InputMenu(QMenu* deviceMenu, MidiInput* input, Dialogs& dialogs, QString configDir)
    : QObject(deviceMenu), menu_(new QMenu(QStringLiteral("&Input"), deviceMenu)), input_(input),
      dialogs_(dialogs), configDir_(std::move(configDir)), group_(new QActionGroup(this)) {
    deviceMenu->addSeparator();
    deviceMenu->addMenu(menu_);
    Fill();
    connect(menu_, &QMenu::aboutToShow, this, [this] { Fill(); });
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
    if (receiver_) {
        receiver_(message);
    }
}

void InputMenu::Fill() {
    menu_->clear();
    QStringList names{QString()};
    if (input_ != nullptr) {
        for (const std::string& name : input_->PortNames()) {
            names << QString::fromStdString(name);
        }
    }
    for (const QString& name : names) {
        // A port's name is shown as it is: an ampersand in it is no access key.
        QString caption = name.isEmpty() ? QString::fromLatin1(NoneCaption) : name;
        QAction* item = menu_->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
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
    bool opened = name.isEmpty();
    if (input_ != nullptr) {
        input_->Close();
        const std::vector<std::string> ports = input_->PortNames();
        int index = 0;
        while (index < static_cast<int>(ports.size()) && ports[index] != name.toStdString()) {
            ++index;
        }
        // The receiver runs on the input's thread until Close() returns, which the destructor
        // calls: the menu is there for every message, and one not yet handed over when the menu
        // goes is dropped with it.
        opened = name.isEmpty() || input_->Open(index, [this](ShortMessage message) {
            QMetaObject::invokeMethod(
                this, [this, message] { HandOver(message); }, Qt::QueuedConnection);
        });
        if (opened) {
            chosen_ = name;
        } else if (tellFailure) {
            const QString reason = QString::fromStdString(input_->LastError());
            std::cerr << "tolvane-corlune: Couldn't open midi in " << name.toStdString() << " ("
                      << reason.toStdString() << ')' << std::endl;
            dialogs_.ShowMessage(QStringLiteral("Couldn't open the MIDI input %1").arg(name),
                                 reason,
                                 QStringLiteral("Another input can be chosen under "
                                                "MIDI Device > Input."));
        }
    }
    Fill();
    return opened;
}

} // namespace tolvane
