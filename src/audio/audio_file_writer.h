#pragma once

#include "audio/audio_format.h"

#include <cstdint>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace tolvane {

// Encodes interleaved stereo float samples into an open file through libsndfile: WAV with 16-bit
// samples, FLAC at compression level 5 or Ogg Vorbis at quality 0.6. Both 16-bit formats get the
// same samples: x times 32767, rounded, so that full scale (1.0) is the largest 16-bit value;
// samples beyond full scale are clipped, not wrapped.
class AudioFileWriter {
public:
    // Writes into the file open at `fd` (which stays open and belongs to the caller); on failure
    // Error() says why. A WAV file into a device or a pipe, which cannot seek back to complete the
    // header, gets a header with the final sizes of `frames` frames first (then exactly that many
    // are to be written); -1: not known, for a regular file only.
    AudioFileWriter(int fd, AudioFormat format, int sampleRate, std::int64_t frames = -1);
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    bool Write(const float* samples, int frames);
    // Completes the file (its header, the encoder's last pages); false with Error() on failure.
    bool Finish();

private:
    void Fail(const char* what);
    void StartStream(int sampleRate, std::int64_t frames);
    bool WriteStream(int frames);

    SNDFILE* file_ = nullptr;
    int streamFd_ = -1; // the device or pipe a WAV file goes to directly, or -1
    bool pcm_ = false;
    std::vector<std::int16_t> pcmSamples_;
    std::string error_;
};

} // namespace tolvane
