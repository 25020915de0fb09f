/*
 * Maps a key, by its character or by its X11 key code, to a semitone offset through one table
 * whose index is the offset. An offset becomes a MIDI key by adding the octave base that
 * TrackerOctaves keeps between 0 and 120.
 */
#include "midi/tracker_keys.h"

#include <array>
#include <cstddef>

namespace tolvane {

namespace {

struct KeyPlace {
    int Character;
    int X11KeyCode;
};

// In the order of the semitones from the lower C.
constexpr std::array<KeyPlace, 25> Layout{{
    {'Z', 52}, {'S', 39}, {'X', 53}, {'D', 40}, {'C', 54}, {'V', 55}, {'G', 42},
    {'B', 56}, {'H', 43}, {'N', 57}, {'J', 44}, {'M', 58}, {'Q', 24}, {'2', 11},
    {'W', 25}, {'3', 12}, {'E', 26}, {'R', 27}, {'5', 14}, {'T', 28}, {'6', 15},
    {'Y', 29}, {'7', 16}, {'U', 30}, {'I', 31},
}};

constexpr int OctaveSemitones = 12;
constexpr int HighestBase = 120; // the octave of key 127

// Returns the index of the first entry whose chosen member equals value, read through a pointer to
// member, so both lookups share one scan.
template <typename Field> std::optional<int> FindOffset(int value, Field field) {
    for (std::size_t i = 0; i < Layout.size(); ++i) {
        if (Layout[i].*field == value) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<int> TrackerOffsetOfCharacter(int character) {
    return FindOffset(character, &KeyPlace::Character);
}

std::optional<int> TrackerOffsetOfX11KeyCode(int keyCode) {
    return FindOffset(keyCode, &KeyPlace::X11KeyCode);
}

void TrackerOctaves::Up() {
    // From the default 60, five steps reach 120 and any further call changes nothing.
    if (base_ + OctaveSemitones <= HighestBase) {
        base_ += OctaveSemitones;
    }
}

void TrackerOctaves::Down() {
    if (base_ - OctaveSemitones >= 0) {
        base_ -= OctaveSemitones;
    }
}

std::optional<int> TrackerOctaves::KeyOf(int offset) const {
    const int key = base_ + offset;
    // At base 120, offset 7 gives 127 and offset 8 gives 128, which is refused.
    if (offset < 0 || key > 127) {
        return std::nullopt;
    }
    return key;
}

} // namespace tolvane
