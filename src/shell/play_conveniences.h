#pragma once

#include "playback/transport.h"

#include <optional>

class QWidget;

namespace tolvane {

class MainMenu;
class PlaySession;
class SongDocument;
struct EditState;
struct WindowControls;

// What the window adds to its Play and Stop buttons: Space plays and stops, Loop Play repeats a
// range, and the play controls name their key and what the ruler does.
class PlayConveniences {
public:
    // Space is a shortcut of `window`.
    PlayConveniences(QWidget& window, const SongDocument& document, const EditState& edit,
                     PlaySession& play, const MainMenu& menu, const WindowControls& controls);

    // The range Loop Play repeats now, or none while it is off.
    std::optional<LoopRange> LoopRangeNow() const;

private:
    void SpaceKey();

    const SongDocument& document_;
    const EditState& edit_;
    PlaySession& play_;
    const MainMenu& menu_;
    const WindowControls& controls_;
};

} // namespace tolvane
