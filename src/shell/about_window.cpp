/*
 * Builds a fixed-size, ownerless tool window whose controls sit at positions given in twips and
 * converted to pixels through Px and TwipRect; in the tests 4620 twips come to 308 pixels, 15
 * twips to a pixel. The constructor makes every child and wires both buttons once. Load fills the
 * title and version texts, and ShowAbout calls it only while the window is hidden, so an open
 * window is just raised. ShowAboutWindow creates the window lazily into a pointer the caller owns
 * and gives it a callback that builds a new SysInfo on each System Info press.
 */
#include "shell/about_window.h"

#include "platform/key_store.h"
#include "platform/launcher.h"
#include "platform/sys_info.h"
#include "shell/dialogs.h"
#include "shell/product_info.h"
#include "shell/twips.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace tolvane {

namespace {

const QString IconPath = QStringLiteral(":/icons/tolvane-corlune.svg");

// The grey of the rule above the buttons, R 128, G 128, B 128.
const QColor RuleColor(128, 128, 128);

// The window's texts are laid out for an 8-point dialog font at 96 dots per inch.
constexpr int FontPixels = 11;

// The object name is what findChild looks the label up by, and black window text is set in the
// label's own palette rather than taken from the dialog's style.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text,
                        const QRect& geometry) {
    auto* button = new QPushButton(text, parent);
    // The object name lets the button be found by findChild.
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    return button;
}

} // namespace

// A null parent makes a top-level window without an owner; with CustomizeWindowHint only the title
// and close button are asked for, so no minimize or maximize buttons appear.
AboutWindow::AboutWindow(std::function<void()> startSysInfo)
    : QDialog(nullptr,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      startSysInfo_(std::move(startSysInfo)) {
    setObjectName(QStringLiteral("frmAbout"));
    setModal(false);
    // Closing the main window ends the program even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowIcon(QIcon(IconPath));
    QFont dialogFont = font();
    dialogFont.setPixelSize(FontPixels);
    setFont(dialogFont);
    // Fixed size sets the minimum and maximum to the same value: 4620 by 2760 twips is 308 by 184
    // pixels, and the window is placed at 156, 129.
    setFixedSize(Px(4620), Px(2760));
    move(Px(2340), Px(1935));

    picIcon_ = MakeLabel(this, "picIcon", TwipRect(600, 240, 3030, 660));
    picIcon_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The icon is rendered square at the label's height, 660 twips or 44 pixels, and at the
    // screen's device pixel ratio so it stays sharp on dense screens.
    const int iconSide = picIcon_->height();
    QPixmap icon = QIcon(IconPath).pixmap(QSize(iconSide, iconSide), devicePixelRatioF());
    picIcon_->setPixmap(icon);

    lblTitle_ = MakeLabel(this, "lblTitle", TwipRect(120, 1200, 2325, 240));
    lblVersion_ = MakeLabel(this, "lblVersion", TwipRect(120, 1500, 2325, 225));
    lblDescription_ = MakeLabel(this, "lblDescription", TwipRect(120, 1845, 2445, 210));
    lblDescription_->setText(MakersNotice);

    // A one-pixel rule from x -270 to x 6240 twips, wider than the window on both sides.
    Line1_ = new QWidget(this);
    Line1_->setObjectName(QStringLiteral("Line1"));
    // Each end is converted on its own: Px(-270) is -18 and Px(6240) is 416, so the rule is 434
    // pixels wide and overhangs the 308-pixel window on both sides.
    Line1_->setGeometry(Px(-270), Px(2280), Px(6240) - Px(-270), 1);
    QPalette rulePalette = Line1_->palette();
    rulePalette.setColor(QPalette::Window, RuleColor);
    Line1_->setPalette(rulePalette);
    // A plain QWidget paints its palette's Window colour only with automatic background filling
    // on; without it the rule would not be drawn.
    Line1_->setAutoFillBackground(true);

    cmdOK_ = MakeButton(this, "cmdOK", QStringLiteral("OK"), TwipRect(960, 2400, 1260, 345));
    cmdSysInfo_ = MakeButton(this, "cmdSysInfo", QStringLiteral("&System Info..."),
                             TwipRect(2400, 2400, 1245, 345));
    // OK is the default button (Enter) and, as the dialog's rejection, the cancel button (Esc).
    cmdOK_->setDefault(true);
    cmdOK_->setAutoDefault(true);
    // Accepting hides the dialog but keeps the object, so the next ShowAbout reuses the same
    // window and controls.
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo_, &QPushButton::clicked, this, [this] {
        // With an empty callback the button does nothing.
        if (startSysInfo_) {
            startSysInfo_();
        }
    });
}

void AboutWindow::Load() {
    setWindowTitle(QStringLiteral("About ") + AppTitle);
    // The two numbers are joined with a dot; the tests expect "Version 1.20".
    lblVersion_->setText(QStringLiteral("Version %1.%2").arg(VersionMajor).arg(VersionMinor));
    lblTitle_->setText(AppTitle);
}

void AboutWindow::ShowAbout() {
    // Only a hidden window has its texts reloaded and its focus put on OK; a visible one keeps its
    // state and is only brought to the front and activated.
    if (!isVisible()) {
        Load();
        cmdOK_->setFocus();
        show();
    }
    raise();
    activateWindow();
}

void ShowAboutWindow(std::unique_ptr<AboutWindow>& about, const QString& keyStorePath,
                     Dialogs& dialogs) {
    // The window is made on the first call and kept in the caller's pointer; later calls reuse it.
    if (!about) {
        // The path is captured by value and `dialogs` by reference, so `dialogs` must outlive the
        // window; a new KeyStore and SysInfo are built at each press of System Info.
        about = std::make_unique<AboutWindow>([keyStorePath, &dialogs] {
            const SysInfo sysInfo(KeyStore(keyStorePath), Launcher::FromEnvironment(QString()),
                                  [&dialogs](const QString& text) { dialogs.ShowMessage(text); });
            sysInfo.StartSysInfo();
        });
    }
    // Runs on every call, so asking again for an open window raises it.
    about->ShowAbout();
}

} // namespace tolvane
