#include "files/midi_import_survey.h"

#include "song/song.h"
#include "song/track_mix.h"

#include <algorithm>
#include <optional>
#include <string>

namespace tolvane {
namespace {

constexpr std::size_t MaxNameLength = 40; // characters of a part's name in the report

// What the survey learns of one track chunk.
struct ChunkFacts {
    bool HoldsNotes = false;
    int FirstChannel = 0;   // of its first note
    ChannelEvent FirstNote; // where it is
    std::string Name;       // its first track name that is not blank
};

// How many continuation bytes follow a UTF-8 lead byte; none for a byte that leads nothing.
std::optional<int> ContinuationBytesOf(std::uint8_t lead) {
    if (lead < 0x80) {
        return 0;
    }
    if (lead >= 0xC2 && lead < 0xE0) {
        return 1;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        return 2;
    }
    if (lead >= 0xF0 && lead < 0xF5) {
        return 3;
    }
    return std::nullopt;
}

// The characters of a name as code points: UTF-8 when the bytes are valid UTF-8, else one
// character a byte (Latin-1), which older programs wrote.
std::u32string CodePoints(std::span<const std::uint8_t> bytes) {
    std::u32string text;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::uint8_t lead = bytes[i];
        const std::optional<int> continuation = ContinuationBytesOf(lead);
        if (!continuation || bytes.size() - i <= static_cast<std::size_t>(*continuation)) {
            return std::u32string(bytes.begin(), bytes.end());
        }
        const int more = *continuation;
        char32_t code = more == 0 ? lead : lead & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            const std::uint8_t next = bytes[i + static_cast<std::size_t>(k)];
            if ((next & 0xC0) != 0x80) {
                return std::u32string(bytes.begin(), bytes.end());
            }
            code = code << 6 | (next & 0x3F);
        }
        text += code;
        i += static_cast<std::size_t>(more) + 1;
    }
    return text;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A track name fit for one line of the report: control characters become spaces, runs of spaces
// one, none at either end, at most 40 characters.
std::string PartName(std::span<const std::uint8_t> bytes) {
    std::string name;
    std::size_t length = 0;
    bool space = false;
    for (char32_t code : CodePoints(bytes.first(std::min<std::size_t>(bytes.size(), 256)))) {
        if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code > 0x10FFFF ||
            (code >= 0xD800 && code < 0xE000)) {
            code = U' ';
        }
        if (code == U' ') {
            space = !name.empty();
            continue;
        }
        if (length + (space ? 1 : 0) >= MaxNameLength) {
            break;
        }
        if (space) {
            name += ' ';
            ++length;
            space = false;
        }
        AppendUtf8(name, code);
        ++length;
    }
    return name;
}

std::string ChannelName(int channel) {
    return "Channel " + std::to_string(channel + 1);
}

// Takes one event into the survey: notes, names, tempo and time signature events are noted, the
// kinds of event the board has no place for counted.
void SurveyEvent(const MidiEvent& e, std::uint32_t order, ChunkFacts& chunk, MidiSurvey& survey,
                 std::vector<ChannelEvent>& channelOrder, MidiImportReport& report) {
    const auto channel = static_cast<std::uint8_t>(e.Status & 0x0F);
    switch (e.Status & 0xF0) {
    case 0x90:
        if (e.Data2 > 0) {
            const ChannelEvent here{e.Tick, order, channel, 0, 0};
            if (!chunk.HoldsNotes) {
                chunk.HoldsNotes = true;
                chunk.FirstChannel = channel;
                chunk.FirstNote = here;
            }
            if (std::none_of(channelOrder.begin(), channelOrder.end(),
                             [channel](const ChannelEvent& c) { return c.Channel == channel; })) {
                channelOrder.push_back(here);
            }
        }
        return;
    case 0xA0:
    case 0xD0:
        ++report.Aftertouch;
        return;
    case 0xB0:
        if (e.Data1 == VolumeController || e.Data1 == PanController) {
            survey.MixControls.push_back({e.Tick, order, channel, e.Data1, e.Data2});
        } else {
            ++report.Controllers; // bank select among them: it is ignored
        }
        return;
    case 0xE0:
        ++report.PitchBends;
        return;
    default:
        break;
    }
    if (e.Status == SysExStatus || e.Status == SysExEscapeStatus) {
        ++report.SystemExclusive;
    } else if (e.Status == MetaStatus && e.Data1 == SetTempoType && e.Data.size() >= 3) {
        const std::uint32_t micros =
            std::uint32_t{e.Data[0]} << 16 | std::uint32_t{e.Data[1]} << 8 | e.Data[2];
        survey.Tempos.push_back({e.Tick, order, micros, 0, 0});
    } else if (e.Status == MetaStatus && e.Data1 == TimeSignatureType && e.Data.size() >= 2) {
        survey.TimeSignatures.push_back({e.Tick, order, 0, e.Data[0], e.Data[1]});
    } else if (e.Status == MetaStatus && e.Data1 == TrackNameType && chunk.Name.empty()) {
        chunk.Name = PartName(e.Data);
    }
}

void SortByTimeline(std::vector<TimedValue>& values) {
    std::sort(values.begin(), values.end(), [](const TimedValue& a, const TimedValue& b) {
        return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
    });
}

void AddPart(MidiSurvey& survey, std::string name) {
    const int index = static_cast<int>(survey.Parts.size());
    MidiPartReport part;
    part.Name = std::move(name);
    part.Track = index < TrackCount ? index : -1;
    survey.Parts.push_back(std::move(part));
}

// Parts of a format 1 file: the track chunks holding notes in file order; a first chunk without
// notes is the conductor. A chunk holding no notes takes no track, except in a file of at most
// eight chunks after the conductor, where every chunk keeps its own track (the program's own
// export writes eight chunks, empty ones among them).
void ChunkParts(const std::vector<ChunkFacts>& chunks, MidiSurvey& survey) {
    survey.PartOfChunk.assign(chunks.size(), -1);
    const std::size_t conductor = !chunks.empty() && !chunks[0].HoldsNotes ? 1 : 0;
    const bool everyChunk = chunks.size() - conductor <= static_cast<std::size_t>(TrackCount);
    for (std::size_t c = conductor; c < chunks.size(); ++c) {
        const ChunkFacts& chunk = chunks[c];
        if (!everyChunk && !chunk.HoldsNotes) {
            continue;
        }
        survey.PartOfChunk[c] = static_cast<int>(survey.Parts.size());
        survey.FirstNotes.push_back(chunk.FirstNote);
        AddPart(survey, !chunk.Name.empty() ? chunk.Name
                        : chunk.HoldsNotes  ? ChannelName(chunk.FirstChannel)
                                            : std::string());
    }
}

} // namespace

MidiSurvey SurveyMidi(const MidiFile& file, MidiImportReport& report) {
    MidiSurvey survey;
    std::vector<ChunkFacts> chunks(file.Tracks.size());
    std::vector<ChannelEvent> channelOrder; // the channels' first notes, in order
    std::uint32_t order = 0;
    for (std::size_t c = 0; c < file.Tracks.size(); ++c) {
        MidiTrackReader reader(file, c);
        MidiEvent event;
        while (reader.Next(event)) {
            SurveyEvent(event, order++, chunks[c], survey, channelOrder, report);
        }
    }
    SortByTimeline(survey.Tempos);
    SortByTimeline(survey.TimeSignatures);
    std::stable_sort(survey.MixControls.begin(), survey.MixControls.end(),
                     [](const ChannelEvent& a, const ChannelEvent& b) { return a.Before(b); });
    survey.ByChannel = file.Format == 0;
    survey.PartOfChannel.fill(-1);
    if (survey.ByChannel) {
        // Parts of a format 0 file: the channels holding notes, in the order of their first notes.
        for (const ChannelEvent& first : channelOrder) {
            survey.PartOfChannel[first.Channel] = static_cast<int>(survey.Parts.size());
            survey.FirstNotes.push_back(first);
            AddPart(survey, ChannelName(first.Channel));
        }
    } else {
        ChunkParts(chunks, survey);
    }
    return survey;
}

void TakeMix(const MidiSurvey& survey, Song& song, MidiImportReport& report) {
    std::vector<bool> taken(survey.MixControls.size(), false);
    const auto& controls = survey.MixControls;
    for (std::size_t p = 0; p < report.Parts.size() && p < survey.FirstNotes.size(); ++p) {
        const int track = report.Parts[p].Track;
        if (track < 0 || track >= TrackCount) {
            continue;
        }
        const ChannelEvent& first = survey.FirstNotes[p];
        TrackMix& mix = song.Mix[static_cast<std::size_t>(track)];
        for (const int number : {VolumeController, PanController}) {
            const auto it = std::find_if(controls.begin(), controls.end(), [&](const auto& c) {
                return c.Channel == first.Channel && c.Number == number;
            });
            if (it != controls.end() && it->Before(first)) {
                (number == VolumeController ? mix.Volume : mix.Pan) = it->Value;
                taken[static_cast<std::size_t>(it - controls.begin())] = true;
            }
        }
    }
    const auto kept = static_cast<int>(std::count(taken.begin(), taken.end(), true));
    report.ControllersKept += kept;
    report.Controllers += static_cast<int>(taken.size()) - kept;
}

} // namespace tolvane
