#pragma once

#include "song/cell.h"
#include "song/track_mix.h"

#include <array>
#include <cstdint>

// The colours of the board and the track buttons. Each is kept as its three channels, so that the
// drawing code can take the 0xFFRRGGBB pixel of a 32-bit image and the window the 0x00BBGGRR value
// the project's colour tables are written in.
namespace tolvane {

struct Color {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;

    static constexpr Color FromBgr(std::uint32_t bgr) {
        return {static_cast<std::uint8_t>(bgr & 0xFFu),
                static_cast<std::uint8_t>((bgr >> 8) & 0xFFu),
                static_cast<std::uint8_t>((bgr >> 16) & 0xFFu)};
    }

    // 0x00BBGGRR, red in the lowest byte.
    constexpr std::uint32_t Bgr() const {
        return std::uint32_t{R} | (std::uint32_t{G} << 8) | (std::uint32_t{B} << 16);
    }
    // 0x00RRGGBB.
    constexpr std::uint32_t Rgb() const {
        return (std::uint32_t{R} << 16) | (std::uint32_t{G} << 8) | std::uint32_t{B};
    }
    // 0xFFRRGGBB: the pixel of an opaque 32-bit image (QRgb).
    constexpr std::uint32_t OpaqueRgb() const { return 0xFF000000u | Rgb(); }

    constexpr bool operator==(const Color&) const = default;
};

// Full colour of each track: its button, and its notes while it is the edit track.
inline constexpr std::array<Color, TrackCount> TrackColors{
    Color::FromBgr(0x000000FF), Color::FromBgr(0x000080FF), Color::FromBgr(0x0000C0C0),
    Color::FromBgr(0x0000FF00), Color::FromBgr(0x00FFFF00), Color::FromBgr(0x00FF8080),
    Color::FromBgr(0x00FF00FF), Color::FromBgr(0x00446699)};

// Pale colour of each track: its notes while another track is edited.
inline constexpr std::array<Color, TrackCount> TrackShades{
    Color::FromBgr(0x00C0C0FF), Color::FromBgr(0x00C0E0FF), Color::FromBgr(0x00C0FFFF),
    Color::FromBgr(0x00C0FFC0), Color::FromBgr(0x00FFFFC0), Color::FromBgr(0x00FFC0C0),
    Color::FromBgr(0x00FFC0FF), Color::FromBgr(0x00AACCEE)};

inline constexpr Color BoardBackColor = Color::FromBgr(0x00FFFFFF);
inline constexpr Color SharpRowColor = Color::FromBgr(0x00E0E0E0); // rows of the black keys
inline constexpr Color BeatLineColor = Color::FromBgr(0x00FFCC44);
inline constexpr Color SelectionColor = Color::FromBgr(0x00FF0000);  // blue
inline constexpr Color InsertMarkColor = Color::FromBgr(0x000000FF); // red
inline constexpr Color PlayCursorColor = Color::FromBgr(0x0000FF00); // green

// Overlays drawn with alpha blending cover the board at this constant opacity, out of 255.
inline constexpr int OverlayAlpha = 100;

// One channel of a blended overlay: (100 x source + 155 x destination) / 255, truncated.
constexpr std::uint8_t BlendChannel(std::uint8_t source, std::uint8_t destination) {
    return static_cast<std::uint8_t>((OverlayAlpha * source + (255 - OverlayAlpha) * destination) /
                                     255);
}

constexpr Color Blend(Color source, Color destination) {
    return {BlendChannel(source.R, destination.R), BlendChannel(source.G, destination.G),
            BlendChannel(source.B, destination.B)};
}

// The fill of a note: its track's colour, lightened towards white in proportion to how far its
// velocity lies below 127, up to three quarters of the way at velocity 1. A note at 127 keeps the
// colour as it is.
constexpr Color VelocityFill(Color color, int velocity) {
    const int below = MaxVelocity - (velocity < MinVelocity   ? MinVelocity
                                     : velocity > MaxVelocity ? MaxVelocity
                                                              : velocity);
    constexpr int Range = MaxVelocity - MinVelocity;
    const auto lighten = [below](std::uint8_t c) {
        return static_cast<std::uint8_t>(c + (255 - c) * below * 3 / (4 * Range));
    };
    return {lighten(color.R), lighten(color.G), lighten(color.B)};
}

} // namespace tolvane
