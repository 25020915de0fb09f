#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

// Interleaved stereo float samples kept on disk between the render and the encoding, so that a
// long song never sits in memory whole. The file has no name (it is unlinked at once, or made
// without one), so nothing is left behind whatever happens to the program.
class SampleScratch {
public:
    // In the system's temporary folder (TMPDIR, else /tmp); on failure Error() says why.
    SampleScratch();
    ~SampleScratch();
    SampleScratch(const SampleScratch&) = delete;
    SampleScratch& operator=(const SampleScratch&) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    // Appends frames; false (with Error()) when they could not be written.
    bool Append(const float* samples, int frames);
    // Makes everything appended readable and starts reading at the first frame.
    bool Rewind();
    // Reads up to `frames` frames into `out`; returns the frames read, 0 at the end, -1 on error.
    int Read(float* out, int frames);

private:
    bool Flush();

    int fd_ = -1;
    std::vector<float> pending_;
    std::string error_;
};

} // namespace tolvane
