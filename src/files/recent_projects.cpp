#include "files/recent_projects.h"

#include "files/regular_file.h"

#include <algorithm>
#include <filesystem>

namespace tolvane {

namespace {

// What is read of the file: it holds eight paths, so anything longer is not the program's.
constexpr std::size_t MaxListBytes = 64 * 1024;
constexpr std::size_t MaxPathBytes = 4096;

// A line that can be a listed project: an absolute path of printable text.
bool IsListablePath(const std::string& line) {
    return !line.empty() && line.front() == '/' && line.size() < MaxPathBytes &&
           std::none_of(line.begin(), line.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7f;
           });
}

} // namespace

// Only a regular file is read, and only its start: a pipe, a device or a huge file is no list
// and must neither block nor fill the memory. A line cut off by the end of what is read is
// skipped.
const std::vector<std::string>& RecentProjects::Load() {
    paths_.clear();
    const std::string text = ReadRegularFileStart(file_, MaxListBytes);
    const std::size_t end = text.size() < MaxListBytes ? text.size() : text.find_last_of('\n') + 1;
    for (std::size_t start = 0; start < end && paths_.size() < Limit;) {
        const std::size_t next = std::min(text.find('\n', start), end);
        std::string line = text.substr(start, next - start);
        start = next + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (IsListablePath(line) && std::find(paths_.begin(), paths_.end(), line) == paths_.end()) {
            paths_.push_back(line);
        }
    }
    return paths_;
}

WriteResult RecentProjects::Add(const std::string& path) {
    Load();
    if (!IsListablePath(path)) {
        return {true, {}}; // a name the list would not read back is not listed
    }
    std::erase(paths_, path);
    paths_.insert(paths_.begin(), path);
    if (paths_.size() > Limit) {
        paths_.resize(Limit);
    }
    return Write();
}

WriteResult RecentProjects::Remove(const std::string& path) {
    Load();
    std::erase(paths_, path);
    return Write();
}

WriteResult RecentProjects::Clear() {
    paths_.clear();
    return Write();
}

WriteResult RecentProjects::Write() {
    std::string text;
    for (const std::string& path : paths_) {
        text += path;
        text += '\n';
    }
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ignored);
    return WriteFileAtomically(file_, text);
}

} // namespace tolvane
