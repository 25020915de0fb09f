#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace tolvane {

// A menu item that starts a companion program by its file name.
struct LauncherItem {
    QAction* action;
    QString fileName;
    QMenu* menu; // the menu the item is in
};

// The window's menu bar: every menu and item with its caption, access key and shortcut.
class MainMenu {
public:
    explicit MainMenu(QMenuBar* bar);

    QMenu* mFile;
    QAction* mNew;
    QAction* mOpen;
    QAction* mImportMidi;   // "Import MIDI File..."
    QMenu* mRecentProjects; // filled by RecentProjectsMenu
    QAction* mSave;
    QAction* mSaveAs;
    QAction* mRecoverUnsaved;
    QMenu* mRecoverUnsavedSongs; // the songs to recover, when there are several
    QMenu* n551;                 // "&Export"
    QAction* mExporttoMidi;
    QAction* mExportAudio; // "Audio File..."
    QAction* mExit;

    QMenu* mEdit;
    QAction* mUndo;
    QAction* mRedo;
    QAction* mSetVelocity; // "Set &Velocity...": of the edit track's selected notes

    QMenu* midi_devices;
    QList<QAction*> Device; // item 0 "MIDI Mapper", item k + 1 the system's output k

    QMenu* mnutools;
    QMenu* mOptions;
    QAction* mUseAlphaBlending;
    QAction* mLoopPlay; // checkable, for the session
    QAction* mRecord;   // checkable, for the session: play writes the notes played
    QAction* mSetTempo; // "Set &Tempo...": the tempo typed in a box

    QMenu* mExtra;
    QAction* mReverseNotes;
    QAction* mFlipNotes;
    QMenu* mnueffts;
    QMenu* mnusyn;

    QMenu* mvw;
    QAction* mZoomIn;     // Ctrl+= and Ctrl++
    QAction* mZoomOut;    // Ctrl+-
    QAction* mActualSize; // Ctrl+0
    QAction* mWholeSong;  // Ctrl+Shift+F
    QMenu* mg;
    QMenu* mn1;

    QMenu* mnuhlp;
    QAction* mnuhlpabout;

    std::vector<LauncherItem> Launchers; // in menu order
    // The companion of View > Audio Mixer, whose item opens the built-in mixer when it is missing.
    static constexpr const char* AudioMixerFile = "Tolvane Mixdesk.exe";
    // The companion of View > Metronome, whose item is the built-in metronome when it is missing.
    static constexpr const char* MetronomeFile = "Tolvane Pulse.exe";
    // The companion of Extra > On-Screen Keyboard; missing, the built-in keyboard opens.
    static constexpr const char* KeyboardFile = "Tolvane Lumen.exe";

    // Rebuilds the MIDI Device items: "MIDI Mapper", then one item per output name.
    void FillDevices(const QList<QString>& outputNames);

    // The kept unsaved songs, newest first, each with its menu caption: one is recovered by
    // "Recover Unsaved Song" itself, several are listed in a submenu of it. `recover` runs with
    // the chosen song's path.
    void ShowUnsavedSongs(const QList<QPair<QString, QString>>& songs, bool enabled,
                          const std::function<void(const QString& path)>& recover);

private:
    void BuildFileAndEditMenus(QMenuBar* bar);
    void BuildExtraMenu(QMenuBar* bar);
    void BuildViewWindowAndHelpMenus(QMenuBar* bar);
    QAction* AddLauncher(QMenu* menu, const QString& caption, const QString& fileName);

    QList<QPair<QString, QString>> unsavedSongs_;
};

} // namespace tolvane
