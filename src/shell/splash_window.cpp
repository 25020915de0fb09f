/*
 * A frameless start-up window: the constructor sizes it in twips, fills a label with the SVG
 * artwork rendered at the screen's pixel ratio and lays the maker's notice over it. ShowCentred
 * places the window and gives it focus. A key press, a mouse press or the timer set by
 * ShowSplashBriefly calls Dismiss, which closes the window and emits dismissed() once, guarded by
 * dismissed_. ShowSplashBriefly ties that signal to the caller's callback and lets the window
 * delete itself on close.
 */
#include "shell/splash_window.h"

#include "shell/product_info.h"
#include "shell/twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>

#include <utility>

namespace tolvane {

namespace {

const QString ArtworkPath = QStringLiteral(":/icons/splash.svg");

// The artwork's background, shown in the strip the picture leaves uncovered.
const QColor BackColor(0x1b, 0x22, 0x30);
const QColor NoticeColor(0xd8, 0xdd, 0xe6);

constexpr int NoticePixels = 11;

// The artwork drawn to `size`, stretched, sharp at `pixelRatio` device pixels per pixel.
QPixmap RenderArtwork(const QSize& size, qreal pixelRatio) {
    // The pixmap is sized in device pixels, e.g. 361×89 at ratio 2 is 722×178; the ratio set at
    // the end makes Qt draw it back at 361×89.
    QPixmap picture(size * pixelRatio);
    picture.fill(BackColor);
    QSvgRenderer renderer(ArtworkPath);
    QPainter painter(&picture);
    renderer.render(&painter);
    painter.end();
    picture.setDevicePixelRatio(pixelRatio);
    return picture;
}

} // namespace

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(AppTitle);
    setFixedSize(Px(5370), Px(1350));
    setFocusPolicy(Qt::StrongFocus);
    // The splash closes before the main window shows; that must not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, BackColor);
    setPalette(palette);
    setAutoFillBackground(true);

    imgLogo_ = new QLabel(this);
    imgLogo_->setObjectName(QStringLiteral("imgLogo"));
    // 5415 twips is 361 pixels in the tests, three past the window's right edge, and 1335 is 89,
    // one short of its bottom.
    imgLogo_->setGeometry(TwipRect(0, 0, 5415, 1335));
    imgLogo_->setScaledContents(true);
    imgLogo_->setPixmap(RenderArtwork(imgLogo_->size(), devicePixelRatioF()));

    Label1_ = new QLabel(MakersNotice, this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setGeometry(TwipRect(2760, 1080, 2295, 255));
    Label1_->setAttribute(Qt::WA_TranslucentBackground);
    QFont noticeFont = Label1_->font();
    noticeFont.setPixelSize(NoticePixels);
    Label1_->setFont(noticeFont);
    QPalette noticePalette = Label1_->palette();
    noticePalette.setColor(QPalette::WindowText, NoticeColor);
    Label1_->setPalette(noticePalette);
}

void SplashWindow::ShowCentred() {
    const QScreen* screen =
        this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
    setFocus();
}

void SplashWindow::Dismiss() {
    if (dismissed_) {
        return;
    }
    // Set before close() so that a timer firing later, or a second press, returns early instead of
    // emitting again.
    dismissed_ = true;
    close();
    // close() only schedules the deletion, so the signal still reaches the callback connected in
    // ShowSplashBriefly.
    emit dismissed();
}

void SplashWindow::keyPressEvent(QKeyEvent* event) {
    event->accept();
    Dismiss();
}

void SplashWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    Dismiss();
}

SplashWindow* ShowSplashBriefly(std::function<void()> showMain,
                                std::chrono::milliseconds duration) {
    auto* splash = new SplashWindow;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(splash, &SplashWindow::dismissed, splash, [showMain = std::move(showMain)] {
        if (showMain) {
            showMain();
        }
    });
    // With the splash as context, the timer is dropped if the splash was already deleted, so
    // Dismiss never runs on a freed object.
    QTimer::singleShot(duration, splash, &SplashWindow::Dismiss);
    splash->ShowCentred();
    return splash;
}

} // namespace tolvane
