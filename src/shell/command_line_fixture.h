#pragma once

// The program started as a user starts it from a terminal, for the tests of its command line: a
// folder of its own for the files, the environment of a terminal without a display, and what the
// process ended with.

#include "files/project_file.h"
#include "test_support/note_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tolvane::command_line {

using testing_notes::PutNote;

inline const QString Program = QStringLiteral(TOLVANE_PROGRAM);
constexpr int WaitMs = 120000;

struct Outcome {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString out;
    QString err;
};

inline QStringList Lines(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

inline std::optional<std::string> ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll().toStdString();
}

class CommandLineTest : public testing::Test {
protected:
    QString Path(const QString& name) const { return folder.filePath(name); }

    QString WriteSong(const QString& name, const Song& song) {
        const QString path = Path(name);
        WriteBytes(path, FormatProject(song));
        return path;
    }

    // The environment of a terminal without any display: a command that tried to open a window
    // would fail. Sound goes to a file, and nothing is written to the user's folders.
    QProcessEnvironment Terminal() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "TOLVANE_MIDI_LOG",
              "TOLVANE_AUDIO_DRIVER", "TOLVANE_AUDIO_FILE"}) {
            env.remove(QLatin1String(name));
        }
        env.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("home/.config")));
        return env;
    }

    QProcessEnvironment PlayingToFiles() const {
        QProcessEnvironment env = Terminal();
        env.insert(QStringLiteral("TOLVANE_AUDIO_DRIVER"), QStringLiteral("file"));
        env.insert(QStringLiteral("TOLVANE_AUDIO_FILE"), Path(QStringLiteral("sound.wav")));
        env.insert(QStringLiteral("TOLVANE_MIDI_LOG"), LogPath());
        return env;
    }

    QString LogPath() const { return Path(QStringLiteral("midi.log")); }
    QStringList LogLines() const {
        const std::optional<std::string> text = ReadBytes(LogPath());
        return text ? Lines(QString::fromStdString(*text)) : QStringList{};
    }

    void Start(QProcess& process, const QStringList& arguments, const QProcessEnvironment& env) {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.path());
        process.start(Program, arguments);
        ASSERT_TRUE(process.waitForStarted(WaitMs)) << process.errorString().toStdString();
    }

    static Outcome Finish(QProcess& process) {
        Outcome outcome;
        outcome.finished = process.waitForFinished(WaitMs);
        outcome.status = process.exitStatus();
        outcome.exitCode = process.exitCode();
        outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
        return outcome;
    }

    // Plays a long song headless until `signal` comes; every note must end and the exit be clean.
    // (command_line_play_test.cpp)
    void PlayUntilSignal(int signal);

    Outcome Run(const QStringList& arguments, std::optional<QProcessEnvironment> env = {}) {
        QProcess process;
        Start(process, arguments, env ? *env : Terminal());
        return Finish(process);
    }

    QTemporaryDir folder;
};

// Exits normally with this code.
inline testing::AssertionResult ExitedWith(const Outcome& outcome, int code) {
    if (!outcome.finished) {
        return testing::AssertionFailure() << "did not finish";
    }
    if (outcome.status != QProcess::NormalExit) {
        return testing::AssertionFailure()
               << "crashed or was killed; stderr: " << outcome.err.toStdString();
    }
    if (outcome.exitCode != code) {
        return testing::AssertionFailure()
               << "exit " << outcome.exitCode << ", stderr: " << outcome.err.toStdString();
    }
    return testing::AssertionSuccess();
}

// Ends with a failure status and exactly one line on standard error that holds every one of
// `words`.
inline testing::AssertionResult FailedWithOneLine(const Outcome& outcome,
                                                  const QStringList& words) {
    if (!outcome.finished || outcome.status != QProcess::NormalExit || outcome.exitCode == 0) {
        return testing::AssertionFailure()
               << "exit " << outcome.exitCode << ", stderr: " << outcome.err.toStdString();
    }
    const QStringList lines = Lines(outcome.err);
    if (lines.size() != 1) {
        return testing::AssertionFailure() << lines.size() << " lines on stderr:\n"
                                           << outcome.err.toStdString();
    }
    for (const QString& word : words) {
        if (!lines.front().contains(word)) {
            return testing::AssertionFailure()
                   << "\"" << word.toStdString() << "\" not in: " << lines.front().toStdString();
        }
    }
    return testing::AssertionSuccess();
}

} // namespace tolvane::command_line
