/*
 * Builds the mixer window from one strip per track plus a master strip, and turns the user's moves
 * on those widgets into the window's signals. Each strip's widgets are kept in strips_, so that
 * ShowMix can later set them with the sliders' signals blocked; showing a mix is then never
 * reported back as a change. Volume and pan report every step through valueChanged, and a mouse
 * drag is also framed by DragStarted and DragEnded. Mute and Solo report only the user's clicks.
 * The master slider is separate from the strips and only feeds MasterVolumeChanged.
 */
#include "shell/mixer_window.h"

#include "board/board_colors.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvane {

namespace {

constexpr int StripWidth = 64;
constexpr int FaderHeight = 160;

// Object names the tests find controls by, numbered from 1: Name("Volume", 0) gives
// "MixerVolume1".
QString Name(const char* kind, int track) {
    return QStringLiteral("Mixer%1%2").arg(QLatin1String(kind)).arg(track + 1);
}

// Faders and pan sliders share this setup; a Page Up or Page Down moves by 8, so the master at 100
// goes to 92.
QSlider* Slider(Qt::Orientation orientation, int value, QWidget* parent) {
    auto* slider = new QSlider(orientation, parent);
    slider->setRange(0, MaxControllerValue);
    slider->setValue(value);
    slider->setSingleStep(1);
    slider->setPageStep(8);
    slider->setFocusPolicy(Qt::StrongFocus);
    return slider;
}

QLabel* CentredLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Half the strip less a gap, 28 pixels, so Mute and Solo fit side by side in the 64-pixel strip.
QToolButton* ToggleButton(const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFixedWidth(StripWidth / 2 - 4);
    return button;
}

// The track's number on its colour, in black or white, whichever reads better on it.
void PaintNumber(QLabel* label, int track) {
    const Color color = TrackColors[static_cast<std::size_t>(track)];
    // Weighted brightness of the colour on a 0..255 scale: for pure yellow (255, 255, 0) it is
    // (76245 + 149685) / 1000 = 225, so the number is drawn black; below 128 it is drawn white.
    const int luma = (299 * color.R + 587 * color.G + 114 * color.B) / 1000;
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(color.OpaqueRgb()));
    palette.setColor(QPalette::WindowText, luma < 128 ? Qt::white : Qt::black);
    label->setPalette(palette);
    // Without this the label does not paint its Window colour behind the text.
    label->setAutoFillBackground(true);
}

} // namespace

MixerWindow::MixerWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("AudioMixer"));
    setWindowTitle(QStringLiteral("Audio Mixer"));
    auto* layout = new QHBoxLayout(this);
    for (int t = 0; t < TrackCount; ++t) {
        layout->addWidget(BuildStrip(t));
        ConnectStrip(t);
    }
    layout->addSpacing(12);
    layout->addWidget(BuildMasterStrip());
    // The window takes exactly its layout's size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Escape closes the window, since it has no button of its own for that.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

QWidget* MixerWindow::BuildStrip(int track) {
    auto* strip = new QWidget(this);
    strip->setFixedWidth(StripWidth);
    // strips_ is filled here and read by ConnectStrip, ShowMix and ShowValues, so each strip must
    // be built before its track is connected or shown.
    Strip& s = strips_[static_cast<std::size_t>(track)];
    s.Number = CentredLabel(strip);
    s.Number->setText(QString::number(track + 1));
    s.Number->setToolTip(QStringLiteral("Track %1").arg(track + 1));
    PaintNumber(s.Number, track);
    s.Instrument = CentredLabel(strip);
    s.Volume = Slider(Qt::Vertical, DefaultVolume, strip);
    s.Volume->setObjectName(Name("Volume", track));
    s.Volume->setFixedHeight(FaderHeight);
    s.Volume->setToolTip(
        QStringLiteral("Volume of track %1 (0 to 127, 100 as it comes)").arg(track + 1));
    s.Volume->setAccessibleName(QStringLiteral("Volume of track %1").arg(track + 1));
    s.VolumeValue = CentredLabel(strip);
    s.Pan = Slider(Qt::Horizontal, CentrePan, strip);
    s.Pan->setObjectName(Name("Pan", track));
    s.Pan->setToolTip(QStringLiteral("Pan of track %1, left to right; percussion sounds stay "
                                     "in the centre")
                          .arg(track + 1));
    s.Pan->setAccessibleName(QStringLiteral("Pan of track %1").arg(track + 1));
    s.PanValue = CentredLabel(strip);
    s.Mute = ToggleButton(QStringLiteral("M"), strip);
    s.Mute->setObjectName(Name("Mute", track));
    s.Mute->setToolTip(QStringLiteral("Mute track %1").arg(track + 1));
    s.Solo = ToggleButton(QStringLiteral("S"), strip);
    s.Solo->setObjectName(Name("Solo", track));
    s.Solo->setToolTip(QStringLiteral("Solo track %1: only soloed tracks sound").arg(track + 1));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(s.Mute);
    buttons->addWidget(s.Solo);
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(s.Number);
    column->addWidget(s.Instrument);
    column->addWidget(s.Volume, 0, Qt::AlignHCenter);
    column->addWidget(s.VolumeValue);
    column->addWidget(s.Pan);
    column->addWidget(s.PanValue);
    column->addLayout(buttons);
    // Fills the value labels from the sliders' defaults; the instrument name stays empty until
    // ShowMix gives one.
    ShowValues(track);
    return strip;
}

QWidget* MixerWindow::BuildMasterStrip() {
    auto* strip = new QWidget(this);
    strip->setFixedWidth(StripWidth);
    auto* caption = CentredLabel(strip);
    caption->setText(QStringLiteral("Master"));
    master_ = Slider(Qt::Vertical, DefaultVolume, strip);
    master_->setObjectName(QStringLiteral("MixerMaster"));
    master_->setFixedHeight(FaderHeight);
    master_->setToolTip(QStringLiteral("Master volume of the built-in synthesizer (MIDI Mapper); "
                                       "not part of the song"));
    master_->setAccessibleName(QStringLiteral("Master volume"));
    masterValue_ = CentredLabel(strip);
    masterValue_->setText(QString::number(DefaultVolume));
    // The label follows each change the user makes; ShowMasterVolume blocks this connection, so it
    // sets the label itself.
    connect(master_, &QSlider::valueChanged, this, [this](int volume) {
        masterValue_->setText(QString::number(volume));
        emit MasterVolumeChanged(volume);
    });
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption);
    // An empty label, so the master fader starts at the same height as the track faders.
    column->addWidget(CentredLabel(strip)); // level with the instrument names
    column->addWidget(master_, 0, Qt::AlignHCenter);
    column->addWidget(masterValue_);
    column->addStretch();
    return strip;
}

void MixerWindow::ConnectStrip(int track) {
    const Strip& s = strips_[static_cast<std::size_t>(track)];
    // valueChanged fires for each step from keys, the wheel or a drag, so every intermediate value
    // is reported.
    connect(s.Volume, &QSlider::valueChanged, this,
            [this, track](int volume) { emit VolumeChanged(track, volume); });
    connect(s.Pan, &QSlider::valueChanged, this,
            [this, track](int pan) { emit PanChanged(track, pan); });
    connect(s.Mute, &QToolButton::clicked, this,
            [this, track](bool checked) { emit MuteClicked(track, checked); });
    connect(s.Solo, &QToolButton::clicked, this,
            [this, track](bool checked) { emit SoloClicked(track, checked); });
    // The drag signals come only from a mouse press and release on the handle; they name the
    // slider kind so the step can be labelled, but they do not carry the track.
    for (QSlider* slider : {s.Volume, s.Pan}) {
        const QString what = slider == s.Volume ? QStringLiteral("Volume") : QStringLiteral("Pan");
        connect(slider, &QSlider::sliderPressed, this, [this] { emit DragStarted(); });
        connect(slider, &QSlider::sliderReleased, this, [this, what] { emit DragEnded(what); });
    }
}

void MixerWindow::ShowMix(const SongMix& mix, const std::array<QString, TrackCount>& instruments) {
    instruments_ = instruments;
    for (int t = 0; t < TrackCount; ++t) {
        const Strip& s = strips_[static_cast<std::size_t>(t)];
        const TrackMix& m = mix[static_cast<std::size_t>(t)];
        // The blockers keep setValue from emitting VolumeChanged and PanChanged, so a shown mix is
        // not taken for a new change. Mute and Solo need no blocker because clicked is emitted for
        // a click, not for setChecked.
        const QSignalBlocker volume(s.Volume);
        const QSignalBlocker pan(s.Pan);
        s.Volume->setValue(m.Volume);
        s.Pan->setValue(m.Pan);
        s.Mute->setChecked(m.Mute);
        s.Solo->setChecked(m.Solo);
        ShowValues(t);
    }
}

void MixerWindow::ShowValues(int track) {
    const Strip& s = strips_[static_cast<std::size_t>(track)];
    s.VolumeValue->setText(QString::number(s.Volume->value()));
    s.PanValue->setText(PanText(s.Pan->value()));
    // The name is cut with an ellipsis to fit 62 pixels, the strip width less 2; the full name
    // stays in the tooltip.
    const QString& name = instruments_[static_cast<std::size_t>(track)];
    s.Instrument->setText(
        s.Instrument->fontMetrics().elidedText(name, Qt::ElideRight, StripWidth - 2));
    s.Instrument->setToolTip(name);
}

void MixerWindow::ShowMasterVolume(int volume) {
    const QSignalBlocker blocker(master_);
    master_->setValue(volume);
    // Reads the slider back instead of using volume, so the label shows the value after the slider
    // has clamped it to 0..MaxControllerValue.
    masterValue_->setText(QString::number(master_->value()));
}

// Distance from CentrePan: 20 gives "L44", and 127 gives "R63".
QString MixerWindow::PanText(int pan) {
    if (pan == CentrePan) {
        return QStringLiteral("C");
    }
    return pan < CentrePan ? QStringLiteral("L%1").arg(CentrePan - pan)
                           : QStringLiteral("R%1").arg(pan - CentrePan);
}

} // namespace tolvane
