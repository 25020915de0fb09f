#include "files/recent_projects.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tolvane {

const std::vector<std::string>& RecentProjects::Load() {
    paths_.clear();
    std::ifstream in(file_, std::ios::binary);
    std::string line;
    while (paths_.size() < Limit && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && std::find(paths_.begin(), paths_.end(), line) == paths_.end()) {
            paths_.push_back(line);
        }
    }
    return paths_;
}

WriteResult RecentProjects::Add(const std::string& path) {
    Load();
    if (path.empty() || path.find('\n') != std::string::npos) {
        return {true, {}}; // a name a line cannot hold is not listed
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
