/*
 * A number box for the tempo: NumberDialog gets a title, a field name, a range message and the
 * MinTempo to MaxTempo limits, and Ask adds the prompt, the current tempo and the callback.
 */
#include "shell/tempo_dialog.h"

#include "song/song.h"

namespace tolvane {

TempoDialog::TempoDialog(QWidget* window)
    : NumberDialog(
          window,
          {QStringLiteral("Set Tempo"), QStringLiteral("TempoField"),
           QStringLiteral("The tempo is a whole number from %1 to %2:").arg(MinTempo).arg(MaxTempo),
           MinTempo, MaxTempo}) {
    setObjectName(QStringLiteral("SetTempoDialog"));
}

void TempoDialog::Ask(int tempo, std::function<void(int)> apply) {
    NumberDialog::Ask(QStringLiteral("Beats per minute, %1 to %2:").arg(MinTempo).arg(MaxTempo),
                      tempo, std::move(apply));
}

} // namespace tolvane
