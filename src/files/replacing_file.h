#pragma once

#include "files/atomic_file.h"

#include <filesystem>
#include <string>

namespace tolvane {

// A file written in pieces that replaces the file at its path only once it is complete, for
// output too large to build in memory first (WriteFileAtomically builds it whole). The pieces go
// to a new hidden file beside the target; Commit flushes it to disk and renames it over the
// target. A ReplacingFile destroyed without a successful Commit removes its temporary file and
// leaves the target as it was. The same rules as WriteFileAtomically hold: a symbolic link is
// written through, an existing file keeps its permission bits, and one that may not be written
// is refused.
class ReplacingFile {
public:
    // Creates the temporary file; on failure Descriptor() is -1 and Error() says why.
    explicit ReplacingFile(const std::string& path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The temporary file, open for reading and writing; -1 when it could not be created.
    int Descriptor() const { return fd_; }
    const std::string& Error() const { return error_; }

    // Flushes, closes and renames the temporary file over the target.
    WriteResult Commit();

private:
    void Discard();

    std::filesystem::path target_;
    std::filesystem::path folder_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool replacing_ = false;
    unsigned mode_ = 0;
    std::string error_;
};

} // namespace tolvane
