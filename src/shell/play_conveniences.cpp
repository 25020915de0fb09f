/*
 * Space and the Loop Play menu item are tied to the play session, and the play controls get their
 * tooltips. Space clicks whichever of Play or Stop fits the current state, so it runs the same
 * handlers as a mouse click. Toggling Loop Play during play hands the session the range
 * LoopRangeNow builds at that moment.
 */
#include "shell/play_conveniences.h"

#include "document/song_document.h"
#include "editing/edit_state.h"
#include "playback/loop_play.h"
#include "playback/play_session.h"
#include "shell/main_menu.h"
#include "shell/ruler_overlay.h"
#include "shell/window_controls.h"

#include <QAction>
#include <QShortcut>
#include <QToolButton>

namespace tolvane {

PlayConveniences::PlayConveniences(QWidget& window, const SongDocument& document,
                                   const EditState& edit, PlaySession& play, const MainMenu& menu,
                                   const WindowControls& controls)
    : document_(document), edit_(edit), play_(play), menu_(menu), controls_(controls) {
    // Space is the window's: it never reaches a button or the instrument list, and an open menu
    // or dialog keeps it.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), &window);
    space->setContext(Qt::WindowShortcut);
    // Held down, Space would otherwise switch between play and stop on every repeat.
    space->setAutoRepeat(false);
    QObject::connect(space, &QShortcut::activated, space, [this] { SpaceKey(); });

    QObject::connect(menu_.mLoopPlay, &QAction::toggled, menu_.mLoopPlay, [this] {
        // With Loop Play just switched off, LoopRangeNow gives none, and SetLoop receives that
        // too.
        if (play_.Playing()) {
            play_.SetLoop(LoopRangeNow());
        }
    });

    controls_.PlayAndStop[0]->setToolTip(QStringLiteral("Play (Space)"));
    controls_.PlayAndStop[1]->setToolTip(QStringLiteral("Stop (Space)"));
    controls_.TopBarOverlay->setToolTip(QStringLiteral("Click to set the play position"));
}

// What the Play button does while stopped, what the Stop button does while playing.
void PlayConveniences::SpaceKey() {
    // Index 1 is Stop, shown while playing; index 0 is Play.
    controls_.PlayAndStop[play_.Playing() ? 1 : 0]->click();
}

std::optional<LoopRange> PlayConveniences::LoopRangeNow() const {
    if (!menu_.mLoopPlay->isChecked()) {
        return std::nullopt;
    }
    // A selection counts only once its end is set; otherwise both bounds pass as -1.
    const bool complete = edit_.HasSelection() && edit_.SelEnd >= 0;
    const StepRange selection = edit_.SelectionRange();
    // The song end is found with the tracks SilencedTracks picks from the mix and the hidden set.
    return LoopPlayRange(
        complete ? selection.First : -1, complete ? selection.Last : -1, edit_.InsertPos,
        FindSongEnd(document_.Current(), SilencedTracks(document_.Current().Mix, edit_.Hidden)));
}

} // namespace tolvane
