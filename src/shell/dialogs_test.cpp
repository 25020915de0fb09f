// The real message boxes and file dialogs on the offscreen platform with two screens, a 1920 x 1080
// one and a small one of 1024 x 600 beside it (the test's QT_QPA_PLATFORM names them): the size
// they open at, the size they remember, and the check box of a save dialog.

#include "platform/options_store.h"
#include "shell/dialogs.h"
#include "test_support/qt_printers.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace tolvane {
namespace {

// What was seen of a file dialog while it was open.
struct Seen {
    bool shown = false;
    QSize size;
    bool columnsInView = false;
    QString checkBox; // its caption, "" when there is none
    bool checked = false;
};

class DialogsTest : public testing::Test {
protected:
    void SetUp() override {
        const QList<QScreen*> screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2) << "QT_QPA_PLATFORM=offscreen:configfile=testdata/"
                                        "offscreen-screens-1080p-and-1024x600.json (ctest sets it)";
        ASSERT_EQ(screens[0]->availableGeometry().size(), QSize(1920, 1080));
        small = screens[1];
    }

    // Runs a file dialog of `dialogs`: an open dialog, or a save dialog with `checkBox` when that
    // is given. `act` does what the user does in it (nothing: it is cancelled).
    Seen Run(QtDialogs& dialogs, bool save, DialogCheckBox* checkBox = nullptr,
             const std::function<void(QFileDialog&)>& act = {}) {
        Seen seen;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            QCoreApplication::processEvents(); // the file list lays out its columns
            seen.shown = true;
            seen.size = dialog->size();
            seen.columnsInView = ColumnsInView(*dialog);
            if (auto* box = dialog->findChild<QCheckBox*>()) {
                seen.checkBox = box->text();
                seen.checked = box->isChecked();
            }
            if (act) {
                act(*dialog);
            }
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        if (save) {
            dialogs.AskSaveFileName(QStringLiteral("Export to Audio File"),
                                    QStringLiteral("WAV Audio (*.wav)"), QStringLiteral("*.wav"),
                                    temp.path(), nullptr, checkBox);
        } else {
            dialogs.AskOpenFileName(QStringLiteral("Open Music File"), QStringLiteral("*.mia"),
                                    QStringLiteral("*.mia"), temp.path());
        }
        return seen;
    }

    // Every column of the detailed file list lies whole in its view: no scrolling sideways.
    static bool ColumnsInView(QFileDialog& dialog) {
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (list == nullptr || !list->isVisible()) {
            return false;
        }
        const QHeaderView* header = list->header();
        for (int column = 0; column < header->count(); ++column) {
            const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
            if (header->sectionViewportPosition(column) < 0 ||
                right > header->viewport()->width()) {
                return false;
            }
        }
        return list->horizontalScrollBar()->maximum() == 0;
    }

    // The options store of the next run of the program.
    OptionsStore NextRun() const { return OptionsStore::InFolder(temp.filePath("config")); }

    QTemporaryDir temp;
    QScreen* small = nullptr;
};

TEST_F(DialogsTest, FileDialogsOpenAtNineHundredBySixHundredWithTheirColumnsInView) {
    OptionsStore options = NextRun();
    QWidget window;
    for (OptionsStore* store : {static_cast<OptionsStore*>(nullptr), &options}) {
        QtDialogs dialogs(&window, store);
        for (const bool save : {false, true}) {
            SCOPED_TRACE(save ? "save" : "open");
            const Seen seen = Run(dialogs, save);
            ASSERT_TRUE(seen.shown);
            EXPECT_EQ(seen.size, QSize(900, 600));
            EXPECT_TRUE(seen.columnsInView);
        }
    }
    EXPECT_FALSE(QFile::exists(options.FilePath())) << "a size not changed is not stored";
}

TEST_F(DialogsTest, FileDialogsOpenAtTheLastSizeUsedWithinTheScreen) {
    QWidget window;
    {
        OptionsStore options = NextRun();
        QtDialogs dialogs(&window, &options);
        Run(dialogs, true, nullptr, [](QFileDialog& dialog) { dialog.resize(1300, 820); });
    }
    struct Case {
        bool save;
        QSize resizeTo; // in the dialog seen
        QSize seen;
    };
    const Case cases[] = {
        {false, QSize(700, 450), QSize(1300, 820)}, // smaller than the first size: kept as well
        {true, QSize(), QSize(700, 450)},
        {false, QSize(), QSize(700, 450)},
    };
    for (const Case& c : cases) {
        OptionsStore options = NextRun();
        QtDialogs dialogs(&window, &options);
        const Seen seen = Run(dialogs, c.save, nullptr, [&c](QFileDialog& dialog) {
            if (!c.resizeTo.isEmpty()) {
                dialog.resize(c.resizeTo);
            }
        });
        EXPECT_EQ(seen.size, c.seen);
    }

    // On the small screen the last size, larger than the screen, is cut down to it.
    OptionsStore options = NextRun();
    ASSERT_TRUE(options.SetSize(QLatin1String(QtDialogs::FileDialogSizeKey), QSize(1300, 820)));
    window.setScreen(small);
    ASSERT_EQ(window.screen(), small);
    QtDialogs dialogs(&window, &options);
    EXPECT_EQ(Run(dialogs, false).size, QSize(1024, 600));
}

TEST_F(DialogsTest, ASaveDialogsCheckBoxShowsTheStateLastChosenInTheNextRun) {
    QWidget window;
    DialogCheckBox normalize{QStringLiteral("Normalize to -1 dBFS"),
                             QStringLiteral("NormalizeAudioExport"), true};
    const auto accept = [this](bool tick) {
        return [this, tick](QFileDialog& dialog) {
            dialog.findChild<QCheckBox*>()->setChecked(tick);
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(temp.filePath(QStringLiteral("song.wav")));
            static_cast<QDialog&>(dialog).accept(); // as the Save button does
        };
    };
    const auto cancel = [](bool tick) {
        return [tick](QFileDialog& dialog) { dialog.findChild<QCheckBox*>()->setChecked(tick); };
    };
    struct Case {
        std::function<void(QFileDialog&)> act;
        bool shown;  // the state shown when the dialog opens
        bool chosen; // the state handed back
    };
    const Case cases[] = {
        {accept(false), true, false}, // the state going in, at first
        {cancel(true), false, true},  // the last state chosen; a cancel leaves it
        {accept(true), false, true},
        {{}, true, true},
    };
    for (const Case& c : cases) {
        OptionsStore options = NextRun();
        QtDialogs dialogs(&window, &options);
        normalize.Checked = true;
        const Seen seen = Run(dialogs, true, &normalize, c.act);
        EXPECT_EQ(seen.checkBox, QStringLiteral("Normalize to -1 dBFS"));
        EXPECT_EQ(seen.checked, c.shown);
        EXPECT_EQ(normalize.Checked, c.chosen);
    }

    // Without a store the state going in is shown, and none is remembered.
    QtDialogs forgetful(&window);
    normalize.Checked = false;
    EXPECT_FALSE(Run(forgetful, true, &normalize, accept(true)).checked);
    EXPECT_TRUE(normalize.Checked);
    normalize.Checked = false;
    EXPECT_FALSE(Run(forgetful, true, &normalize).checked);
    EXPECT_EQ(Run(forgetful, true).checkBox, QString()) << "no check box unless one is asked for";
}

TEST_F(DialogsTest, AMessageShowsItsInformativeTextAndKeepsItsDetailForTheButton) {
    QtDialogs dialogs(nullptr);
    QString text, informative, detail;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            informative = box->informativeText();
            detail = box->detailedText();
            box->accept();
        }
    });
    dialogs.ShowMessage(QStringLiteral("Couldn't open midi out, rc = 6"),
                        QStringLiteral("no audio driver"), QStringLiteral("Drawing works."));
    EXPECT_EQ(text, QStringLiteral("Couldn't open midi out, rc = 6"));
    EXPECT_EQ(informative, QStringLiteral("Drawing works."));
    EXPECT_EQ(detail, QStringLiteral("no audio driver"));
}

} // namespace
} // namespace tolvane
