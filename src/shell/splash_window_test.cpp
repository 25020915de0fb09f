/*
 * Checks the splash's fixed layout and its dismissal by key and click, then the start-up helper.
 * The helper's self-deleting splash is watched through a QPointer that turns null once Qt deletes
 * it, and WaitUntil runs the event loop so the timer and the deferred deletion can happen.
 */
#include "shell/splash_window.h"

#include "shell/product_info.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(SplashWindow, IsABorderlessPictureWithTheNotice) {
    SplashWindow splash;
    // 358×90 is Px(5370)×Px(1350), 15 twips to a pixel; the label rectangles below follow the same
    // rule, e.g. 2760 twips is 184.
    EXPECT_EQ(splash.size(), QSize(358, 90));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(splash.windowType(), Qt::SplashScreen);
    EXPECT_FALSE(splash.testAttribute(Qt::WA_QuitOnClose));

    auto* logo = splash.findChild<QLabel*>("imgLogo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->geometry(), QRect(0, 0, 361, 89));
    EXPECT_FALSE(logo->pixmap().isNull());
    EXPECT_TRUE(QSvgRenderer(QStringLiteral(":/icons/splash.svg")).isValid());

    auto* notice = splash.findChild<QLabel*>("Label1");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->geometry(), QRect(184, 72, 153, 17));
    EXPECT_EQ(notice->text(), MakersNotice);
}

TEST(SplashWindow, ShowsCentredOnItsScreen) {
    SplashWindow splash;
    splash.ShowCentred();
    EXPECT_TRUE(splash.isVisible());
    // Two pixels of summed x and y offset leave room for halving odd sizes.
    EXPECT_LE((splash.geometry().center() - splash.screen()->availableGeometry().center())
                  .manhattanLength(),
              2);
}

TEST(SplashWindow, AKeyPressClosesItOnce) {
    SplashWindow splash;
    QSignalSpy dismissed(&splash, &SplashWindow::dismissed);
    splash.ShowCentred();

    QTest::keyClick(&splash, Qt::Key_A);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(dismissed.count(), 1);

    // The window is closed already, so this call must not emit.
    splash.Dismiss();
    EXPECT_EQ(dismissed.count(), 1);
}

TEST(SplashWindow, AClickOnThePictureClosesIt) {
    SplashWindow splash;
    QSignalSpy dismissed(&splash, &SplashWindow::dismissed);
    splash.ShowCentred();

    // The press lands on the logo label and reaches the window's handler only because the label
    // passes it on.
    QTest::mouseClick(splash.findChild<QLabel*>("imgLogo"), Qt::LeftButton);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(dismissed.count(), 1);
}

// Runs the event loop until `done` or a generous bound.
template <typename Done> void WaitUntil(Done done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QTest::qWait(10);
    }
}

TEST(SplashAtStartUp, GivesWayToTheMainWindowByItself) {
    int mainShown = 0;
    const QPointer<SplashWindow> splash =
        ShowSplashBriefly([&mainShown] { ++mainShown; }, std::chrono::milliseconds(20));
    ASSERT_FALSE(splash.isNull());
    EXPECT_TRUE(splash->isVisible());
    // showMain runs only through dismissed(), so it cannot have run before the timer fires or a
    // press arrives.
    EXPECT_EQ(mainShown, 0);

    WaitUntil([&] { return splash.isNull(); });
    EXPECT_TRUE(splash.isNull());
    EXPECT_EQ(mainShown, 1);
}

TEST(SplashAtStartUp, AKeyPressSkipsItAndTheMainWindowShowsOnce) {
    int mainShown = 0;
    const QPointer<SplashWindow> splash =
        ShowSplashBriefly([&mainShown] { ++mainShown; }, std::chrono::milliseconds(50));
    QTest::keyClick(splash.data(), Qt::Key_Space);
    // The press dismisses at once, without the event loop, so the callback has already run.
    EXPECT_EQ(mainShown, 1);

    WaitUntil([&] { return splash.isNull(); });
    EXPECT_TRUE(splash.isNull());
    QTest::qWait(100); // past the splash's own time: its timer went with it
    EXPECT_EQ(mainShown, 1);
}

} // namespace
} // namespace tolvane
