#pragma once

#include <QList>
#include <QString>

#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace tolvane {

// A menu item that starts a companion program by its file name.
struct LauncherItem {
    QAction* action;
    QString fileName;
};

// The window's menu bar: every menu and item with its caption, access key and shortcut.
class MainMenu {
public:
    explicit MainMenu(QMenuBar* bar);

    QMenu* mFile;
    QAction* mNew;
    QAction* mOpen;
    QAction* mSave;
    QAction* mSaveAs;
    QAction* mRecoverUnsaved;
    QMenu* n551; // "&Export"
    QAction* mExporttoMidi;
    QAction* mExportAudio; // "Audio File..."
    QAction* mExit;

    QMenu* mEdit;
    QAction* mUndo;
    QAction* mRedo;

    QMenu* midi_devices;
    QList<QAction*> Device; // item 0 "MIDI Mapper", item k + 1 the system's output k

    QMenu* mnutools;
    QMenu* mOptions;
    QAction* mUseAlphaBlending;

    QMenu* mExtra;
    QAction* mReverseNotes;
    QAction* mFlipNotes;
    QMenu* mnueffts;
    QMenu* mnusyn;

    QMenu* mvw;
    QMenu* mg;
    QMenu* mn1;

    QMenu* mnuhlp;
    QAction* mnuhlpabout;

    std::vector<LauncherItem> Launchers; // in menu order

    // Rebuilds the MIDI Device items: "MIDI Mapper", then one item per output name.
    void FillDevices(const QList<QString>& outputNames);

private:
    void BuildFileAndEditMenus(QMenuBar* bar);
    void BuildExtraMenu(QMenuBar* bar);
    void BuildViewWindowAndHelpMenus(QMenuBar* bar);
    QAction* AddLauncher(QMenu* menu, const QString& caption, const QString& fileName);
};

} // namespace tolvane
