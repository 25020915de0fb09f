// Typing the tempo: Tools > Set Tempo... (Ctrl+T) and a double-click on the tempo number open a
// box with a number field; Enter applies, Escape cancels, and the change is one step of the
// history, also during play.

#include "shell/tempo_dialog.h"
#include "test_support/note_fixtures.h"
#include "test_support/window_driver.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include <functional>

namespace tolvane {
namespace {

// Each test gets a WindowDriver over the given song, the empty Song by default, and the window it
// drives.
class SetTempoTest : public testing::Test {
protected:
    // driver is declared before window, so it already exists when window is bound to its Window().
    explicit SetTempoTest(const Song& song = Song{}) : driver(song), window(driver.Window()) {}

    // This is null until the first ask, since SongPanel::AskTempo creates the box only then and
    // reuses it afterwards.
    TempoDialog* Box() const { return window.findChild<TempoDialog*>(); }
    QLineEdit* Field() const {
        return Box() != nullptr ? Box()->findChild<QLineEdit*>(QStringLiteral("TempoField"))
                                : nullptr;
    }
    QLabel* TempoLabel() const { return driver.Control<QLabel>(QStringLiteral("TempoLabel")); }
    QScrollBar* TempoBar() const { return driver.Control<QScrollBar>(QStringLiteral("HScroll2")); }
    bool BoxShown() const { return Box() != nullptr && Box()->isVisible(); }

    void PressCtrlT() { QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+T"))); }
    void DoubleClickTempo() { QTest::mouseDClick(TempoLabel(), Qt::LeftButton); }

    // Types into the open box's field, in place of what it shows, and ends with `key`.
    void Type(const QString& text, Qt::Key key) {
        ASSERT_TRUE(BoxShown());
        ASSERT_EQ(Field()->selectedText(), Field()->text()) << "typing replaces the tempo shown";
        QTest::keyClicks(Field(), text);
        QTest::keyClick(Field(), key);
    }

    // The tempo in the song, on the bar, its label and its tooltip.
    void ExpectTempo(int tempo) const {
        // Checks all four places that ShowTempo writes, so a tempo that reached the song but not
        // the display fails.
        EXPECT_EQ(window.CurrentSong().Tempo, tempo);
        EXPECT_EQ(TempoBar()->value(), tempo);
        EXPECT_EQ(TempoLabel()->text(), QString::number(tempo));
        EXPECT_EQ(TempoBar()->toolTip(), QStringLiteral("%1 beats per minute").arg(tempo));
    }

    WindowDriver driver;
    Form1& window;
};

TEST_F(SetTempoTest, EitherWayOpensTheBoxAndEnterAppliesTheTempoAsOneStep) {
    EXPECT_EQ(window.Menu().mSetTempo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    const struct {
        const char* way;
        std::function<void()> open;
        int tempo;
    } ways[] = {
        {"Ctrl+T", [this] { PressCtrlT(); }, 96},
        {"the menu item", [this] { window.Menu().mSetTempo->trigger(); }, 300},
        {"a double-click on the tempo number", [this] { DoubleClickTempo(); }, 20},
    };
    // Each way starts from the tempo the previous one left, and the box must show that tempo
    // first.
    int before = DefaultTempo;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        w.open();
        ASSERT_TRUE(BoxShown());
        EXPECT_EQ(Field()->text(), QString::number(before));
        Type(QString::number(w.tempo), Qt::Key_Return);
        EXPECT_FALSE(BoxShown());
        ExpectTempo(w.tempo);
        EXPECT_EQ(window.Menu().mUndo->text(), QStringLiteral("&Undo Tempo"));

        // One Undo restores the previous tempo and one Redo the typed one, so Enter made a single
        // history step.
        window.Menu().mUndo->trigger();
        ExpectTempo(before);
        window.Menu().mRedo->trigger();
        ExpectTempo(w.tempo);
        before = w.tempo;
    }
}

TEST_F(SetTempoTest, EscapeCancelsAndANumberOutsideTheRangeIsRefusedWithAWord) {
    const struct {
        const char* what;
        const char* typed;
        Qt::Key key;
        bool staysOpen;
    } cases[] = {
        {"a tempo, then Escape", "200", Qt::Key_Escape, false},
        {"too slow", "5", Qt::Key_Return, true},
        {"too fast", "301", Qt::Key_Return, true},
        {"nothing", "\b", Qt::Key_Return, true},
        {"a letter, which is not taken", "12a", Qt::Key_Enter, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PressCtrlT();
        // In the "nothing" case the typed backspace clears the selected tempo and leaves the field
        // empty.
        Type(QString::fromLatin1(c.typed), c.key);
        EXPECT_EQ(BoxShown(), c.staysOpen);
        if (c.staysOpen) {
            // A refused entry keeps the box open, and its label names the accepted range.
            EXPECT_TRUE(Box()->findChild<QLabel*>()->text().contains(QStringLiteral("20 to 300")));
            QTest::keyClick(Field(), Qt::Key_Escape);
            EXPECT_FALSE(BoxShown());
        }
        ExpectTempo(DefaultTempo);
        // Escape and every refusal leave the history empty, so Undo stays disabled.
        EXPECT_FALSE(window.Menu().mUndo->isEnabled()) << "nothing changed";
    }
}

// A song long enough to be playing throughout, at the slowest tempo.
Song LongSlowSong() {
    Song song;
    // One note lasting from step 0 to step 900 keeps play going while the tempo changes.
    testing_notes::PutNote(song, 0, 60, 0, 900, 0);
    song.Tempo = MinTempo;
    return song;
}

class SetTempoDuringPlayTest : public SetTempoTest {
protected:
    SetTempoDuringPlayTest() : SetTempoTest(LongSlowSong()) {}
};

TEST_F(SetTempoDuringPlayTest, TheTypedTempoTakesThePlayingSteps) {
    driver.Click(QStringLiteral("PlayAndStop_0"));
    ASSERT_TRUE(window.IsPlaying());
    EXPECT_TRUE(window.Menu().mSetTempo->isEnabled());
    // This is the step length before the change; a typed tempo reaches the play session through
    // SongPanel::ShowTempo.
    const auto stepLength = window.Player().StepLength();

    DoubleClickTempo();
    Type(QStringLiteral("240"), Qt::Key_Return);
    // Applying a tempo does not stop play.
    EXPECT_TRUE(window.IsPlaying());
    ExpectTempo(240);
    EXPECT_LT(window.Player().StepLength(), stepLength) << "the play's steps are shorter now";

    PressCtrlT();
    Type(QStringLiteral("60"), Qt::Key_Return);
    ExpectTempo(60);
    EXPECT_TRUE(window.IsPlaying());
}

} // namespace
} // namespace tolvane
