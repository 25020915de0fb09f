#pragma once

#include <QString>

#include <optional>

class QMimeData;

namespace tolvane {

// A file dragged onto the window: the first of the files dragged, when it is one the window can
// take in.
struct DroppedFile {
    enum class Kind { Project, MidiFile };
    Kind kind = Kind::Project;
    QString path;

    bool operator==(const DroppedFile&) const = default;
};

// The first local file of the drag, when its name ends in ".mia" (a project) or ".mid" or ".midi"
// (a Standard MIDI File), in any case; nothing otherwise.
std::optional<DroppedFile> DroppedFileOf(const QMimeData& data);

} // namespace tolvane
