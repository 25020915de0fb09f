/*
 * Adds the metronome, count-in and swing commands to the menus and keeps the play session's click
 * settings in step with them. The constructor finds the metronome launcher item, reads the
 * remembered choices, adds Count-In under Options and Swing after Set Tempo, then decides whether
 * the built-in metronome stands in for the companion. Whenever that decision, the metronome choice
 * or the count-in changes, ApplyClicks sends both settings to play. Connect makes the object a
 * child of the window and returns the callback the launcher runs when the companion cannot be
 * started.
 */
#include "shell/rhythm_commands.h"

#include "document/song_document.h"
#include "platform/launcher.h"
#include "platform/options_store.h"
#include "playback/play_session.h"
#include "shell/main_menu.h"
#include "shell/number_dialog.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

namespace tolvane {

RhythmCommands::RhythmCommands(Parts parts) : QObject(parts.window), parts_(std::move(parts)) {
    MainMenu& menu = parts_.menu;
    // Only the item for the metronome's file is taken; with none, metronome_ stays null and
    // ShowWhetherBuiltIn returns at once.
    for (const LauncherItem& item : menu.Launchers) {
        if (item.fileName == QString::fromLatin1(MainMenu::MetronomeFile)) {
            metronome_ = item.action;
            item.menu->installEventFilter(this);
        }
    }
    // The store is read once here, while each later change reopens it to write.
    const OptionsStore options = OptionsStore::InFolder(parts_.configDir);
    metronomeOn_ = options.Flag(MetronomeKey, false);

    countIn_ = menu.mOptions->addAction(QStringLiteral("&Count-In"));
    countIn_->setObjectName(QStringLiteral("mCountIn"));
    countIn_->setCheckable(true);
    countIn_->setChecked(options.Flag(CountInKey, false));
    connect(countIn_, &QAction::toggled, this, [this](bool on) {
        OptionsStore::InFolder(parts_.configDir).SetFlag(CountInKey, on);
        ApplyClicks();
    });

    swing_ = new QAction(QStringLiteral("&Swing..."), menu.mnutools);
    swing_->setObjectName(QStringLiteral("mSwing"));
    const QList<QAction*> tools = menu.mnutools->actions();
    // insertAction puts Swing before the action after Set Tempo; e.g. [A, Set Tempo, B] gives
    // index 1, so Swing goes before B, and with Set Tempo last, nullptr appends it.
    const qsizetype tempo = tools.indexOf(menu.mSetTempo);
    menu.mnutools->insertAction(tempo + 1 < tools.size() ? tools[tempo + 1] : nullptr, swing_);
    connect(swing_, &QAction::triggered, this, [this] { AskSwing(); });

    ShowWhetherBuiltIn();
}

RhythmCommands::BuiltIn RhythmCommands::Connect(Parts parts) {
    // The window owns it through its QObject parent, so the captured pointer lasts as long as the
    // window.
    auto* commands = new RhythmCommands(std::move(parts));
    return {QString::fromLatin1(MainMenu::MetronomeFile),
            [commands] { commands->MetronomeChosen(); }};
}

// The launcher shows each item's state when its menu is about to show; the metronome's own look
// follows once the menu shows.
bool RhythmCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        // The companion is looked up afresh on every show, so installing or removing it while
        // running changes the item's look.
        ShowWhetherBuiltIn();
    }
    // The event is never consumed, so the menu still shows normally.
    return QObject::eventFilter(watched, event);
}

void RhythmCommands::ShowWhetherBuiltIn() {
    if (metronome_ == nullptr) {
        return;
    }
    const QString file = QString::fromLatin1(MainMenu::MetronomeFile);
    builtIn_ = Launcher::FromEnvironment(parts_.appDir).Find(file).isEmpty();
    // With the companion found the item is not checkable, but metronomeOn_ is kept for when the
    // companion goes again.
    metronome_->setCheckable(builtIn_);
    if (builtIn_) {
        metronome_->setChecked(metronomeOn_);
        metronome_->setToolTip(
            QStringLiteral("Clicks on every beat during play: no \"%1\" in the program's folder or "
                           "on PATH")
                .arg(Launcher::NamesLookedFor(file).join(QStringLiteral("\" or \""))));
    }
    ApplyClicks();
}

// The item was chosen and its companion could not be started: the built-in metronome takes the
// check mark the item has now (an item that was not checkable, its companion gone since its menu
// showed, becomes the built-in one as it was).
void RhythmCommands::MetronomeChosen() {
    // Qt flips a checkable action's check before triggered fires, so isChecked is already the new
    // choice.
    if (metronome_->isCheckable()) {
        metronomeOn_ = metronome_->isChecked();
        OptionsStore::InFolder(parts_.configDir).SetFlag(MetronomeKey, metronomeOn_);
    }
    ShowWhetherBuiltIn();
}

void RhythmCommands::ApplyClicks() {
    // The built-in metronome clicks only while it stands in and is chosen; count-in does not
    // depend on it.
    parts_.play.SetClicks({builtIn_ && metronomeOn_, countIn_->isChecked()});
}

void RhythmCommands::AskSwing() {
    if (swingDialog_ == nullptr) {
        swingDialog_ = new NumberDialog(
            parts_.window, {QStringLiteral("Swing"), QStringLiteral("SwingField"),
                            QStringLiteral("The swing is a whole number from %1 to %2:")
                                .arg(MinSwing)
                                .arg(MaxSwing),
                            MinSwing, MaxSwing});
        swingDialog_->setObjectName(QStringLiteral("SwingDialog"));
    }
    swingDialog_->Ask(
        QStringLiteral("Swing in percent, %1 (straight) to %2; 66 is about a triplet shuffle:")
            .arg(MinSwing)
            .arg(MaxSwing),
        parts_.document.Current().Swing, [this](int swing) {
            // Change makes this one history step, and the play session gets the swing directly so
            // the play in progress hears it at once.
            parts_.document.Change("Swing", [swing](Song& song) { song.Swing = swing; });
            parts_.play.SetSwing(swing);
        });
}

} // namespace tolvane
