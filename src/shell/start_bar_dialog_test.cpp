// Importing a song longer than the board: the window asks for the bar to import from, with the
// song's length and what the board holds of it; Enter imports from the bar typed, Escape cancels
// the import and keeps the song on screen. A long list of parts goes to the report's details.

#include "files/midi_import.h"
#include "shell/file_commands_fixture.h"
#include "shell/start_bar_dialog.h"
#include "test_support/midi_bytes.h"

#include <QApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

namespace tolvane::file_commands {
namespace {

using namespace testing_midi;

// 4/4 at 96 BPM, a quarter note at the start of each of 80 bars: 3:18 long, past the board's 2:36.
Bytes LongSong() {
    Track notes;
    for (int bar = 0; bar < 80; ++bar) {
        notes.On(bar == 0 ? 0 : 12, 0, 60 + bar % 12).Off(4, 0, 60 + bar % 12);
    }
    return MidiFileOf(1, 4, {Track().Tempo(0, 625000).End(), notes.End()});
}

class StartBarTest : public FileCommandsTest {
protected:
    void Import(const QString& path) {
        test.dialogs.fileNames.push_back(path);
        window.Menu().mImportMidi->trigger();
    }

    // Answers the question that the next import asks by typing `keys` into the bar field and
    // pressing `finish`; what the box said and whether one was asked go to `asked`.
    void AnswerWith(const QString& keys, Qt::Key finish) {
        QTimer::singleShot(0, [this, keys, finish] {
            auto* box = qobject_cast<StartBarDialog*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            question = box->findChild<QLabel*>(QStringLiteral("LengthQuestion"))->text();
            QSpinBox* field = box->findChild<QSpinBox*>(QStringLiteral("StartBar"));
            maximum = field->maximum();
            QTest::keyClicks(field, keys);
            QTest::keyClick(field, finish);
            if (box->isVisible()) {
                ADD_FAILURE() << "the box stayed open";
                box->reject();
            }
        });
    }

    QString Write(const QString& name, const Bytes& image) {
        const QString path = Path(name);
        EXPECT_TRUE(WriteBytes(path, std::string(image.begin(), image.end())));
        return path;
    }

    QString question;
    int maximum = 0;
};

TEST_F(StartBarTest, EnterImportsFromTheBarTyped) {
    test.dialogs.messages.clear();
    AnswerWith(QStringLiteral("71"), Qt::Key_Return);

    Import(Write(QStringLiteral("long.mid"), LongSong()));

    EXPECT_EQ(question, QStringLiteral("This song is 3:18 long; the board holds 2:36 of it at "
                                       "96 BPM."));
    EXPECT_EQ(maximum, 80);
    // Bar 71 starts at step 1,120; its note lands on step 0.
    EXPECT_EQ(window.CurrentSong().NoteGrid[0][0], StartCell(127 - (60 + 70 % 12)));
    EXPECT_EQ(window.CurrentSong().NoteGrid[0][16], StartCell(127 - (60 + 71 % 12)));
    EXPECT_TRUE(window.Document().Unsaved());
    ASSERT_EQ(test.dialogs.messages.size(), 1);
    EXPECT_EQ(test.dialogs.messages.front(),
              QStringLiteral("Imported 10 of 80 notes on 1 track at 96 BPM from bar 71.\n"
                             "Left out: 70 notes before bar 71.\n"
                             "By part:\n"
                             "Channel 1 (track 1): 10 of 80 notes; 70 came before bar 71."));
}

TEST_F(StartBarTest, EscapeCancelsTheImportAndKeepsTheSong) {
    Open(SaveSample(QStringLiteral("sample.mia")));
    const Snapshot before = Take();
    test.dialogs.messages.clear();
    AnswerWith(QStringLiteral("5"), Qt::Key_Escape);

    Import(Write(QStringLiteral("long.mid"), LongSong()));

    EXPECT_FALSE(question.isEmpty()) << "the question was asked";
    EXPECT_TRUE(Take() == before);
    EXPECT_FALSE(window.Document().Unsaved());
    EXPECT_TRUE(test.dialogs.messages.isEmpty());
}

TEST_F(StartBarTest, ASongTheBoardHoldsIsImportedWithoutAQuestion) {
    AnswerWith(QStringLiteral("2"), Qt::Key_Return); // would import from bar 2 if asked
    Import(Write(QStringLiteral("short.mid"),
                 MidiFileOf(0, 4, {Track().On(0, 0, 60).Off(1000, 0, 60).End()})));
    QCoreApplication::processEvents();

    EXPECT_TRUE(question.isEmpty());
    EXPECT_EQ(window.CurrentSong().NoteGrid[0][0], StartCell(67));
}

TEST_F(StartBarTest, ALongListOfPartsGoesToTheDetails) {
    // Nine parts of two notes at once: eight parts keep their first notes on their own tracks,
    // and the other notes find no free track.
    std::vector<Track> chunks(9);
    for (Track& chunk : chunks) {
        chunk.On(0, 0, 60).On(0, 0, 64).Off(4, 0, 60).Off(0, 0, 64).End();
    }
    test.dialogs.messages.clear();

    Import(Write(QStringLiteral("parts.mid"), MidiFileOf(1, 4, chunks)));

    ASSERT_EQ(test.dialogs.messages.size(), 1);
    EXPECT_TRUE(test.dialogs.messages.front().endsWith(
        QStringLiteral("By part: 9 parts lost notes or went to other tracks; the details list "
                       "them.")))
        << test.dialogs.messages.front().toStdString();
    EXPECT_TRUE(test.dialogs.messageDetails.front().startsWith(
        QStringLiteral("Channel 1 (track 1): 1 of 2 notes; 1 had no free track.\n")))
        << test.dialogs.messageDetails.front().toStdString();
}

} // namespace
} // namespace tolvane::file_commands
