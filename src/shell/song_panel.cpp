/*
 * Connects the window's tempo bar, tempo label, instrument combo and track buttons to the song
 * document, the edit state, the MIDI sender and the play session. Connect wires the controls'
 * signals to these methods and stores the focus callback the track clicks use, so it must run
 * before any click. Tempo and instrument edits go through SongDocument::Change under a name for
 * the undo history, then are shown and sent. Each method that sends a program first sets
 * sender_.MsgTrack, the sender state they share. ShowTempo alone carries the tempo to the bar,
 * label, tooltip and play session.
 */
#include "shell/song_panel.h"

#include "document/song_document.h"
#include "editing/edit_state.h"
#include "editing/instrument_choice.h"
#include "midi/channel_sender.h"
#include "midi/instrument_catalogue.h"
#include "midi/note_auditions.h"
#include "playback/play_session.h"
#include "playback/tempo.h"
#include "shell/board_controller.h"
#include "shell/tempo_dialog.h"
#include "shell/window_controls.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace tolvane {

namespace {

// The row the audition of an instrument sounds: MIDI note 60, for a quarter of a second.
constexpr int AuditionRow = 67;
constexpr int AuditionMs = 250;

// Runs an action on a double-click of the left button on the widget it watches and belongs to.
class DoubleClickWatcher : public QObject {
public:
    // The watcher is parented to the watched widget, so it is deleted with that widget and the new
    // in Connect needs no delete.
    DoubleClickWatcher(QWidget* widget, std::function<void()> action)
        : QObject(widget), action_(std::move(action)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            action_();
            // Returning true consumes the double-click, so the widget itself never sees it.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

} // namespace

SongPanel::SongPanel(SongDocument& document, EditState& edit, ChannelSender& sender,
                     NoteAuditions& auditions, PlaySession& play, BoardController& board,
                     WindowControls& controls)
    : document_(document), edit_(edit), sender_(sender), auditions_(auditions), play_(play),
      board_(board), controls_(controls) {}

void SongPanel::Connect(std::function<void()> giveFocusToBoard) {
    giveFocusToBoard_ = std::move(giveFocusToBoard);
    const WindowControls& c = controls_;
    // Every bar move becomes a Tempo change. ShowTempo sets the bar with its signals blocked, so
    // its own setValue does not come back here.
    QObject::connect(c.HScroll2, &QScrollBar::valueChanged, c.HScroll2,
                     [this](int value) { SetTempo(value); });
    // A drag of the tempo bar is one change, from the press to the release.
    QObject::connect(c.HScroll2, &QScrollBar::sliderPressed, c.HScroll2,
                     [this] { document_.BeginGesture(); });
    QObject::connect(c.HScroll2, &QScrollBar::sliderReleased, c.HScroll2,
                     [this] { document_.EndGesture("Tempo"); });
    // activated fires only on a user's choice, so the setCurrentIndex calls below do not run
    // ChooseInstrument again.
    QObject::connect(c.Combo1, &QComboBox::activated, c.Combo1,
                     [this](int index) { ChooseInstrument(index); });
    for (int t = 0; t < static_cast<int>(c.TrackSel.size()); ++t) {
        QObject::connect(c.TrackSel[t], &QToolButton::clicked, c.TrackSel[t],
                         [this, t] { TrackSelClick(t); });
        QObject::connect(c.TrackHide[t], &QToolButton::clicked, c.TrackHide[t],
                         [this, t] { TrackHideClick(t); });
    }
    new DoubleClickWatcher(c.TempoLabel, [this] { AskTempo(); });
    SetToolTips();
}

void SongPanel::SetToolTips() {
    const WindowControls& c = controls_;
    for (int t = 0; t < TrackCount; ++t) {
        c.TrackSel[t]->setToolTip(QStringLiteral("Edit track %1").arg(t + 1));
        c.TrackHide[t]->setToolTip(
            QStringLiteral("Hide track %1 from drawing, play and export").arg(t + 1));
    }
    c.Combo1->setToolTip(QStringLiteral("The edit track's instrument; with a selection, also "
                                        "that of the edit track's notes in it"));
}

void SongPanel::ChooseInstrument(int instrument) {
    // A value of -1 becomes 0, and anything past the catalogue's end becomes its last entry.
    instrument = std::clamp(instrument, 0, InstrumentCatalogue::Count - 1);
    document_.Change("Instrument",
                     [&](Song& song) { ApplyInstrumentChoice(song, edit_, instrument); });
    controls_.Combo1->setCurrentIndex(instrument);
    // The track is set before SendProgram so the program goes to the edit track's channel.
    sender_.MsgTrack = edit_.EditTrack;
    sender_.SendProgram(instrument);
    if (!quiet_) {
        Audition();
    }
}

// Each audition ends its own note, on the channel and key it struck, whatever is chosen
// meanwhile; a choice made during an audition of the same note sounds its full quarter second too.
void SongPanel::Audition() {
    sender_.MsgTrack = edit_.EditTrack;
    const NoteAddress note = sender_.AddressOfRow(AuditionRow);
    auditions_.Begin(note);
    // The combo is the timer's context, so if the combo is destroyed first, the pending End is
    // dropped.
    QTimer::singleShot(AuditionMs, Qt::PreciseTimer, controls_.Combo1,
                       [this, note] { auditions_.End(note); });
}

void SongPanel::TrackSelClick(int index) {
    // Focus moves to the board even when the selection is refused.
    giveFocusToBoard_();
    if (!edit_.SelectTrack(index)) {
        return;
    }
    for (int t = 0; t < TrackCount; ++t) {
        // Each hide button is enabled by CanHideTrack under the new edit track.
        controls_.TrackHide[t]->setEnabled(edit_.CanHideTrack(t));
    }
    sender_.MsgTrack = index;
    sender_.SendProgram(document_.Current().TrackInst[index]);
    // ChooseInstrument then shows the track's instrument in the combo, passes it through Change as
    // Instrument, and auditions it unless quiet_ is set.
    ChooseInstrument(document_.Current().TrackInst[index]);
    board_.Redraw();
}

void SongPanel::TrackHideClick(int index) {
    giveFocusToBoard_();
    // The button's new state is only a request; setChecked then shows what the edit state
    // accepted.
    edit_.SetHidden(index, controls_.TrackHide[index]->isChecked());
    controls_.TrackHide[index]->setChecked(edit_.IsHidden(index));
    controls_.TrackSel[index]->setEnabled(edit_.CanSelectTrack(index));
    // The play session is handed the song together with the new hidden set.
    play_.SongChanged(document_.Current(), edit_.Hidden);
    board_.Redraw();
}

void SongPanel::SetTempo(int tempo) {
    document_.Change("Tempo",
                     [tempo](Song& song) { song.Tempo = static_cast<std::int16_t>(tempo); });
    ShowTempo();
}

void SongPanel::AskTempo() {
    // The dialog is created on the first ask, under the label's top-level window, and reused
    // afterwards.
    if (tempoDialog_ == nullptr) {
        tempoDialog_ = new TempoDialog(controls_.TempoLabel->window());
    }
    // An accepted number goes through SetTempo, the same Tempo change that a bar move makes.
    tempoDialog_->Ask(document_.Current().Tempo, [this](int tempo) { SetTempo(tempo); });
}

void SongPanel::ShowTempo() {
    const int tempo = document_.Current().Tempo;
    {
        // The bar is blocked so that setValue does not emit valueChanged and record a second Tempo
        // change.
        const QSignalBlocker blocker(controls_.HScroll2);
        controls_.HScroll2->setValue(tempo);
    }
    play_.SetTempo(tempo);
    controls_.TempoLabel->setText(QString::fromStdString(TempoLabelText(tempo)));
    controls_.HScroll2->setToolTip(QStringLiteral("%1 beats per minute").arg(tempo));
}

void SongPanel::ShowSong() {
    ShowTempo();
    const int instrument = document_.Current().TrackInst[edit_.EditTrack];
    controls_.Combo1->setCurrentIndex(instrument);
    sender_.MsgTrack = edit_.EditTrack;
    sender_.SendProgram(instrument);
}

void SongPanel::ShowNewSong() {
    const WindowControls& c = controls_;
    for (int t = 0; t < TrackCount; ++t) {
        c.TrackSel[t]->setEnabled(true);
        c.TrackHide[t]->setEnabled(true);
    }
    edit_.ShowAllTracks();
    for (int t = 0; t < TrackCount; ++t) {
        c.TrackHide[t]->setChecked(false);
    }
    c.TrackSel[0]->setChecked(true);
    TrackSelClick(0);
    // This button is disabled after TrackSelClick, which had set it by CanHideTrack.
    c.TrackHide[0]->setEnabled(false);
    ShowTempo();
    sender_.MsgTrack = 0;
    sender_.SendProgram(0);
    // Track 0's instrument is then set to 0 through Change as Instrument, sent, and auditioned
    // unless quiet_ is set.
    ChooseInstrument(0);
}

} // namespace tolvane
