// Where the File menu's dialogs start and what name they propose: the window asks through the
// dialog seam, and the real dialog behind it opens there.

#include "shell/dialogs.h"
#include "shell/file_commands_fixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

namespace tolvane::file_commands {
namespace {

struct Starts {
    QString open;
    QString saveAs;
    QString exportMidi;
};

class FileDialogStartTest : public FileCommandsTest {
protected:
    // Opens each dialog once, cancelled, and tells where each started.
    Starts AskEach() {
        test.dialogs.fileDialogStarts.clear();
        window.Menu().mOpen->trigger();
        window.Menu().mSaveAs->trigger();
        window.Menu().mExporttoMidi->trigger();
        EXPECT_EQ(test.dialogs.fileDialogStarts.size(), 3);
        const QStringList& s = test.dialogs.fileDialogStarts;
        return {s.value(0), s.value(1), s.value(2)};
    }
};

TEST_F(FileDialogStartTest, AnUntitledSongWithNoFolderUsedLeavesTheChoiceToTheDialog) {
    const Starts starts = AskEach();
    EXPECT_EQ(starts.open, QString());
    EXPECT_EQ(starts.saveAs, QString());
    EXPECT_EQ(starts.exportMidi, QString());
    EXPECT_EQ(test.dialogs.fileDialogTitles,
              (QStringList{QStringLiteral("Open Music File"),
                           QStringLiteral("Save Tolvane Corlune Project as"),
                           QStringLiteral("Export to MIDI File")}));
    EXPECT_EQ(
        test.dialogs.fileDialogFilters,
        (QStringList{QStringLiteral("*.mia"), QStringLiteral("Tolvane Corlune Project (*.mia)"),
                     QStringLiteral("MIDI File (*.mid)")}));
}

TEST_F(FileDialogStartTest, TheSongsFolderAndNameComeFirstAndThenTheLastFolderUsed) {
    ASSERT_TRUE(QDir(test.folder.path()).mkpath(QStringLiteral("songs")));
    ASSERT_TRUE(QDir(test.folder.path()).mkpath(QStringLiteral("exports")));
    const QString songs = Path(QStringLiteral("songs"));
    const QString exports = Path(QStringLiteral("exports"));
    Open(SaveSample(QStringLiteral("songs/my tune.mia")));
    ASSERT_EQ(window.SongPath(), songs + QStringLiteral("/my tune.mia"));

    Starts starts = AskEach();
    EXPECT_EQ(starts.open, songs);
    EXPECT_EQ(starts.saveAs, songs + QStringLiteral("/my tune.mia"));
    EXPECT_EQ(starts.exportMidi, songs + QStringLiteral("/my tune.mid"));

    // An export elsewhere: the song's own folder still comes first while it has one.
    test.dialogs.fileNames.push_back(exports + QStringLiteral("/for a friend.mid"));
    window.Menu().mExporttoMidi->trigger();
    ASSERT_TRUE(QFile::exists(exports + QStringLiteral("/for a friend.mid")));
    starts = AskEach();
    EXPECT_EQ(starts.exportMidi, songs + QStringLiteral("/my tune.mid"));

    // A new, untitled song starts where the last file was chosen, with no name to propose.
    window.Menu().mNew->trigger();
    ASSERT_TRUE(window.SongPath().isEmpty());
    starts = AskEach();
    EXPECT_EQ(starts.open, exports);
    EXPECT_EQ(starts.saveAs, exports);
    EXPECT_EQ(starts.exportMidi, exports);

    // Saving it names it: the dialogs follow.
    test.dialogs.fileNames.push_back(songs + QStringLiteral("/second"));
    window.Menu().mSaveAs->trigger();
    ASSERT_EQ(window.SongPath(), songs + QStringLiteral("/second.mia"));
    starts = AskEach();
    EXPECT_EQ(starts.saveAs, songs + QStringLiteral("/second.mia"));
    EXPECT_EQ(starts.exportMidi, songs + QStringLiteral("/second.mid"));
}

// The real dialog, on the offscreen platform: it opens in the folder given with the proposed name
// in its name field, selected so that a name typed replaces it; a cancel hands back the initial
// name.
TEST(QtFileDialogTest, OpensAtTheStartPathWithTheProposedNameSelected) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("songs")));
    const QString songs = QDir(folder.path()).filePath(QStringLiteral("songs"));
    struct Case {
        bool save;
        QString start;
        QString name; // proposed
    };
    const Case cases[] = {
        {true, songs + QStringLiteral("/my tune.mid"), QStringLiteral("my tune.mid")},
        {true, songs, QString()},
        {false, songs, QString()},
    };
    QWidget parent;
    QtDialogs dialogs(&parent);
    for (const Case& c : cases) {
        QString seenFolder;
        QString seenName;
        QString seenSelection;
        QString seenTitle;
        bool seen = false;
        // The dialog runs its own event loop; this looks at it and cancels it.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            seen = true;
            seenTitle = dialog->windowTitle();
            seenFolder = dialog->directory().absolutePath();
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                seenName = name->text();
                seenSelection = name->selectedText();
            }
            dialog->reject();
        });
        const QString answer =
            c.save ? dialogs.AskSaveFileName(QStringLiteral("Export to MIDI File"),
                                             QStringLiteral("MIDI File (*.mid)"),
                                             QStringLiteral("*.mid"), c.start, nullptr)
                   : dialogs.AskOpenFileName(QStringLiteral("Open Music File"),
                                             QStringLiteral("*.mia"), QStringLiteral("*.mia"),
                                             c.start);
        ASSERT_TRUE(seen) << c.start.toStdString();
        EXPECT_EQ(seenTitle, c.save ? QStringLiteral("Export to MIDI File")
                                    : QStringLiteral("Open Music File"));
        EXPECT_EQ(seenFolder, songs) << c.start.toStdString();
        EXPECT_EQ(seenName, c.name) << c.start.toStdString();
        EXPECT_EQ(seenSelection, c.name) << c.start.toStdString();
        EXPECT_EQ(answer, c.save ? QStringLiteral("*.mid") : QStringLiteral("*.mia"));
    }
}

} // namespace
} // namespace tolvane::file_commands
