#pragma once

// A main window for tests: its MIDI output records every message instead of sounding, its dialogs
// answer from a script, and its folders are temporary.

#include "midi/midi_output.h"
#include "shell/dialogs.h"
#include "shell/form1.h"
#include "test_support/fake_midi_input.h"
#include "test_support/qt_printers.h"
#include "test_support/recording_port_factory.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <vector>

namespace tolvane {

class ScriptedDialogs : public Dialogs {
public:
    QStringList messages;            // every message shown, in order
    QStringList warnings;            // those of them shown with the warning icon...
    QStringList warningDetails;      // ...and their detailed texts
    std::deque<bool> okAnswers;      // answers to AskOkCancel; OK when none is left
    std::deque<bool> restoreAnswers; // answers to AskRestoreDiscard; Discard when none is left
    std::deque<QString> fileNames;   // answers to the file dialogs; cancelled when none is left
    QStringList fileDialogTitles;    // every file dialog's title, in order
    QStringList fileDialogFilters;
    QStringList fileDialogStarts;     // where each file dialog started
    std::deque<QString> fileTypes;    // the types chosen in save dialogs; else the first one
    QStringList checkBoxCaptions;     // the check box of each save dialog that had one
    std::deque<bool> checkBoxAnswers; // their states chosen; else as they were shown

    QStringList messageDetails;     // the detail of each message, empty when it has none
    QStringList messageInformative; // the text below each message's line, empty when none

    void ShowMessage(const QString& text, const QString& detail = {},
                     const QString& informative = {}) override {
        messages << text;
        messageDetails << detail;
        messageInformative << informative;
    }
    void ShowWarning(const QString& text, const QString& detail) override {
        messages << text;
        warnings << text;
        warningDetails << detail;
    }
    bool AskOkCancel(const QString& text) override {
        messages << text;
        if (okAnswers.empty()) {
            return true;
        }
        const bool answer = okAnswers.front();
        okAnswers.pop_front();
        return answer;
    }
    bool AskRestoreDiscard(const QString& text) override {
        messages << text;
        if (restoreAnswers.empty()) {
            return false;
        }
        const bool answer = restoreAnswers.front();
        restoreAnswers.pop_front();
        return answer;
    }
    QString AskOpenFileName(const QString& title, const QString& filter, const QString& initialName,
                            const QString& startPath) override {
        return Answer(title, filter, initialName, startPath);
    }
    QString AskSaveFileName(const QString& title, const QString& filter, const QString& initialName,
                            const QString& startPath, QString* chosenType,
                            DialogCheckBox* checkBox = nullptr) override {
        if (checkBox != nullptr) {
            checkBoxCaptions << checkBox->Caption;
            if (!checkBoxAnswers.empty() && !fileNames.empty()) { // a cancel leaves it
                checkBox->Checked = checkBoxAnswers.front();
                checkBoxAnswers.pop_front();
            }
        }
        if (chosenType != nullptr) {
            *chosenType = filter.section(QStringLiteral(";;"), 0, 0);
            if (!fileTypes.empty()) {
                *chosenType = fileTypes.front();
                fileTypes.pop_front();
            }
        }
        return Answer(title, filter, initialName, startPath);
    }

private:
    QString Answer(const QString& title, const QString& filter, const QString& initialName,
                   const QString& startPath) {
        fileDialogTitles << title;
        fileDialogFilters << filter;
        fileDialogStarts << startPath;
        if (fileNames.empty()) {
            return initialName;
        }
        QString answer = fileNames.front();
        fileNames.pop_front();
        return answer;
    }
};

struct TestWindowOptions {
    std::vector<std::string> deviceNames;
    int synthOpenResult = 0;
    QString commandLinePath;
    QString dataDir;                 // the recovery folder; a temporary one when empty
    std::deque<bool> restoreAnswers; // answers to the offers of start-up
    // The program's and the configuration folder; empty: folders inside the window's own
    // temporary folder.
    QString appDir;
    QString configDir;
    // The time of play (none: the steady clock) and the time the ports stamp their events with
    // (none: the steady clock).
    PlayClock* playClock = nullptr;
    RecordingPort::Clock portClock;

    static TestWindowOptions WithDevices(std::vector<std::string> names) {
        TestWindowOptions options;
        options.deviceNames = std::move(names);
        return options;
    }
    static TestWindowOptions WithProject(QString path) {
        TestWindowOptions options;
        options.commandLinePath = std::move(path);
        return options;
    }
    static TestWindowOptions InDataFolder(QString folder, std::deque<bool> restoreAnswers = {}) {
        TestWindowOptions options;
        options.dataDir = std::move(folder);
        options.restoreAnswers = std::move(restoreAnswers);
        return options;
    }
};

class TestWindow {
public:
    explicit TestWindow(const TestWindowOptions& options = {}) {
        auto factory =
            std::make_unique<RecordingPortFactory>(options.deviceNames, options.portClock);
        factory->SetOpenResult(-1, options.synthOpenResult);
        ports = factory.get();
        output = std::make_unique<MidiOutput>(std::move(factory));
        Form1Options form;
        form.output = output.get();
        form.input = &input;
        form.dialogs = &dialogs;
        form.appDir =
            options.appDir.isEmpty() ? folder.filePath(QStringLiteral("app")) : options.appDir;
        form.configDir = options.configDir.isEmpty() ? folder.filePath(QStringLiteral("config"))
                                                     : options.configDir;
        form.playClock = options.playClock;
        form.keyStorePath = folder.filePath(QStringLiteral("config/registry.ini"));
        form.commandLinePath = options.commandLinePath;
        dialogs.restoreAnswers = options.restoreAnswers;
        form.dataDir =
            options.dataDir.isEmpty() ? folder.filePath(QStringLiteral("data")) : options.dataDir;
        window = std::make_unique<Form1>(form);
    }

    // The built-in synthesizer's port, which start-up opens.
    RecordingPort* Synth() const { return ports->Port(-1); }

    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    RecordingPortFactory* ports = nullptr;
    std::unique_ptr<MidiOutput> output;
    FakeMidiInput input{{"Fake Keyboard", "Fake Pads & Knobs"}};
    std::unique_ptr<Form1> window;
};

} // namespace tolvane
