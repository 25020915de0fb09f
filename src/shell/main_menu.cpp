/*
 * Builds the menu bar's menus from left to right (File, Edit, MIDI Device, Tools, Extra, View,
 * Window, Help) and stores each menu and action in MainMenu's public fields for other code to
 * connect. Items that start companion programs go through AddLauncher, which also appends them to
 * Launchers in menu order so ConnectLaunchers can wire them later. FillDevices can be called again
 * to rebuild the device items. ShowUnsavedSongs rebuilds the recovery submenu only when the song
 * list differs from the one it last saw.
 */
#include "shell/main_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace tolvane {

MainMenu::MainMenu(QMenuBar* bar) {
    BuildFileAndEditMenus(bar);
    // midi_devices must be set before FillDevices, which adds its items to it.
    midi_devices = bar->addMenu(QStringLiteral("&MIDI Device"));
    // Called with no outputs so the menu holds "MIDI Mapper" from the start; Device is still
    // empty, so nothing is removed.
    FillDevices({});
    mnutools = bar->addMenu(QStringLiteral("&Tools"));
    mOptions = mnutools->addMenu(QStringLiteral("&Options"));
    mUseAlphaBlending = mOptions->addAction(QStringLiteral("&Use Alpha Blending"));
    mUseAlphaBlending->setCheckable(true);
    mLoopPlay = mnutools->addAction(QStringLiteral("Loop Play"));
    mLoopPlay->setCheckable(true);
    mLoopPlay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    mRecord = mnutools->addAction(QStringLiteral("&Record"));
    mRecord->setCheckable(true);
    mRecord->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    mSetTempo = mnutools->addAction(QStringLiteral("Set &Tempo..."));
    mSetTempo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // The call order fixes the menu bar order: Extra comes after Tools, and View, Window and Help
    // come last.
    BuildExtraMenu(bar);
    BuildViewWindowAndHelpMenus(bar);
}

void MainMenu::BuildFileAndEditMenus(QMenuBar* bar) {
    mFile = bar->addMenu(QStringLiteral("&File"));
    mNew = mFile->addAction(QStringLiteral("&New"));
    mNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mOpen = mFile->addAction(QStringLiteral("&Open"));
    mOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mImportMidi = mFile->addAction(QStringLiteral("&Import MIDI File..."));
    mImportMidi->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    mRecentProjects = mFile->addMenu(QStringLiteral("Recent Projects"));
    mFile->addSeparator();
    mSave = mFile->addAction(QStringLiteral("&Save"));
    mSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mSaveAs = mFile->addAction(QStringLiteral("Save as..."));
    mRecoverUnsaved = mFile->addAction(QStringLiteral("Recover Unsaved Song"));
    // Created with mFile as parent but never added to it; ShowUnsavedSongs attaches it as the
    // submenu of mRecoverUnsaved when there are several songs.
    mRecoverUnsavedSongs = new QMenu(mFile);
    mFile->addSeparator();
    n551 = mFile->addMenu(QStringLiteral("&Export"));
    // A launcher inside the Export submenu, so that submenu's aboutToShow rechecks it.
    AddLauncher(n551, QStringLiteral("&Write CD"), QStringLiteral("Tolvane DiscForge.exe"));
    n551->addSeparator();
    mExporttoMidi = n551->addAction(QStringLiteral("&MIDI File..."));
    mExporttoMidi->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mExportAudio = n551->addAction(QStringLiteral("&Audio File..."));
    mExportAudio->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    mFile->addSeparator();
    mExit = mFile->addAction(QStringLiteral("E&xit"));
    mExit->setShortcut(QKeySequence(Qt::Key_F4));

    mEdit = bar->addMenu(QStringLiteral("&Edit"));
    mUndo = mEdit->addAction(QStringLiteral("&Undo"));
    mUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mRedo = mEdit->addAction(QStringLiteral("&Redo"));
    // Two sequences; the first is the one an action reports as its shortcut.
    mRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    mEdit->addSeparator();
    mSetVelocity = mEdit->addAction(QStringLiteral("Set &Velocity..."));
    mSetVelocity->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
}

void MainMenu::ShowUnsavedSongs(const QList<QPair<QString, QString>>& songs, bool enabled,
                                const std::function<void(const QString& path)>& recover) {
    // The enabled state is updated on every call, before the early return for an unchanged list.
    mRecoverUnsaved->setEnabled(enabled && !songs.isEmpty());
    // With the same songs, the existing actions stay, keeping the recover callback from when the
    // list last changed.
    if (songs == unsavedSongs_) {
        return;
    }
    unsavedSongs_ = songs;
    // clear() removes the old song actions, and their connections go with them.
    mRecoverUnsavedSongs->clear();
    for (const auto& [path, caption] : songs) {
        QObject::connect(mRecoverUnsavedSongs->addAction(caption), &QAction::triggered,
                         mRecoverUnsavedSongs, [recover, path = path] { recover(path); });
    }
    // With zero or one song the item has no submenu, and passing null removes an earlier one; with
    // two or more songs, the item opens the list.
    mRecoverUnsaved->setMenu(songs.size() > 1 ? mRecoverUnsavedSongs : nullptr);
}

void MainMenu::BuildExtraMenu(QMenuBar* bar) {
    mExtra = bar->addMenu(QStringLiteral("Extra"));
    mReverseNotes = mExtra->addAction(QStringLiteral("Reverse Notes"));
    mFlipNotes = mExtra->addAction(QStringLiteral("Flip Notes"));
    mExtra->addSeparator();
    mnueffts = mExtra->addMenu(QStringLiteral("&Effects"));
    AddLauncher(mnueffts, QStringLiteral("&Tolvane Effects Rack"),
                QStringLiteral("Tolvane Effects Rack.exe"));
    mExtra->addSeparator();
    mnusyn = mExtra->addMenu(QStringLiteral("&Synths"));
    struct Synth {
        const char* caption;
        const char* file;
        bool separatorAfter;
    };
    // 13 synths with separators after 7 of them; the last has none, so no separator trails the
    // menu.
    const Synth synths[] = {
        {"&Tolvane Aurel", "Tolvane Aurel Synthesizer.exe", false},
        {"&Tolvane Brio", "Tolvane Brio Synth.exe", false},
        {"&Tolvane Cirro", "Tolvane Cirro Synth.exe", true},
        {"&Tolvane Ringwarp", "Tolvane Ringwarp.exe", true},
        {"&Tolvane Keyhall", "Tolvane Keyhall.exe", false},
        {"&Tolvane Dorado", "Tolvane Dorado.exe", true},
        {"&Tolvane Elmwood", "Tolvane Elmwood.exe", false},
        {"Tolvane &Fenix", "Tolvane Fenix.exe", true},
        {"&Tolvane Gyre", "Tolvane Gyre.exe", true},
        {"&Tolvane Halo", "Tolvane Halo.exe", true},
        {"&Tolvane Istra", "Tolvane Istra.exe", false},
        {"&Tolvane Jovan", "Tolvane Jovan.exe", true},
        {"&Tolvane Kestrel", "Tolvane Kestrel.exe", false},
    };
    for (const Synth& synth : synths) {
        // The table holds plain C strings, so each is turned into a QString here.
        AddLauncher(mnusyn, QString::fromLatin1(synth.caption), QString::fromLatin1(synth.file));
        if (synth.separatorAfter) {
            mnusyn->addSeparator();
        }
    }
    mExtra->addSeparator();
    // AddLauncher returns the action so its shortcut can be set in place; the launcher test
    // expects Ctrl+K.
    AddLauncher(mExtra, QStringLiteral("&On-Screen Keyboard"), QString::fromLatin1(KeyboardFile))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
}

void MainMenu::BuildViewWindowAndHelpMenus(QMenuBar* bar) {
    mvw = bar->addMenu(QStringLiteral("&View"));
    // The file name comes from the shared constant so that a built-in map keyed by file name can
    // match this item.
    AddLauncher(mvw, QStringLiteral("&Audio Mixer"), QString::fromLatin1(AudioMixerFile));
    mvw->addSeparator();
    mg = mvw->addMenu(QStringLiteral("&Audio"));
    AddLauncher(mg, QStringLiteral("&Spectrum Analyzer"), QStringLiteral("Tolvane Nadir.exe"));
    mvw->addSeparator();
    AddLauncher(mvw, QStringLiteral("&Metronome"), QString::fromLatin1(MetronomeFile));
    mvw->addSeparator();
    mZoomIn = mvw->addAction(QStringLiteral("Zoom &In"));
    mZoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    mZoomOut = mvw->addAction(QStringLiteral("Zoom &Out"));
    mZoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    mActualSize = mvw->addAction(QStringLiteral("Act&ual Size"));
    mActualSize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    mWholeSong = mvw->addAction(QStringLiteral("&Whole Song"));
    mWholeSong->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));

    mn1 = bar->addMenu(QStringLiteral("&Window"));
    AddLauncher(mn1, QStringLiteral("&Score..."), QStringLiteral("Tolvane Quill.exe"));

    mnuhlp = bar->addMenu(QStringLiteral("&Help"));
    mnuhlpabout = mnuhlp->addAction(QStringLiteral("&About Tolvane Corlune Pro..."));
}

QAction* MainMenu::AddLauncher(QMenu* menu, const QString& caption, const QString& fileName) {
    QAction* action = menu->addAction(caption);
    // Aggregate order is action, fileName, menu; the menu is kept so ConnectLaunchers can group
    // items by it.
    Launchers.push_back({action, fileName, menu});
    return action;
}

void MainMenu::FillDevices(const QList<QString>& outputNames) {
    // Each old device action is taken out of the menu and deleted before the list is rebuilt, so
    // repeated calls do not pile up items.
    for (QAction* action : Device) {
        midi_devices->removeAction(action);
        delete action;
    }
    Device.clear();
    // "MIDI Mapper" is always item 0, which puts output k at index k + 1.
    Device.append(midi_devices->addAction(QStringLiteral("MIDI Mapper")));
    // name is taken by value, so replace edits a copy. For example, "A&B" becomes "A&&B", which
    // shows as "A&B" with no access key.
    for (QString name : outputNames) {
        // A port name is shown as it is: an ampersand in it is no access key.
        Device.append(
            midi_devices->addAction(name.replace(QLatin1Char('&'), QStringLiteral("&&"))));
    }
    for (QAction* action : Device) {
        action->setCheckable(true);
    }
}

} // namespace tolvane
