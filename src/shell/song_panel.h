#pragma once

#include <functional>

namespace tolvane {

class BoardController;
class ChannelSender;
class NoteAuditions;
class PlaySession;
class SongDocument;
class TempoDialog;
struct EditState;
struct WindowControls;

// The controls above the board that show the song and the edit track: the tempo bar and its
// label, the instrument list, the edit track's buttons and the hide boxes. Each handler changes
// the document or the edit state first and the widgets follow.
class SongPanel {
public:
    SongPanel(SongDocument& document, EditState& edit, ChannelSender& sender,
              NoteAuditions& auditions, PlaySession& play, BoardController& board,
              WindowControls& controls);

    // Connects the panel's controls to the handlers below and gives them their tooltips.
    void Connect(std::function<void()> giveFocusToBoard);

    // The program itself sets the instrument list (start-up, New, Open): no audition.
    void SetQuiet(bool quiet) { quiet_ = quiet; }

    // The instrument choice (the list's Click): with a selection, the edit track's notes in it get
    // the instrument; it becomes the edit track's instrument, the list shows it, its set-up goes
    // out on the edit track's channel and, unless the program itself chose, it sounds for a
    // quarter of a second.
    void ChooseInstrument(int instrument);

    // Click of an edit track's button: the hide boxes follow, the track's instrument is sent and
    // chosen again, the board is redrawn.
    void TrackSelClick(int index);
    // Click of a hide box.
    void TrackHideClick(int index);

    // The tempo bar, its label and tooltip, and the step time of play follow the song's tempo.
    void ShowTempo();
    // Tools > Set Tempo... and a double-click on the tempo number: the tempo typed in a small box
    // is one change, as a release of the tempo bar is. Also during play.
    void AskTempo();
    // A whole song came in (opened, recovered, undone): its tempo, and the edit track's instrument
    // in the list and on its channel. The notes keep the instruments they hold.
    void ShowSong();
    // A new song came in (New): every track shown and open to editing, track 1 the edit track, the
    // new song's tempo, and instrument 0 chosen and on track 1's channel.
    void ShowNewSong();

private:
    void SetToolTips();
    // The tempo bar moved, or a tempo was typed.
    void SetTempo(int tempo);
    void Audition();

    SongDocument& document_;
    EditState& edit_;
    ChannelSender& sender_;
    NoteAuditions& auditions_;
    PlaySession& play_;
    BoardController& board_;
    WindowControls& controls_;
    std::function<void()> giveFocusToBoard_;
    TempoDialog* tempoDialog_ = nullptr; // a child of the window, made when first asked for
    bool quiet_ = false;
};

} // namespace tolvane
