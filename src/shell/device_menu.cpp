#include "shell/device_menu.h"

#include "midi/midi_output.h"
#include "shell/dialogs.h"
#include "shell/form1.h"
#include "shell/input_menu.h"
#include "shell/main_menu.h"

#include <QAction>
#include <QMenu>
#include <QMetaObject>

#include <iostream>

namespace tolvane {

namespace {

// What the box about an output that did not open says below its one line: that the rest of the
// program works without it and where another can be chosen. Why it did not open is its detail.
const QString FailureAdvice = QStringLiteral("Drawing, saving and the exports work without it. "
                                             "Another output can be chosen under MIDI Device.");

void Report(Dialogs& dialogs, const std::string& text, const std::string& reason,
            const QString& advice) {
    // The box keeps its one line; why is in its detail and goes to the terminal.
    std::cerr << "tolvane-corlune: " << text;
    if (!reason.empty()) {
        std::cerr << " (" << reason << ')';
    }
    std::cerr << std::endl;
    dialogs.ShowMessage(QString::fromStdString(text), QString::fromStdString(reason), advice);
}

} // namespace

DeviceMenu::DeviceMenu(Window window)
    : output_(window.output), menu_(window.menu), dialogs_(window.dialogs),
      stopPlay_(std::move(window.stopPlay)),
      chooser_(output_, [this](const std::string& text, const std::string& reason) {
          Report(dialogs_, text, reason, FailureAdvice);
      }) {
    QList<QString> names;
    for (int item = 1; item < chooser_.ItemCount(); ++item) {
        names.append(QString::fromStdString(chooser_.Caption(item)));
    }
    menu_.FillDevices(names);
    for (int item = 0; item < menu_.Device.size(); ++item) {
        QAction* action = menu_.Device[item];
        QObject::connect(action, &QAction::triggered, action, [this, item] { DeviceClick(item); });
        if (window.outputChanged) {
            QObject::connect(action, &QAction::triggered, action, window.outputChanged);
        }
    }
    input_ = std::make_unique<InputMenu>(menu_.midi_devices, window.options.input, dialogs_,
                                         window.options.configDir);
    input_->OpenRemembered();
    QMenu* context = menu_.midi_devices;
    output_.SetLostHandler([this, context](int deviceId, const std::string& why) {
        QMetaObject::invokeMethod(
            context,
            [this, deviceId, text = QString::fromStdString(why)] { OutputLost(deviceId, text); },
            Qt::QueuedConnection);
    });
}

DeviceMenu::~DeviceMenu() {
    output_.SetLostHandler(nullptr); // no news may come for a menu that is gone
}

void DeviceMenu::DeviceClick(int item) {
    chooser_.Choose(item);
    ShowChecks();
}

void DeviceMenu::ShowChecks() {
    for (int i = 0; i < menu_.Device.size(); ++i) {
        menu_.Device[i]->setChecked(chooser_.Checked(i));
    }
}

void DeviceMenu::OutputLost(int deviceId, const QString& why) {
    if (deviceId != chooser_.DeviceId || !output_.IsOpen()) {
        return; // another output was chosen since
    }
    if (stopPlay_) {
        stopPlay_();
    }
    chooser_.Lost(deviceId);
    ShowChecks();
    Report(dialogs_, why.toStdString(), {},
           QStringLiteral("The song is as it was. Another output can be chosen under MIDI "
                          "Device."));
}

} // namespace tolvane
