/*
 * Encodes interleaved stereo floats into an open file descriptor in one of two ways. Regular files
 * and every FLAC or Ogg file go through libsndfile, while a WAV bound for a device or pipe with a
 * known frame count is written by hand as a fixed header followed by raw little-endian 16-bit
 * samples. Write turns samples into 16-bit values for WAV and FLAC and passes floats straight
 * through for Ogg. The first error is kept in error_; after that, Write refuses to write, and
 * Finish closes the libsndfile handle and reports Ok().
 */
#include "audio/audio_file_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

int SndfileFormat(AudioFormat format) {
    switch (format) {
    case AudioFormat::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFormat::Ogg:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFormat::Wav:
        break;
    }
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

// libsndfile words a system error "System error : No space left on device."; the reason alone is
// what the user needs.
std::string Reason(SNDFILE* file) {
    std::string text = sf_strerror(file);
    const std::string prefix = "System error : ";
    if (text.starts_with(prefix)) {
        text.erase(0, prefix.size());
    }
    // Trims any run of trailing dots and newlines, so "System error : No space left on device."
    // becomes "No space left on device".
    while (!text.empty() && (text.back() == '.' || text.back() == '\n')) {
        text.pop_back();
    }
    return text;
}

// Whether `fd` can take a file written in any order: a regular file (a device or a pipe cannot).
bool IsRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

void PutLittleEndian(unsigned char* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes counts as failure, so the loop cannot spin forever on a descriptor
        // that accepts nothing.
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

AudioFileWriter::AudioFileWriter(int fd, AudioFormat format, int sampleRate, std::int64_t frames) {
    // Only WAV with a known frame count going to a non-regular file is streamed by hand; frames ==
    // -1, FLAC, Ogg or a regular file all go through libsndfile.
    if (format == AudioFormat::Wav && frames >= 0 && !IsRegularFile(fd)) {
        streamFd_ = fd;
        pcm_ = true;
        StartStream(sampleRate, frames);
        return;
    }
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SndfileFormat(format);
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) {
        // file_ is null here, so Reason reports libsndfile's error from the failed open.
        error_ = Reason(nullptr);
        return;
    }
    // WAV and FLAC get shorts converted in Write; Ogg gets the floats as they are.
    pcm_ = format != AudioFormat::Ogg;
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (format == AudioFormat::Flac) {
        double level = 5.0 / 8.0; // libsndfile maps 0..1 onto FLAC's levels 0..8
        sf_command(file_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    } else if (format == AudioFormat::Ogg) {
        double quality = 0.6;
        sf_command(file_, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
}

// The canonical 44-byte header of 16-bit stereo PCM, its sizes those of `frames` frames.
void AudioFileWriter::StartStream(int sampleRate, std::int64_t frames) {
    constexpr std::int64_t FrameBytes = 4;
    // The RIFF size 36 + 4 × frames must fit in 32 bits, so frames may be at most (4294967295 −
    // 36) / 4 = 1073741814, about 6.7 hours at 44.1 kHz.
    if (frames > (std::numeric_limits<std::uint32_t>::max() - 36) / FrameBytes) {
        error_ = "the song is too long for a WAV file";
        return;
    }
    const auto dataBytes = static_cast<std::uint32_t>(frames * FrameBytes);
    // Preset fields: fmt chunk length 16, format 1 (integer PCM), 2 channels; the sizes, rate,
    // byte rate, block align and bit depth are filled in below.
    unsigned char header[44] = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V', 'E',
                                'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   2,   0};
    PutLittleEndian(header + 4, 36 + dataBytes, 4);
    PutLittleEndian(header + 24, static_cast<std::uint32_t>(sampleRate), 4);
    PutLittleEndian(header + 28, static_cast<std::uint32_t>(sampleRate) * FrameBytes, 4);
    PutLittleEndian(header + 32, FrameBytes, 2);
    PutLittleEndian(header + 34, 16, 2);
    std::memcpy(header + 36, "data", 4);
    PutLittleEndian(header + 40, dataBytes, 4);
    if (!WriteAll(streamFd_, header, sizeof header)) {
        error_ = std::generic_category().message(errno);
    }
}

bool AudioFileWriter::WriteStream(int frames) {
    // Relies on Write having just filled pcmSamples_ with exactly `frames` frames; 4 bytes a frame
    // is 2 channels × 2 bytes, the full buffer.
    std::vector<unsigned char> bytes(2 * pcmSamples_.size());
    for (std::size_t i = 0; i < pcmSamples_.size(); ++i) {
        PutLittleEndian(&bytes[2 * i], static_cast<std::uint16_t>(pcmSamples_[i]), 2);
    }
    if (!WriteAll(streamFd_, bytes.data(), 4 * static_cast<std::size_t>(frames))) {
        error_ = std::generic_category().message(errno);
        return false;
    }
    return true;
}

AudioFileWriter::~AudioFileWriter() {
    if (file_ != nullptr) {
        sf_close(file_);
    }
}

void AudioFileWriter::Fail(const char* what) {
    // The first reason wins; `what` is used only when libsndfile has nothing useful to say.
    if (error_.empty()) {
        error_ = Reason(file_);
        if (error_.empty() || error_ == "No Error") {
            error_ = what;
        }
    }
}

bool AudioFileWriter::Write(const float* samples, int frames) {
    if (!Ok()) {
        return false;
    }
    if (pcm_) {
        pcmSamples_.resize(2 * static_cast<std::size_t>(frames));
        for (std::size_t i = 0; i < pcmSamples_.size(); ++i) {
            // Clamping before scaling keeps lrint inside the int16 range: 1.0 gives 32767 and −1.0
            // gives −32767, so −32768 never appears.
            const float scaled = std::clamp(samples[i], -1.0F, 1.0F) * 32767.0F;
            pcmSamples_[i] = static_cast<std::int16_t>(std::lrint(scaled));
        }
        if (streamFd_ >= 0) {
            return WriteStream(frames);
        }
        if (sf_writef_short(file_, pcmSamples_.data(), frames) != frames) {
            Fail("the audio could not be written");
            return false;
        }
        return true;
    }
    if (sf_writef_float(file_, samples, frames) != frames) {
        Fail("the audio could not be written");
        return false;
    }
    return true;
}

bool AudioFileWriter::Finish() {
    // The streamed header already carries the final sizes, so there is nothing to complete; the
    // result is whether every write succeeded.
    if (streamFd_ >= 0) {
        return Ok();
    }
    if (file_ == nullptr) {
        return false;
    }
    // An error left behind by earlier writes is recorded before closing, since sf_close may still
    // succeed.
    if (sf_error(file_) != SF_ERR_NO_ERROR) {
        Fail("the audio could not be written");
    }
    const int closed = sf_close(file_);
    file_ = nullptr;
    // A close failure is recorded only when no earlier error exists, so the first reason is kept.
    if (closed != 0 && Ok()) {
        error_ = sf_error_number(closed);
    }
    return Ok();
}

} // namespace tolvane
