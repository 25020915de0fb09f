// File > Export > Audio File... in the window: the item, its dialog, the render beside the
// window with its progress dialog, a cancel and a failure. The render itself is tested with the
// audio layer.

#include "shell/audio_export_job.h"
#include "shell/file_commands_fixture.h"

#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tolvane::file_commands {
namespace {

// Each wait may take up to two minutes, as the renders are real.
constexpr int WaitMs = 120000;

class AudioExportWindowTest : public FileCommandsTest {
protected:
    // The window stays hidden: painting it wakes threads of Qt and GLib, built without
    // ThreadSanitizer, whose hand-overs it cannot see; painting is not what these tests are about.
    AudioExportWindowTest() { window.hide(); }

    QAction* Item() { return window.Menu().mExportAudio; }

    // Chooses File > Export > Audio File... with `name` and `type` answered in its dialog.
    void Export(const QString& name, const QString& type = QString()) {
        // The scripted dialogs answer the next file dialog with this name.
        test.dialogs.fileNames.push_back(name);
        // The type is queued only when one is given.
        if (!type.isEmpty()) {
            test.dialogs.fileTypes.push_back(type);
        }
        // Triggering runs the command up to Start at once; the render goes on afterwards.
        Item()->trigger();
    }

    bool WaitUntilDone() {
        // Done when no job was ever made, as after a cancelled dialog, or when the job has
        // stopped; false on timeout.
        return QTest::qWaitFor(
            [this] { return window.AudioExport() == nullptr || !window.AudioExport()->Running(); },
            WaitMs);
    }

    // Only files in the test folder are listed, sorted by name by default.
    QStringList Files() const { return QDir(test.folder.path()).entryList(QDir::Files); }
};

TEST_F(AudioExportWindowTest, TheItemFollowsTheMidiExportWithItsShortcut) {
    // The Audio item must come right after the MIDI export item in the same menu.
    const QList<QAction*> items = window.Menu().n551->actions();
    const qsizetype midi = items.indexOf(window.Menu().mExporttoMidi);
    ASSERT_GE(midi, 0);
    ASSERT_LT(midi + 1, items.size());
    EXPECT_EQ(items[midi + 1], Item());
    EXPECT_EQ(Item()->text(), QStringLiteral("&Audio File..."));
    EXPECT_EQ(Item()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    EXPECT_TRUE(Item()->isEnabled());
}

TEST_F(AudioExportWindowTest, TheDialogProposesTheSongsNameAndTheTypeOrExtensionChoosesTheFormat) {
    Song song = SampleSong();
    // Steps last 15000 / tempo ms, so a tempo of 300 keeps the render short.
    song.Tempo = 300;
    const QString opened = SaveSample(QStringLiteral("tune.mia"), song);
    Open(opened);
    struct Case {
        const char* chosen;
        QString type;
        const char* written;
        const char* magic;
    };
    // The type gives the extension when the name has none, but an extension in the name wins over
    // the type, as in the last row; the first four bytes identify WAV, FLAC and Ogg files.
    const Case cases[] = {
        {"tune", QStringLiteral("WAV Audio (*.wav)"), "tune.wav", "RIFF"},
        {"tune", QStringLiteral("FLAC Audio (*.flac)"), "tune.flac", "fLaC"},
        {"tune", QStringLiteral("Ogg Vorbis Audio (*.ogg)"), "tune.ogg", "OggS"},
        {"other.flac", QStringLiteral("Ogg Vorbis Audio (*.ogg)"), "other.flac", "fLaC"},
    };
    for (const Case& c : cases) {
        Export(Path(QLatin1String(c.chosen)), c.type);
        ASSERT_TRUE(WaitUntilDone()) << c.written;
        EXPECT_EQ(test.dialogs.fileDialogTitles.last(), QStringLiteral("Export to Audio File"));
        EXPECT_EQ(
            test.dialogs.fileDialogFilters.last(),
            QStringLiteral("WAV Audio (*.wav);;FLAC Audio (*.flac);;Ogg Vorbis Audio (*.ogg)"));
        // Each time the dialog starts from the song's name with .wav, whatever was written before.
        EXPECT_EQ(test.dialogs.fileDialogStarts.last(), Path(QStringLiteral("tune.wav")));
        const std::optional<std::string> bytes = ReadBytes(Path(QLatin1String(c.written)));
        ASSERT_TRUE(bytes.has_value()) << c.written;
        EXPECT_EQ(bytes->substr(0, 4), c.magic) << c.written;
    }
    EXPECT_TRUE(test.dialogs.messages.isEmpty()) << test.dialogs.messages.join(u'|').toStdString();
    EXPECT_EQ(window.SongPath(), opened) << "the export leaves the song's own file";
}

TEST_F(AudioExportWindowTest, ACancelledDialogOrAFailureWritesNothingAndAFailureIsReported) {
    // No name is queued, so the dialog gives nothing and no job is made.
    Item()->trigger(); // no answer: cancelled
    EXPECT_EQ(window.AudioExport(), nullptr);
    // A folder that does not exist makes the write fail.
    const QString chosen = Path(QStringLiteral("no folder/song.wav"));
    Export(chosen);
    ASSERT_TRUE(WaitUntilDone());
    ASSERT_EQ(test.dialogs.messages.size(), 1);
    // The text is the one Done builds from the path and the render's error.
    EXPECT_EQ(test.dialogs.messages.front(),
              QStringLiteral("Could not export \"%1\": No such file or directory").arg(chosen));
    // The failure leaves the folder without any file, not even a partial one.
    EXPECT_TRUE(Files().isEmpty());
}

// A song of 1,001 seconds renders long enough to see the progress dialog, the window's thread
// going on meanwhile, and Cancel.
TEST_F(AudioExportWindowTest, ALongRenderShowsItsProgressKeepsTheWindowGoingAndCancelLeavesNoFile) {
    // At tempo 20 each step lasts 15000 / 20 = 750 ms.
    Song song;
    song.Tempo = 20;
    testing_notes::PutNote(song, 0, 60, 0, LastGridStep, 19);
    Open(SaveSample(QStringLiteral("long.mia"), song));
    // A file already there with known bytes shows that a cancel leaves it untouched.
    WriteBytes(Path(QStringLiteral("long.wav")), "the old file");

    Export(Path(QStringLiteral("long.wav")));
    ASSERT_NE(window.AudioExport(), nullptr);
    EXPECT_TRUE(window.AudioExport()->Running());
    // The dialog exists from Start on, before its delay has made it visible.
    QProgressDialog* progress = window.AudioExport()->Progress();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->labelText(), QStringLiteral("Exporting audio..."));
    EXPECT_EQ(progress->windowModality(), Qt::WindowModal);

    // The window's thread is free: timers fire and the render's progress arrives.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return progress->isVisible() && progress->value() >= 1; }, WaitMs));
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(window.AudioExport()->Running());
    // The job is still running, so the command returns before asking for a file.
    Item()->trigger(); // a second export waits for the first to end
    EXPECT_EQ(test.dialogs.fileDialogTitles.count(QStringLiteral("Export to Audio File")), 1);

    // Cancel is the only push button in the progress dialog.
    auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(WaitUntilDone());
    // Done has destroyed the dialog.
    EXPECT_EQ(window.AudioExport()->Progress(), nullptr) << "the dialog is gone";
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("long.wav"))), "the old file");
    // Only the two files put there remain; no temporary file is left.
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("long.mia"), QStringLiteral("long.wav")}))
        << "no temporary file";
    EXPECT_TRUE(test.dialogs.messages.isEmpty());
}

// The largest magnitude of the 16-bit samples of a WAV file, read by hand; -1 when it has none.
int PeakOfWav(const std::string& bytes) {
    // Reads `count` bytes from `at` as a little-endian number, taking the highest byte first.
    const auto little = [&bytes](std::size_t at, int count) {
        std::uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i) {
            value =
                (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        }
        return value;
    };
    // Chunks start after the 12-byte RIFF header; each has a 4-byte name and a 4-byte size before
    // its data.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t size = little(at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            int peak = 0;
            // Stops at the end of the chunk or of the file, whichever comes first, so a short file
            // is read only as far as it goes.
            for (std::size_t i = at + 8; i + 2 <= std::min(bytes.size(), at + 8 + size); i += 2) {
                // Samples are signed 16-bit; widening to int before abs turns -32768 into 32768.
                peak = std::max(peak, std::abs(int{static_cast<std::int16_t>(little(i, 2))}));
            }
            return peak;
        }
        // Chunks are padded to an even length: a size of 7 moves on by 8 + 7 + 1 = 16 bytes.
        at += 8 + size + (size & 1);
    }
    return -1;
}

// The dialog's check box decides; the normalized file's peak is -1 dBFS (29204 of 32768).
TEST_F(AudioExportWindowTest, TheDialogsCheckBoxNormalizesTheSongToOneDecibelBelowFullScale) {
    Song song = SampleSong();
    song.Tempo = 300;
    Open(SaveSample(QStringLiteral("tune.mia"), song));
    // The check box answers are used in order: the first export plain, the second normalized.
    test.dialogs.checkBoxAnswers = {false, true};
    Export(Path(QStringLiteral("plain.wav")));
    ASSERT_TRUE(WaitUntilDone());
    Export(Path(QStringLiteral("normalized.wav")));
    ASSERT_TRUE(WaitUntilDone());
    EXPECT_EQ(test.dialogs.checkBoxCaptions,
              QStringList(2, QStringLiteral("Normalize to -1 dBFS")));
    // A missing file reads as empty, giving a peak of -1, so the checks below fail.
    const int plain = PeakOfWav(ReadBytes(Path(QStringLiteral("plain.wav"))).value_or(""));
    const int normalized =
        PeakOfWav(ReadBytes(Path(QStringLiteral("normalized.wav"))).value_or(""));
    EXPECT_GT(plain, 0);
    // Half the normalized peak, so normalizing must raise the level.
    EXPECT_LT(plain, 29204 / 2) << "the synthesizer's own level is well below -1 dBFS";
    // Within one step of the sample value, for rounding.
    EXPECT_NEAR(normalized, 29204, 1);
}

// Once the render has found the song's peak, the progress dialog says the gain it applies.
TEST_F(AudioExportWindowTest, TheProgressDialogShowsTheGainApplied) {
    Song song = SampleSong();
    song.Tempo = 300;
    // The job is driven directly, so Start can be given FLAC options and the target's WAV format
    // must still win.
    AudioExportJob job(&window, [](const QString&) {});
    QStringList labels;
    // Read at the signal, straight after ShowGain has set the label.
    QObject::connect(&job, &AudioExportJob::GainShown, [&](double gainDb) {
        labels << job.Progress()->labelText() << QString::number(gainDb, 'f', 1);
    });
    bool written = false;
    QObject::connect(&job, &AudioExportJob::Finished, [&written](bool ok) { written = ok; });
    // The normalized run comes first, so labels 0 and 1 come from it and labels 2 and 3 from the
    // plain run.
    for (const bool normalize : {true, false}) {
        const QString path = Path(normalize ? QStringLiteral("n.wav") : QStringLiteral("p.wav"));
        job.Start(AudioTarget{path.toStdString(), AudioFormat::Wav, normalize}, song, {},
                  BuiltInSynthOptions(AudioFormat::Flac));
        ASSERT_TRUE(QTest::qWaitFor([&job] { return !job.Running(); }, WaitMs));
        EXPECT_TRUE(written);
        EXPECT_EQ(ReadBytes(path).value_or("").substr(0, 4), "RIFF") << "the target's format";
    }
    // Each run shows its gain once, adding two entries.
    ASSERT_EQ(labels.size(), 4);
    EXPECT_TRUE(labels[0].startsWith(QStringLiteral("Exporting audio...\nGain applied: +")))
        << labels[0].toStdString();
    // The label's gain must be the signal's gain with one decimal and a plus sign.
    EXPECT_EQ(labels[0], QStringLiteral("Exporting audio...\nGain applied: +%1 dB").arg(labels[1]));
    EXPECT_GT(labels[1].toDouble(), 3.0);
    // Without normalizing, the gain applied is zero.
    EXPECT_EQ(labels[2], QStringLiteral("Exporting audio...\nGain applied: 0.0 dB"));
}

TEST_F(AudioExportWindowTest, TheItemIsDisabledDuringPlay) {
    Song song;
    song.Tempo = 20;
    testing_notes::PutNote(song, 0, 60, 0, 50, 0);
    Open(SaveSample(QStringLiteral("song.mia"), song));
    QTest::mouseClick(Button("PlayAndStop", 0), Qt::LeftButton);
    ASSERT_TRUE(window.IsPlaying());
    // The command's own check still guards a trigger while the item is disabled.
    EXPECT_FALSE(Item()->isEnabled());
    Item()->trigger();
    // No file dialog was opened.
    EXPECT_EQ(test.dialogs.fileDialogTitles.count(QStringLiteral("Export to Audio File")), 0);
    QTest::mouseClick(Button("PlayAndStop", 1), Qt::LeftButton);
    EXPECT_TRUE(Item()->isEnabled());
    // Waits for play to end so that none is left under way when the test ends.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window.PlayInProgress(); }, WaitMs));
}

} // namespace
} // namespace tolvane::file_commands
