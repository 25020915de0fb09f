/*
 * Turns the MIME data of a drag into a project or MIDI file to open, judged only by the extension
 * of the drag's first URL, and only when that URL names a local file.
 */
#include "shell/file_drop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace tolvane {

std::optional<DroppedFile> DroppedFileOf(const QMimeData& data) {
    if (!data.hasUrls() || data.urls().isEmpty() || !data.urls().front().isLocalFile()) {
        return std::nullopt;
    }
    const QString path = data.urls().front().toLocalFile();
    // Lower-cased first, so "Song.MIA" and "tune.MIDI" match too.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("mia")) {
        return DroppedFile{DroppedFile::Kind::Project, path};
    }
    if (suffix == QStringLiteral("mid") || suffix == QStringLiteral("midi")) {
        return DroppedFile{DroppedFile::Kind::MidiFile, path};
    }
    return std::nullopt;
}

} // namespace tolvane
