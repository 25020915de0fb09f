/*
 * Spools rendered stereo floats to an unnamed temporary file and reads them back. Append gathers
 * samples in pending_ and writes them out once FlushSamples have collected. Rewind writes the
 * remainder and seeks to the start, after which Read returns whole frames. A failure's message
 * stays in error_, and Flush refuses to write while it is set.
 */
#include "audio/sample_scratch.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace tolvane {
namespace {

// Written to disk in pieces of this many samples.
constexpr std::size_t FlushSamples = 64 * 1024;

std::string Reason(int error) {
    return std::generic_category().message(error);
}

} // namespace

SampleScratch::SampleScratch() {
    std::error_code ignored;
    // The error code is ignored: an empty result falls back to /tmp.
    std::filesystem::path folder = std::filesystem::temp_directory_path(ignored);
    if (folder.empty()) {
        folder = "/tmp";
    }
#ifdef O_TMPFILE
    // O_TMPFILE opens a file with no name in the folder. Where the macro or the file system lacks
    // it, fd_ stays negative and the named file below is tried.
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
    if (fd_ < 0) {
        std::string pattern = (folder / "tolvane-audio-XXXXXX").string();
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        // Once unlinked, the file exists only while fd_ is open.
        if (fd_ >= 0) {
            ::unlink(pattern.c_str());
        }
    }
    if (fd_ < 0) {
        error_ = "cannot make a temporary file in " + folder.string() + ": " + Reason(errno);
    }
    pending_.reserve(FlushSamples);
}

SampleScratch::~SampleScratch() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool SampleScratch::Append(const float* samples, int frames) {
    const std::size_t count = 2 * static_cast<std::size_t>(frames);
    pending_.insert(pending_.end(), samples, samples + count);
    // Flush runs only once pending_ holds at least FlushSamples samples.
    return pending_.size() < FlushSamples || Flush();
}

bool SampleScratch::Flush() {
    if (!Ok()) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const char*>(pending_.data());
    std::size_t left = pending_.size() * sizeof(float);
    // write may take fewer bytes than asked, so the loop resumes after what it took, and it
    // retries a call interrupted by a signal (EINTR).
    while (left > 0) {
        const ssize_t written = ::write(fd_, bytes, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = "cannot write the rendered audio to a temporary file: " + Reason(errno);
            return false;
        }
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    // pending_ is cleared only after every byte has been written.
    pending_.clear();
    return true;
}

bool SampleScratch::Rewind() {
    if (!Flush()) {
        return false;
    }
    // lseek returns the new offset, so anything but 0 is a failure.
    if (::lseek(fd_, 0, SEEK_SET) != 0) {
        error_ = "cannot read the rendered audio back: " + Reason(errno);
        return false;
    }
    return true;
}

int SampleScratch::Read(float* out, int frames) {
    auto* bytes = reinterpret_cast<char*>(out);
    const std::size_t wanted = 2 * static_cast<std::size_t>(frames) * sizeof(float);
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t read = ::read(fd_, bytes + got, wanted - got);
        if (read < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = "cannot read the rendered audio back: " + Reason(errno);
            return -1;
        }
        // At end of file the loop stops early. The byte count is then rounded down to whole
        // frames, so 12 bytes give 1 frame.
        if (read == 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    return static_cast<int>(got / (2 * sizeof(float)));
}

} // namespace tolvane
