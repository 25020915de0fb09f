#pragma once

#include "files/atomic_file.h"
#include "song/song.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The project file (.mia): comma-separated decimal text, every line ending in CR LF.
//   lines 2t+1, 2t+2  the note cells and the instrument cells of track t, steps 0..L, where L is
//                     the track's last step holding a note cell (0 for an empty track)
//   line 17           the tempo between two spaces, " 120 "
//   line 18           the eight track instruments
//   lines 19 ...      extension lines (project_extensions.h), only where a song needs them
// Files of only the 16 grid lines (or 17, with the tempo) are read as well.

// The exact bytes of `song` as a project file.
std::string FormatProject(const Song& song);

// Writes `song` to `path`, replacing an existing file only by a complete new one.
WriteResult SaveProject(const std::string& path, const Song& song);

// What the reader replaced to make a file's values safe.
struct LoadRepairs {
    int noteCells = 0;            // cells outside the encoding, now empty (with instrument 0)
    int instrumentCells = 0;      // instruments of other cells outside 0..174, now 0
    int trackInstruments = 0;     // track instruments of line 18 outside 0..174, now 0
    std::optional<int> tempoRead; // a tempo outside 20..300 as the file held it...
    int tempoSet = 0;             // ...and the tempo it became, the nearest end of the range
    // What the extension lines held that could not be kept, each naming its line.
    std::vector<std::string> extensionLines;

    bool Any() const {
        return noteCells > 0 || instrumentCells > 0 || trackInstruments > 0 || tempoRead ||
               !extensionLines.empty();
    }
};

struct LoadResult {
    std::optional<Song> song; // set only when the whole file was read
    bool hadTempo = false; // false: the file had no tempo line and song->Tempo is the current one
    std::string error;     // why the file was refused, to be shown with its name
    LoadRepairs repairs;   // what was replaced to make the song safe
};

// Reads a project into a new song. `currentTempo` is kept when the file has no tempo line.
// A file that is not a project in a recoverable sense (fewer than 16 lines, a track line of more
// than 1001 values, a value that does not fit 16 bits) is refused; values that fit but lie outside
// the cell encoding or the instrument and tempo ranges are made safe. Any input is safe to give.
LoadResult ParseProject(std::string_view text, int currentTempo);

// Reads the file at `path` and parses it as ParseProject does; an unreadable file is refused with
// the system's reason.
LoadResult LoadProject(const std::string& path, int currentTempo);

// The message that tells what the reader replaced in the file `name`, for example
// "Some values in "song.mia" were replaced: 3 note cells and 1 instrument were out of range and
// have been cleared; the tempo 9999 was set to 300." Empty when nothing was replaced.
std::string DescribeRepairs(std::string_view name, const LoadRepairs& repairs);

// One field read as a number, as the program's files hold numbers (ReadNumberField): "2.5" is 2,
// "3.5" is 4, an empty or non-numeric field is 0; empty when it does not fit 16 bits.
std::optional<std::int16_t> ReadProjectValue(std::string_view field);

} // namespace tolvane
