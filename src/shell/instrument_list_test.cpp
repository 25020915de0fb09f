#include "test_support/window_driver.h"

#include "midi/instrument_catalogue.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

MessageList ProgramSetUp(int channel, int program) {
    return {ShortMessageHex(ControlChangeMessage(channel, 0, 0)),
            ShortMessageHex(ControlChangeMessage(channel, 32, 0)),
            ShortMessageHex(ProgramChangeMessage(channel, program))};
}

MessageList Plus(MessageList a, const MessageList& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Picks an item the way a user does: the drop-down list opened on the combo box, the item clicked.
void PickWithMouse(const WindowDriver& w, int item) {
    QComboBox* list = w.InstrumentList();
    QTest::mouseClick(list, Qt::LeftButton);
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(WindowDriver::WaitFor([view] { return view->isVisible(); }));
    const QModelIndex index = view->model()->index(item, 0);
    QCoreApplication::processEvents(); // the list lays out its items
    view->scrollTo(index);
    QCoreApplication::processEvents();
    const QPoint at = view->visualRect(index).center();
    // The pointer travels to the item: a release that follows the opening press without a move
    // would be taken as part of the press.
    const QPoint before = at + QPoint(0, at.y() > 20 ? -20 : 20);
    for (const QPoint& point : {before, at}) {
        QMouseEvent move(QEvent::MouseMove, point, view->viewport()->mapToGlobal(point),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
    }
    ASSERT_EQ(view->currentIndex().row(), item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(WindowDriver::WaitFor([view] { return !view->isVisible(); }));
}

// A wheel turned over the instrument list or the tempo bar, as the pointer passes: neither the
// song nor the controls change and nothing is sent.
TEST(InstrumentListTest, TheWheelOverTheListOrTheTempoBarChangesNothing) {
    WindowDriver w;
    QWidget* const controls[] = {w.InstrumentList(), w.Control(QStringLiteral("HScroll2"))};
    for (QWidget* control : controls) {
        const std::size_t mark = w.SentCount();
        const QPoint at = control->rect().center();
        for (const int delta : {-120, -120, 120, 120, 120}) {
            QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(control, &wheel);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(w.InstrumentList()->currentIndex(), 0) << control->objectName().toStdString();
        EXPECT_EQ(w.CurrentSong().TrackInst[0], 0);
        EXPECT_EQ(w.CurrentSong().Tempo, DefaultTempo);
        EXPECT_EQ(w.Control<QScrollBar>(QStringLiteral("HScroll2"))->value(), DefaultTempo);
        EXPECT_TRUE(w.Sent(mark).empty());
    }
}

TEST(InstrumentListTest, HoldsTheCatalogueItemsWithTheirExactTexts) {
    WindowDriver w;
    QComboBox* list = w.InstrumentList();
    ASSERT_EQ(list->count(), 175);
    const std::vector<std::string> catalogue = InstrumentCatalogue::ItemTexts();
    for (int i = 0; i < list->count(); ++i) {
        EXPECT_EQ(list->itemText(i).toStdString(), catalogue[static_cast<std::size_t>(i)]);
    }
    const std::pair<int, const char*> samples[] = {
        {0, "0 Acoustic Grand Piano"}, {21, "21 Accordian"},       {40, "40 Violin"},
        {87, "87 Lead 8 (bass+lead)"}, {127, "127 Gunshot"},       {128, "128 Acoustic Bass Drum"},
        {131, "131 Acoustic Snare"},   {174, "174 Open Triangle"},
    };
    for (const auto& [index, text] : samples) {
        EXPECT_EQ(list->itemText(index), QString::fromLatin1(text));
    }
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_FALSE(list->isEditable());
}

TEST(InstrumentListTest, StartUpSetsUpProgramZeroOnTrackZeroWithoutAudition) {
    WindowDriver w;
    QTest::qWait(400); // longer than an audition
    EXPECT_EQ(w.Sent(), ProgramSetUp(0, 0));
}

struct ChoiceCase {
    const char* name;
    int editTrack;
    int instrument;
    MessageList setUp;   // the instrument set-up sent before the audition
    std::string noteOn;  // the audition
    std::string noteOff; // its end
};

TEST(InstrumentListTest, AChoiceSendsTheSetUpAndAuditionsTheInstrumentOnTheEditTrack) {
    const ChoiceCase cases[] = {
        {"violin on track 1", 0, 40, ProgramSetUp(0, 40), "90 3C 7F", "80 3C 00"},
        {"violin on track 3", 2, 40, ProgramSetUp(2, 40), "92 3C 7F", "82 3C 00"},
        {"snare on track 1", 0, 131, {}, "99 26 7F", "89 26 00"},
        {"snare on track 6", 5, 131, {}, "99 26 7F", "89 26 00"},
        {"triangle on track 8", 7, 174, {}, "99 51 7F", "89 51 00"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        WindowDriver w;
        if (c.editTrack != 0) {
            w.Click(QStringLiteral("TrackSel_%1").arg(c.editTrack));
            ASSERT_TRUE(w.WaitForSent(ShortMessageHex(NoteOffMessage(c.editTrack, 60))));
        }
        const std::size_t mark = w.SentCount();
        PickWithMouse(w, c.instrument);
        EXPECT_EQ(w.InstrumentList()->currentIndex(), c.instrument);
        EXPECT_EQ(w.CurrentSong().TrackInst[c.editTrack], c.instrument);

        // The choice returns to the event loop at once, the note still sounding.
        EXPECT_EQ(w.Sent(mark), Plus(c.setUp, {c.noteOn}));
        ASSERT_TRUE(w.WaitForSent(c.noteOff, mark));
        EXPECT_EQ(w.Sent(mark), Plus(c.setUp, {c.noteOn, c.noteOff}));
    }
}

TEST(InstrumentListTest, AMouseChoiceIsAUserChoice) {
    WindowDriver w;
    const std::size_t mark = w.SentCount();
    PickWithMouse(w, 40);
    EXPECT_EQ(w.InstrumentList()->currentText(), QStringLiteral("40 Violin"));
    ASSERT_TRUE(w.WaitForSent("80 3C 00", mark));
    EXPECT_EQ(w.Sent(mark), Plus(ProgramSetUp(0, 40), {"90 3C 7F", "80 3C 00"}));
}

TEST(InstrumentListTest, ArrowKeysChooseTheNextAndPreviousItems) {
    WindowDriver w;
    QComboBox* list = w.InstrumentList();
    list->setFocus();
    const std::size_t mark = w.SentCount();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(w.CurrentSong().TrackInst[0], 1);
    ASSERT_TRUE(WindowDriver::WaitFor([&] { return w.Sent(mark).size() == 15; }));
    const MessageList sent = w.Sent(mark);
    EXPECT_EQ(MessageList(sent.begin(), sent.begin() + 4), Plus(ProgramSetUp(0, 1), {"90 3C 7F"}));
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "90 3C 7F"), 3);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "80 3C 00"), 3);
}

TEST(InstrumentListTest, ASecondChoiceDuringAnAuditionGetsItsOwnAudition) {
    WindowDriver w;
    const std::size_t mark = w.SentCount();
    PickWithMouse(w, 127); // "127 Gunshot": a program, key 60 on channel 0
    QComboBox* list = w.InstrumentList();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down); // "128 Acoustic Bass Drum": key 35 on channel 9
    EXPECT_EQ(w.CurrentSong().TrackInst[0], 128);
    EXPECT_EQ(w.Sent(mark), Plus(ProgramSetUp(0, 127), {"90 3C 7F", "99 23 7F"}));

    ASSERT_TRUE(w.WaitForSent("80 3C 00", mark));
    ASSERT_TRUE(w.WaitForSent("89 23 00", mark));
    EXPECT_EQ(w.Sent(mark).size(), 7u);
}

// Two choices on one track strike the same note (key 60 on its channel): the later one still
// sounds its full quarter second, so the note ends only with the later audition, which then sends
// both note-offs.
TEST(InstrumentListTest, AChoiceDuringAnAuditionOfTheSameNoteIsNotCutShort) {
    WindowDriver w;
    QComboBox* list = w.InstrumentList();
    list->setFocus();
    const std::size_t mark = w.SentCount();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::qWait(100); // well into the first audition
    QTest::keyClick(list, Qt::Key_Down);
    auto noteOffs = [&] {
        const MessageList sent = w.Sent(mark);
        return std::count(sent.begin(), sent.end(), "80 3C 00");
    };
    ASSERT_TRUE(WindowDriver::WaitFor([&] { return noteOffs() > 0; }));
    EXPECT_EQ(noteOffs(), 2) << "the first audition ended the note of the second";
    EXPECT_EQ(w.Sent(mark), Plus(Plus(ProgramSetUp(0, 1), {"90 3C 7F"}),
                                 Plus(ProgramSetUp(0, 2), {"90 3C 7F", "80 3C 00", "80 3C 00"})));
}

// Track 1 (the edit track) and track 2 hold notes in and around the selected steps 3..9.
Song SelectionSong() {
    Song song;
    auto note = [&song](int track, int first, int last, int row, int instrument) {
        for (int s = first; s <= last; ++s) {
            song.NoteGrid[track][s] = static_cast<Cell>(s == first ? row : row + 1000);
            song.InstGrid[track][s] = static_cast<Cell>(instrument);
        }
    };
    note(0, 1, 4, 60, 5);  // begins before the selection
    note(0, 6, 6, 62, 7);  // inside
    note(0, 9, 11, 64, 8); // runs on past it
    note(1, 2, 8, 50, 9);  // another track
    return song;
}

TEST(InstrumentListTest, AChoiceReinstrumentsOnlyTheEditTrackNoteCellsInTheSelection) {
    const Song before = SelectionSong();
    WindowDriver w(before);
    w.SelectSteps(3, 9);
    ASSERT_EQ(w.Edit().SelStart, 3);
    ASSERT_EQ(w.Edit().SelEnd, 9);

    PickWithMouse(w, 40);
    Song expected = before;
    for (int s : {3, 4, 6, 9}) {
        expected.InstGrid[0][s] = 40;
    }
    expected.TrackInst[0] = 40;
    EXPECT_EQ(w.CurrentSong().NoteGrid, expected.NoteGrid);
    EXPECT_EQ(w.CurrentSong().InstGrid, expected.InstGrid);
    EXPECT_EQ(w.CurrentSong().TrackInst, expected.TrackInst);
}

TEST(InstrumentListTest, WithoutASelectionOnlyTheTrackInstrumentChanges) {
    const Song before = SelectionSong();
    WindowDriver w(before);
    PickWithMouse(w, 40);
    EXPECT_EQ(w.CurrentSong().InstGrid, before.InstGrid);
    EXPECT_EQ(w.CurrentSong().TrackInst[0], 40);

    // New notes take it.
    w.ClickCell(20, 3);
    EXPECT_EQ(w.CurrentSong().InstGrid[0][20], 40);
}

TEST(InstrumentListTest, TheWindowKeepsWorkingDuringAnAudition) {
    WindowDriver w;
    const std::size_t mark = w.SentCount();
    PickWithMouse(w, 40);
    // The choice has returned to the event loop with the note still sounding.
    EXPECT_EQ(w.Sent(mark), Plus(ProgramSetUp(0, 40), {"90 3C 7F"}));

    // Drawing while the instrument sounds.
    w.ClickCell(4, 2);
    EXPECT_EQ(w.CurrentSong().NoteGrid[0][4], w.View().FirstRow() + 2);
    EXPECT_EQ(w.CurrentSong().InstGrid[0][4], 40);
    ASSERT_TRUE(w.WaitForSent("80 3C 00", mark));
}

} // namespace
} // namespace tolvane
