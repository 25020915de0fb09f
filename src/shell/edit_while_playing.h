#pragma once

#include <QObject>
#include <QString>

class QAction;

namespace tolvane {

class MainMenu;
class PlaySession;
struct WindowControls;

// Tools > Options > Edit While Playing, remembered between runs, and the lock of the controls
// during play that it sets. Off (the default), play locks the tool frames, the instrument list,
// Return to Start and the menu commands that change or write the song, and the board belongs to
// play until its end. On, play locks only New, Open and Import MIDI File (the commands that
// replace the song; the recent projects, drops and recovery keep to play's lock themselves), and
// the play session follows every change of the song and of the hidden tracks.
class EditWhilePlaying : public QObject {
    Q_OBJECT
public:
    EditWhilePlaying(QObject* parent, const MainMenu& menu, const WindowControls& controls,
                     PlaySession& play, QString configDir);

    QAction* Action() const { return action_; }
    bool On() const;

    // Locks the controls for play, or unlocks them after it.
    void Lock(bool locked);
    // Whether editing the song is locked now: during play with the option off.
    bool EditsLocked() const;
    // Whether the board ignores presses: from Play until the end of play with the option off.
    bool BoardHeld() const;

    // The key of the remembered choice in the options file.
    static constexpr const char* OptionKey = "play.edit-while-playing";

private:
    void SetOn(bool on);

    const MainMenu& menu_;
    const WindowControls& controls_;
    PlaySession& play_;
    QString configDir_;
    QAction* action_;
    bool locked_ = false;
};

} // namespace tolvane
