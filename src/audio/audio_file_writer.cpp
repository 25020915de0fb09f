#include "audio/audio_file_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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
    while (!text.empty() && (text.back() == '.' || text.back() == '\n')) {
        text.pop_back();
    }
    return text;
}

} // namespace

AudioFileWriter::AudioFileWriter(int fd, AudioFormat format, int sampleRate) {
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SndfileFormat(format);
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) {
        error_ = Reason(nullptr);
        return;
    }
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

AudioFileWriter::~AudioFileWriter() {
    if (file_ != nullptr) {
        sf_close(file_);
    }
}

void AudioFileWriter::Fail(const char* what) {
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
            const float scaled = std::clamp(samples[i], -1.0F, 1.0F) * 32767.0F;
            pcmSamples_[i] = static_cast<std::int16_t>(std::lrint(scaled));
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
    if (file_ == nullptr) {
        return false;
    }
    if (sf_error(file_) != SF_ERR_NO_ERROR) {
        Fail("the audio could not be written");
    }
    const int closed = sf_close(file_);
    file_ = nullptr;
    if (closed != 0 && Ok()) {
        error_ = sf_error_number(closed);
    }
    return Ok();
}

} // namespace tolvane
