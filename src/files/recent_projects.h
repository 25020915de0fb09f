#pragma once

#include "files/atomic_file.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {

// The projects opened or saved last, newest first, kept in a text file of one path a line so that
// every session sees the same list. Each change reads the file afresh first, so that a change made
// by another session in the meantime is kept; a missing or unreadable file is an empty list. Only
// a regular file's first 64 KiB are read, and lines that are no absolute path of printable text
// are skipped, so whatever stands at the file's place is read at once and in little memory.
class RecentProjects {
public:
    static constexpr std::size_t Limit = 8;

    explicit RecentProjects(std::string file) : file_(std::move(file)) {}

    // Reads the file again and returns the list.
    const std::vector<std::string>& Load();
    const std::vector<std::string>& Paths() const { return paths_; }

    // Puts `path` first, moving it up when it is listed already, and keeps the eight newest.
    WriteResult Add(const std::string& path);
    WriteResult Remove(const std::string& path);
    WriteResult Clear();

    const std::string& File() const { return file_; }

private:
    WriteResult Write();

    std::string file_;
    std::vector<std::string> paths_;
};

} // namespace tolvane
