#include "shell/device_menu.h"

#include "shell/dialogs.h"
#include "shell/main_menu.h"

#include <QAction>

#include <iostream>

namespace tolvane {

namespace {

// What the box about an output that did not open says below its one line: that the rest of the
// program works without it and where another can be chosen. Why it did not open is its detail.
const QString FailureAdvice = QStringLiteral("Drawing, saving and the exports work without it. "
                                             "Another output can be chosen under MIDI Device.");

} // namespace

DeviceMenu::DeviceMenu(MidiOutput& output, MainMenu& menu, Dialogs& dialogs)
    : menu_(menu), chooser_(output, [&dialogs](const std::string& text, const std::string& reason) {
          // The box keeps its one line; why the device did not open is in its detail and goes to
          // the terminal.
          std::cerr << "tolvane-corlune: " << text;
          if (!reason.empty()) {
              std::cerr << " (" << reason << ')';
          }
          std::cerr << std::endl;
          dialogs.ShowMessage(QString::fromStdString(text), QString::fromStdString(reason),
                              FailureAdvice);
      }) {
    QList<QString> names;
    for (int item = 1; item < chooser_.ItemCount(); ++item) {
        names.append(QString::fromStdString(chooser_.Caption(item)));
    }
    menu_.FillDevices(names);
    for (int item = 0; item < menu_.Device.size(); ++item) {
        QObject::connect(menu_.Device[item], &QAction::triggered, menu_.Device[item],
                         [this, item] { DeviceClick(item); });
    }
}

void DeviceMenu::DeviceClick(int item) {
    chooser_.Choose(item);
    for (int i = 0; i < menu_.Device.size(); ++i) {
        menu_.Device[i]->setChecked(chooser_.Checked(i));
    }
}

} // namespace tolvane
