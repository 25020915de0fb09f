#pragma once

#include "files/atomic_file.h"

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace tolvane {

// The one way this program writes a file, whole (WriteFileAtomically) or in pieces (output too
// large to build in memory first, such as audio). A regular file is replaced only once the new
// one is complete: the pieces go to a new hidden file beside the target (".NAME.tmp-PID-N"), and
// Commit flushes it to disk and renames it over the target. Destroyed without a successful
// Commit, or ended by a termination signal in a command that asked for it
// (RemoveTemporaryCopiesOnTerminationSignals), it removes that copy and leaves the target as it
// was; copies that dead processes left of the same target are removed when a new one is made.
//
// The rules for what is found at the path:
// - A symbolic link is written through, except another user's link in a sticky folder that
//   everybody may write to (such as /tmp), which could send the write to any file of ours.
// - The copy is private from its creation and is given the mode and the group of the file it
//   replaces (a new file's usual mode when there is none) before a byte is in it; a file that may
//   not be written is refused, as writing it in place would be.
// - A device, or a pipe with a reader, is written in place (InPlace()): there is no file to
//   replace. A pipe that nobody reads is refused at once, never waited on.
// - A folder that does not allow new files refuses the write, also of a writable file in it,
//   with a reason that says so.
class ReplacingFile {
public:
    // Creates the copy (or opens the device or pipe); on failure Descriptor() is -1 and Error()
    // says why.
    explicit ReplacingFile(const std::string& path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The copy, open for reading and writing, or the device or pipe, open for writing; -1 when it
    // could not be opened.
    int Descriptor() const { return fd_; }
    const std::string& Error() const { return error_; }
    // Whether the descriptor is the target itself, a device or a pipe, which may not seek.
    bool InPlace() const { return inPlace_; }

    // Flushes, closes and renames the copy over the target (or closes the device or pipe).
    WriteResult Commit();

private:
    void OpenInPlace(bool pipe);
    void CreateCopy(const struct ::stat* old);
    void Discard();

    std::filesystem::path target_;
    std::filesystem::path folder_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    int kept_ = -1; // the copy's slot among the temporary copies kept for a signal handler
    bool inPlace_ = false;
    std::string error_;
};

} // namespace tolvane
