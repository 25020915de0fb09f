#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class QAction;
class QWidget;

namespace tolvane {

class MainMenu;
class NumberDialog;
class PlaySession;
class SongDocument;

// The beat and the feel of play:
// - View > Metronome: while its companion is not found, a check item, remembered between runs,
//   that makes play and Loop Play click on every beat; with the companion found it starts that
//   program as the other companion items do and looks as it always did;
// - Tools > Options > Count-In, remembered: a bar of clicks before play starts;
// - Tools > Swing...: a box asks for the song's swing, 50 (straight) to 75 %, set as one step of
//   the history and at once for the play in progress.
class RhythmCommands : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QWidget* window;
        MainMenu& menu;
        SongDocument& document;
        PlaySession& play;
        QString configDir; // where the choices are remembered
        QString appDir;    // the program's folder, where the companion is looked for first
    };
    // What View > Metronome does when its companion is not found, for ConnectLaunchers.
    using BuiltIn = std::pair<const QString, std::function<void()>>;

    explicit RhythmCommands(Parts parts);

    // Makes the commands, a child of the window, and returns the Metronome item's built-in.
    static BuiltIn Connect(Parts parts);

    QAction* MetronomeItem() const { return metronome_; }
    QAction* CountInItem() const { return countIn_; }
    QAction* SwingItem() const { return swing_; }

    // The keys of the remembered choices in the options file.
    static constexpr const char* MetronomeKey = "play.metronome";
    static constexpr const char* CountInKey = "play.count-in";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the built-in metronome stands in for the companion now, and the item's look.
    void ShowWhetherBuiltIn();
    void MetronomeChosen();
    void ApplyClicks();
    void AskSwing();

    Parts parts_;
    QAction* metronome_ = nullptr;
    QAction* countIn_;
    QAction* swing_;
    bool builtIn_ = false;                // the companion is not found
    bool metronomeOn_ = false;            // the built-in metronome's choice
    NumberDialog* swingDialog_ = nullptr; // a child of the window, made when first asked for
};

} // namespace tolvane
