#pragma once

#include <optional>

namespace tolvane {

// The computer keyboard as a piano, in the layout trackers use: on the bottom letter row
// Z S X D C V G B H N J M are C to B of the lower octave, on the top rows Q 2 W 3 E R 5 T 6 Y 7 U I
// are C to C of the octave above. A key is known by its physical place where the platform tells it
// (an X11 key code) and else by the character it types.

// The semitone above the lower octave's C (0..24) of a key by its character: an upper-case letter
// or a digit, as the window system's key codes for them are their ASCII codes.
std::optional<int> TrackerOffsetOfCharacter(int character);

// The same by an X11 key code, the place of the key on a PC keyboard whatever its layout.
std::optional<int> TrackerOffsetOfX11KeyCode(int keyCode);

// Which octaves the two rows play: Page Up and Page Down move them by an octave.
class TrackerOctaves {
public:
    static constexpr int DefaultBase = 60; // Z plays "5C"

    int Base() const { return base_; }
    void Up();
    void Down();
    // The MIDI key of an offset from the lower C; none above key 127.
    std::optional<int> KeyOf(int offset) const;

private:
    int base_ = DefaultBase;
};

} // namespace tolvane
