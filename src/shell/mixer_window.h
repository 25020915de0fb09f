#pragma once

#include "song/track_mix.h"

#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QSlider;
class QToolButton;

namespace tolvane {

// The "Audio Mixer" window: one strip per track in the track's colour and number, with its
// instrument's name, a volume fader (0..127), a pan slider (0..127, shown as L/C/R), Mute and
// Solo; and a strip for the master volume of the built-in synthesizer. It shows what it is given
// and reports what the user does, keeping nothing of its own; each control takes the keyboard
// (Tab between them, the arrows and Page Up/Down on a slider, Space on a button) and has a
// tooltip. Non-modal: it stays open beside the main window, also during play.
class MixerWindow : public QWidget {
    Q_OBJECT
public:
    explicit MixerWindow(QWidget* owner);

    // Shows the tracks' mix and instruments (list entries, "0 Acoustic Grand Piano"), without
    // reporting them back.
    void ShowMix(const SongMix& mix, const std::array<QString, TrackCount>& instruments);
    void ShowMasterVolume(int volume);

    // "C" for the centre 64, else "L" or "R" and how far from it: "L44", "R63".
    static QString PanText(int pan);

signals:
    void VolumeChanged(int track, int volume);
    void PanChanged(int track, int pan);
    void MuteClicked(int track, bool muted);
    void SoloClicked(int track, bool soloed);
    void MasterVolumeChanged(int volume);
    // A fader or pan slider of a track is dragged with the mouse, from press to release.
    void DragStarted();
    void DragEnded(const QString& what); // "Volume" or "Pan"

private:
    struct Strip {
        QLabel* Number = nullptr;
        QLabel* Instrument = nullptr;
        QSlider* Volume = nullptr;
        QLabel* VolumeValue = nullptr;
        QSlider* Pan = nullptr;
        QLabel* PanValue = nullptr;
        QToolButton* Mute = nullptr;
        QToolButton* Solo = nullptr;
    };

    QWidget* BuildStrip(int track);
    QWidget* BuildMasterStrip();
    void ConnectStrip(int track);
    void ShowValues(int track);

    std::array<Strip, TrackCount> strips_;
    std::array<QString, TrackCount> instruments_;
    QSlider* master_ = nullptr;
    QLabel* masterValue_ = nullptr;
};

} // namespace tolvane
