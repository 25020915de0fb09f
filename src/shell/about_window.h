#pragma once

#include <QDialog>

#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace tolvane {

class Dialogs;

// The About window: the program's title, version and maker, and a button that starts the system
// information program. It has no owner and is modeless, so the main window stays usable; keep one
// object and show it with ShowAbout() each time it is asked for.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // `startSysInfo` runs when System Info is pressed.
    explicit AboutWindow(std::function<void()> startSysInfo);

    // Shows the window with its texts freshly set; when it is already open, brings it forward
    // instead.
    void ShowAbout();

private:
    void Load();

    std::function<void()> startSysInfo_;
    QLabel* picIcon_;
    QLabel* lblTitle_;
    QLabel* lblVersion_;
    QLabel* lblDescription_;
    QWidget* Line1_;
    QPushButton* cmdOK_;
    QPushButton* cmdSysInfo_;
};

// Help > About: makes `about` when it is first asked for, its System Info button starting the
// system information program with the keys kept at `keyStorePath` (or telling through `dialogs`
// that there is none), and shows it.
void ShowAboutWindow(std::unique_ptr<AboutWindow>& about, const QString& keyStorePath,
                     Dialogs& dialogs);

} // namespace tolvane
