#include "render/Renderer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace kelvane {
namespace {

// The line font. Each glyph is a short list of straight strokes in a unit cell: x from 0
// (left) to 1 (right), y from 0 (baseline) to 1 (top of capitals); descenders and marks may
// leave the cell vertically, never horizontally. Every stroke lies in the plane of the text,
// so the depth of both end points is 0 and is not stored. Strokes are listed in drawing
// order, glyphs in code order; a glyph's first stroke follows the last one of the glyph
// before it in the same class.
struct Stroke {
    float x1, y1, x2, y2;
};

struct Glyph {
    unsigned char code;
    unsigned char count; // strokes, 1 to 9
};

// clang-format off
constexpr Stroke kDigitStrokes[] = {
    // 0x30 0
    {0, 0, 1, 0}, {0, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 1, 1}, {0, 0, 1, 1},
    // 0x31 1
    {0.7f, 0.9f, 1, 1}, {1, 0, 1, 1},
    // 0x32 2
    {0, 1, 1, 1}, {1, 1, 1, 0.5f}, {0, 0.5f, 1, 0.5f}, {0, 0.5f, 0, 0}, {0, 0, 1, 0},
    // 0x33 3
    {0, 1, 1, 1}, {0, 0.5f, 1, 0.5f}, {0, 0, 1, 0}, {1, 0, 1, 1},
    // 0x34 4
    {0, 0.3f, 1, 0.3f}, {1, 0, 1, 1}, {0, 0.3f, 1, 1},
    // 0x35 5
    {0, 1, 1, 1}, {0, 0.5f, 0, 1}, {0, 0.5f, 1, 0.5f}, {1, 0, 1, 0.5f}, {0, 0, 1, 0},
    // 0x36 6
    {0, 1, 1, 1}, {0, 0.5f, 1, 0.5f}, {0, 0, 0, 1}, {1, 0, 1, 0.5f}, {0, 0, 1, 0},
    // 0x37 7
    {0, 1, 1, 1}, {1, 0, 1, 1},
    // 0x38 8
    {0, 1, 1, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 1, 1}, {0, 0.5f, 1, 0.5f},
    // 0x39 9
    {0, 1, 1, 1}, {0, 0.5f, 1, 0.5f}, {0, 0, 1, 0}, {0, 0.5f, 0, 1}, {1, 0, 1, 1},
};

constexpr Glyph kDigitGlyphs[] = {
    {0x30, 5}, {0x31, 2}, {0x32, 5}, {0x33, 4}, {0x34, 3}, {0x35, 5}, {0x36, 5}, {0x37, 2},
    {0x38, 5}, {0x39, 5},
};

constexpr Stroke kLetterStrokes[] = {
    // 0x41 A
    {0, 1, 1, 1}, {0, 0.5f, 1, 0.5f}, {0, 0, 0, 1}, {1, 0, 1, 1},
    // 0x42 B
    {0, 0, 0, 1}, {0, 1, 0.8f, 1}, {0, 0.5f, 0.8f, 0.5f}, {0, 0, 0.8f, 0}, {0.8f, 1, 1, 0.75f},
    {0.8f, 0.5f, 1, 0.75f}, {0.8f, 0.5f, 1, 0.25f}, {0.8f, 0, 1, 0.25f},
    // 0x43 C
    {0, 1, 1, 1}, {0, 0, 1, 0}, {0, 0, 0, 1},
    // 0x44 D
    {0, 0, 0, 1}, {0, 1, 0.8f, 1}, {0, 0, 0.8f, 0}, {0.8f, 1, 1, 0.5f}, {0.8f, 0, 1, 0.5f},
    // 0x45 E
    {0, 1, 1, 1}, {0, 0.5f, 0.8f, 0.5f}, {0, 0, 1, 0}, {0, 0, 0, 1},
    // 0x46 F
    {0, 1, 1, 1}, {0, 0.5f, 0.8f, 0.5f}, {0, 0, 0, 1},
    // 0x47 G
    {0, 1, 1, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0.6f, 0.5f, 1, 0.5f}, {1, 0.5f, 1, 0},
    // 0x48 H
    {0, 0, 0, 1}, {1, 0, 1, 1}, {0, 0.5f, 1, 0.5f},
    // 0x49 I
    {0.4f, 0, 0.6f, 0}, {0.5f, 0, 0.5f, 1}, {0.4f, 1, 0.6f, 1},
    // 0x4A J
    {1, 0, 1, 1}, {0, 0, 1, 0}, {0, 0, 0, 0.3f},
    // 0x4B K
    {0, 0, 0, 1}, {0, 0.5f, 1, 1}, {0, 0.5f, 1, 0},
    // 0x4C L
    {0, 0, 0, 1}, {0, 0, 1, 0},
    // 0x4D M
    {0, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 0.5f, 0}, {1, 1, 0.5f, 0},
    // 0x4E N
    {0, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 0},
    // 0x4F O
    {0, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {0, 0, 1, 0},
    // 0x50 P
    {0, 0, 0, 1}, {1, 1, 1, 0.5f}, {0, 1, 1, 1}, {0, 0.5f, 1, 0.5f},
    // 0x51 Q
    {0, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {0, 0, 1, 0}, {0.5f, 0.3f, 1, 0},
    // 0x52 R
    {0, 0, 0, 1}, {0, 1, 0.8f, 1}, {0, 0.5f, 0.8f, 0.5f}, {0.8f, 1, 1, 0.75f},
    {0.8f, 0.5f, 1, 0.75f}, {0.8f, 0.5f, 1, 0},
    // 0x53 S
    {1, 1, 1, 0.75f}, {0, 1, 1, 1}, {0, 0.75f, 0, 1}, {0, 0.75f, 1, 0.25f}, {1, 0, 1, 0.25f},
    {0, 0, 1, 0}, {0, 0, 0, 0.25f},
    // 0x54 T
    {0, 1, 1, 1}, {0.5f, 0, 0.5f, 1},
    // 0x55 U
    {0, 0, 0, 1}, {1, 0, 1, 1}, {0, 0, 1, 0},
    // 0x56 V
    {0, 1, 0.5f, 0}, {1, 1, 0.5f, 0},
    // 0x57 W
    {0, 1, 0.25f, 0}, {0.5f, 1, 0.25f, 0}, {0.5f, 1, 0.75f, 0}, {1, 1, 0.75f, 0},
    // 0x58 X
    {0, 1, 1, 0}, {0, 0, 1, 1},
    // 0x59 Y
    {0, 1, 0.5f, 0.5f}, {1, 1, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f},
    // 0x5A Z
    {0, 1, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 0},
    // 0x61 a
    {0, 0.75f, 1, 0.75f}, {0, 0.5f, 1, 0.5f}, {0, 0, 0, 0.5f}, {0, 0, 1, 0}, {1, 0, 1, 0.75f},
    // 0x62 b
    {0, 0, 0, 1}, {0, 0.5f, 1, 0.5f}, {0, 0, 1, 0}, {1, 0, 1, 0.5f},
    // 0x63 c
    {0, 0.5f, 1, 0.5f}, {0, 0, 0, 0.5f}, {0, 0, 1, 0},
    // 0x64 d
    {1, 0, 1, 1}, {0, 0.5f, 1, 0.5f}, {0, 0, 0, 0.5f}, {0, 0, 1, 0},
    // 0x65 e
    {0, 0.5f, 1, 0.5f}, {0, 0, 0, 0.5f}, {0, 0, 1, 0}, {1, 0.25f, 1, 0.5f}, {0, 0.25f, 1, 0.25f},
    // 0x66 f
    {0.5f, 0, 0.5f, 0.75f}, {0.5f, 0.75f, 1, 0.75f}, {0.2f, 0.5f, 0.8f, 0.5f},
    // 0x67 g
    {0, 0.5f, 1, 0.5f}, {0, 0.1f, 1, 0.1f}, {0, -0.25f, 1, -0.25f}, {0, 0.1f, 0, 0.5f},
    {1, -0.25f, 1, 0.5f},
    // 0x68 h
    {0, 0, 0, 1}, {0, 0.5f, 1, 0.5f}, {1, 0, 1, 0.5f},
    // 0x69 i
    {0.5f, 0.5f, 0.5f, 0.7f}, {0.5f, 0, 0.5f, 0.4f},
    // 0x6A j
    {0.5f, 0.5f, 0.5f, 0.7f}, {0.5f, -0.25f, 0.5f, 0.4f}, {0.25f, -0.25f, 0.5f, -0.25f},
    // 0x6B k
    {0, 0, 0, 1}, {0, 0.25f, 1, 0.5f}, {0, 0.25f, 1, 0},
    // 0x6C l
    {0.5f, 0, 0.5f, 1},
    // 0x6D m
    {0, 0, 0, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {1, 0, 1, 0.5f}, {0, 0.5f, 1, 0.5f},
    // 0x6E n
    {0, 0, 0, 0.5f}, {1, 0, 1, 0.5f}, {0, 0.5f, 1, 0.5f},
    // 0x6F o
    {0, 0.5f, 1, 0.5f}, {0, 0, 1, 0}, {0, 0, 0, 0.5f}, {1, 0, 1, 0.5f},
    // 0x70 p
    {0, 0.5f, 1, 0.5f}, {0, 0, 1, 0}, {0, -0.25f, 0, 0.5f}, {1, 0, 1, 0.5f},
    // 0x71 q
    {0, 0.5f, 1, 0.5f}, {0, 0, 1, 0}, {0, 0, 0, 0.5f}, {1, -0.25f, 1, 0.5f},
    // 0x72 r
    {0, 0.5f, 1, 0.5f}, {0, 0, 0, 0.5f},
    // 0x73 s
    {0, 0.5f, 1, 0.5f}, {0, 0.25f, 0, 0.5f}, {0, 0.25f, 1, 0.25f}, {1, 0, 1, 0.25f}, {0, 0, 1, 0},
    // 0x74 t
    {0.5f, 0, 0.5f, 0.8f}, {0.2f, 0.5f, 0.8f, 0.5f}, {0.5f, 0, 1, 0},
    // 0x75 u
    {0, 0, 0, 0.5f}, {1, 0, 1, 0.5f}, {0, 0, 1, 0},
    // 0x76 v
    {0.5f, 0, 0, 0.5f}, {0.5f, 0, 1, 0.5f},
    // 0x77 w
    {0, 0.5f, 0.25f, 0}, {0.25f, 0, 0.5f, 0.5f}, {0.5f, 0.5f, 0.75f, 0}, {0.75f, 0, 1, 0.5f},
    // 0x78 x
    {0, 0.5f, 1, 0}, {0, 0, 1, 0.5f},
    // 0x79 y
    {0, 0.5f, 0.5f, 0}, {0, -0.5f, 1, 0.5f},
    // 0x7A z
    {0, 0.5f, 1, 0.5f}, {0, 0, 1, 0.5f}, {0, 0, 1, 0},
};

constexpr Glyph kLetterGlyphs[] = {
    {0x41, 4}, {0x42, 8}, {0x43, 3}, {0x44, 5}, {0x45, 4}, {0x46, 3}, {0x47, 5}, {0x48, 3},
    {0x49, 3}, {0x4A, 3}, {0x4B, 3}, {0x4C, 2}, {0x4D, 4}, {0x4E, 3}, {0x4F, 4}, {0x50, 4},
    {0x51, 5}, {0x52, 6}, {0x53, 7}, {0x54, 2}, {0x55, 3}, {0x56, 2}, {0x57, 4}, {0x58, 2},
    {0x59, 3}, {0x5A, 3}, {0x61, 5}, {0x62, 4}, {0x63, 3}, {0x64, 4}, {0x65, 5}, {0x66, 3},
    {0x67, 5}, {0x68, 3}, {0x69, 2}, {0x6A, 3}, {0x6B, 3}, {0x6C, 1}, {0x6D, 4}, {0x6E, 3},
    {0x6F, 4}, {0x70, 4}, {0x71, 4}, {0x72, 2}, {0x73, 5}, {0x74, 3}, {0x75, 3}, {0x76, 2},
    {0x77, 4}, {0x78, 2}, {0x79, 2}, {0x7A, 3},
};

constexpr Stroke kSymbolStrokes[] = {
    // 0x21 exclamation mark
    {0.5f, 0.3f, 0.5f, 1}, {0.5f, 0, 0.5f, 0.1f},
    // 0x22 quotation mark
    {0.4f, 1.1f, 0.3f, 0.9f}, {0.7f, 1.1f, 0.6f, 0.9f},
    // 0x23 number sign
    {0, 0.75f, 1, 0.75f}, {0, 0.25f, 1, 0.25f}, {0.25f, 0, 0.25f, 1}, {0.75f, 0, 0.75f, 1},
    // 0x24 dollar sign
    {1, 0.9f, 1, 0.75f}, {0, 0.9f, 1, 0.9f}, {0, 0.75f, 0, 0.9f}, {0, 0.75f, 1, 0.25f},
    {1, 0.1f, 1, 0.25f}, {0, 0.1f, 1, 0.1f}, {0, 0.1f, 0, 0.25f}, {0.5f, 0, 0.5f, 1},
    // 0x25 percent sign
    {0, 0, 1, 1}, {0.15f, 0.9f, 0.5f, 0.9f}, {0.15f, 0.6f, 0.5f, 0.6f}, {0.15f, 0.6f, 0.15f, 0.9f},
    {0.5f, 0.6f, 0.5f, 0.9f}, {0.5f, 0.4f, 0.85f, 0.4f}, {0.5f, 0.1f, 0.85f, 0.1f},
    {0.5f, 0.1f, 0.5f, 0.4f}, {0.85f, 0.1f, 0.85f, 0.4f},
    // 0x26 ampersand
    {0, 0.6f, 1, 0}, {0, 0.6f, 0, 0.9f}, {0, 0.9f, 0.5f, 0.9f}, {0.5f, 0.9f, 0.5f, 0.6f},
    {0.5f, 0.6f, 0, 0.4f}, {0, 0.4f, 0, 0}, {0, 0, 0.6f, 0}, {0.6f, 0, 1, 0.3f},
    // 0x27 apostrophe
    {0.55f, 1.1f, 0.45f, 0.9f},
    // 0x28 left parenthesis
    {0.6f, 1, 0.4f, 0.75f}, {0.4f, 0.75f, 0.4f, 0.25f}, {0.4f, 0.25f, 0.6f, 0},
    // 0x29 right parenthesis
    {0.4f, 1, 0.6f, 0.75f}, {0.6f, 0.75f, 0.6f, 0.25f}, {0.6f, 0.25f, 0.4f, 0},
    // 0x2A asterisk
    {0.5f, 0.25f, 0.5f, 0.75f}, {0.25f, 0.75f, 0.75f, 0.25f}, {0.25f, 0.25f, 0.75f, 0.75f},
    // 0x2B plus sign
    {0.25f, 0.5f, 0.75f, 0.5f}, {0.5f, 0.25f, 0.5f, 0.75f},
    // 0x2C comma
    {0.55f, 0.1f, 0.45f, -0.1f},
    // 0x2D hyphen-minus
    {0, 0.5f, 1, 0.5f},
    // 0x2E full stop
    {0.45f, 0, 0.5f, 0},
    // 0x2F solidus
    {0, 0, 1, 1},
    // 0x3A colon
    {0.45f, 0.7f, 0.55f, 0.7f}, {0.45f, 0.3f, 0.55f, 0.3f},
    // 0x3B semicolon
    {0.45f, 0.7f, 0.55f, 0.7f}, {0.45f, 0.3f, 0.55f, 0.3f}, {0.55f, 0.3f, 0.45f, 0.2f},
    // 0x3C less-than sign
    {0.9f, 0.9f, 0.1f, 0.5f}, {0.9f, 0.1f, 0.1f, 0.5f},
    // 0x3D equals sign
    {0.1f, 0.7f, 0.9f, 0.7f}, {0.1f, 0.3f, 0.9f, 0.3f},
    // 0x3E greater-than sign
    {0.1f, 0.9f, 0.9f, 0.5f}, {0.1f, 0.1f, 0.9f, 0.5f},
    // 0x3F question mark
    {0, 0.8f, 0, 1}, {0, 1, 1, 1}, {1, 0.5f, 1, 1}, {0.5f, 0.5f, 1, 0.5f}, {0.5f, 0.5f, 0.5f, 0.3f},
    {0.5f, 0.2f, 0.5f, 0},
    // 0x40 commercial at
    {0, 0.9f, 1, 0.9f}, {1, 0.9f, 1, 0.3f}, {0.4f, 0.3f, 1, 0.3f}, {0.4f, 0.3f, 0.4f, 0.6f},
    {0.4f, 0.6f, 1, 0.6f}, {0, 0.1f, 0, 0.9f}, {0.8f, 0.1f, 0, 0.1f},
    // 0x5B left square bracket
    {0.5f, 0, 0.5f, 1}, {0.5f, 1, 0.8f, 1}, {0.5f, 0, 0.8f, 0},
    // 0x5C drawn as a yen sign, never as a backslash
    {0.1f, 0.9f, 0.5f, 0.6f}, {0.9f, 0.9f, 0.5f, 0.6f}, {0.5f, 0, 0.5f, 0.6f},
    {0.1f, 0.5f, 0.9f, 0.5f}, {0.1f, 0.3f, 0.9f, 0.3f},
    // 0x5D right square bracket
    {0.5f, 0, 0.5f, 1}, {0.5f, 1, 0.2f, 1}, {0.5f, 0, 0.2f, 0},
    // 0x5E circumflex accent
    {0.3f, 0.8f, 0.5f, 1}, {0.7f, 0.8f, 0.5f, 1},
    // 0x5F low line
    {0.1f, 0, 0.9f, 0},
    // 0x60 grave accent
    {0.45f, 1.1f, 0.6f, 0.9f},
    // 0x7B left curly bracket
    {0.5f, 1, 0.7f, 1}, {0.5f, 0.6f, 0.5f, 1}, {0.5f, 0.6f, 0.3f, 0.5f}, {0.5f, 0.4f, 0.3f, 0.5f},
    {0.5f, 0, 0.5f, 0.4f}, {0.5f, 0, 0.7f, 0},
    // 0x7C vertical line
    {0.5f, 0, 0.5f, 1},
    // 0x7D right curly bracket
    {0.5f, 1, 0.3f, 1}, {0.5f, 0.6f, 0.5f, 1}, {0.5f, 0.6f, 0.7f, 0.5f}, {0.5f, 0.4f, 0.7f, 0.5f},
    {0.5f, 0, 0.5f, 0.4f}, {0.5f, 0, 0.3f, 0},
    // 0x7E tilde
    {0, 0.9f, 0.25f, 1}, {0.25f, 1, 0.75f, 0.9f}, {0.75f, 0.9f, 1, 1},
};

constexpr Glyph kSymbolGlyphs[] = {
    {0x21, 2}, {0x22, 2}, {0x23, 4}, {0x24, 8}, {0x25, 9}, {0x26, 8}, {0x27, 1}, {0x28, 3},
    {0x29, 3}, {0x2A, 3}, {0x2B, 2}, {0x2C, 1}, {0x2D, 1}, {0x2E, 1}, {0x2F, 1}, {0x3A, 2},
    {0x3B, 3}, {0x3C, 2}, {0x3D, 2}, {0x3E, 2}, {0x3F, 6}, {0x40, 7}, {0x5B, 3}, {0x5C, 5},
    {0x5D, 3}, {0x5E, 2}, {0x5F, 1}, {0x60, 1}, {0x7B, 6}, {0x7C, 1}, {0x7D, 6}, {0x7E, 3},
};
// clang-format on

// Where one code's strokes lie in its class's stroke list. Codes the class does not draw
// keep an empty entry.
struct StrokeSpan {
    std::uint16_t first = 0;
    std::uint8_t count = 0;
};

constexpr std::size_t kCodes = 128; // 7-bit codes; everything above draws nothing

struct FontClass {
    std::array<StrokeSpan, kCodes> spans{};
    const Stroke* strokes = nullptr;
};

template <std::size_t G, std::size_t S>
constexpr FontClass MakeClass(const Glyph (&glyphs)[G], const Stroke (&strokes)[S]) {
    FontClass f;
    std::size_t first = 0;
    for (const Glyph& g : glyphs) {
        f.spans[g.code] = {static_cast<std::uint16_t>(first), g.count};
        first += g.count;
    }
    f.strokes = strokes;
    return f;
}

template <std::size_t G> constexpr std::size_t CountStrokes(const Glyph (&glyphs)[G]) {
    std::size_t n = 0;
    for (const Glyph& g : glyphs)
        n += g.count;
    return n;
}

static_assert(std::size(kDigitGlyphs) == 10 && std::size(kDigitStrokes) == 41);
static_assert(std::size(kLetterGlyphs) == 52 && std::size(kLetterStrokes) == 184);
static_assert(std::size(kSymbolGlyphs) == 32 && std::size(kSymbolStrokes) == 104);
static_assert(CountStrokes(kDigitGlyphs) == std::size(kDigitStrokes));
static_assert(CountStrokes(kLetterGlyphs) == std::size(kLetterStrokes));
static_assert(CountStrokes(kSymbolGlyphs) == std::size(kSymbolStrokes));

constexpr FontClass kDigits = MakeClass(kDigitGlyphs, kDigitStrokes);
constexpr FontClass kLetters = MakeClass(kLetterGlyphs, kLetterStrokes);
constexpr FontClass kSymbols = MakeClass(kSymbolGlyphs, kSymbolStrokes);

// Issues the strokes of c's glyph in this class, or nothing at all when the class has none.
void DrawGlyph(Renderer& r, const FontClass& font, signed char c, const DrawObj& obj) {
    // Bytes from 0x80 up arrive negative; look them up as unsigned so they fall outside.
    const std::size_t code = static_cast<unsigned char>(c);
    if (code >= kCodes) return;
    const StrokeSpan span = font.spans[code];
    for (std::size_t k = 0; k < span.count; ++k) {
        const Stroke& s = font.strokes[span.first + k];
        r.DrawStroke(obj, s.x1, 0.0f, s.y1, s.x2, 0.0f, s.y2, obj.Radius);
    }
}

} // namespace

void Renderer::DrawDigit(signed char c, DrawObj obj) { DrawGlyph(*this, kDigits, c, obj); }
void Renderer::DrawLetter(signed char c, DrawObj obj) { DrawGlyph(*this, kLetters, c, obj); }
void Renderer::DrawSymbol(signed char c, DrawObj obj) { DrawGlyph(*this, kSymbols, c, obj); }

// One stroke as one line batch of its own, in the character's colour. Orientation 0 and 2 keep
// the glyph upright facing along the depth axis; 1 turns it a quarter turn about the vertical,
// so its horizontal runs towards GL -z. Any other orientation emits no vertex.
void Renderer::DrawStroke(DrawObj obj, float x1, float d1, float y1, float x2, float d2, float y2,
                          float width) {
    gl_.lineWidth(width);
    gl_.begin(GL_LINES);
    SetDrawColor(false, obj);
    switch (obj.Orientation) {
    case 0:
    case 2:
        gl_.vertex3f(obj.PosX + obj.SizeX * x1, obj.PosY + obj.SizeY * y1,
                     obj.PosZ + obj.SizeZ * d1);
        gl_.vertex3f(obj.PosX + obj.SizeX * x2, obj.PosY + obj.SizeY * y2,
                     obj.PosZ + obj.SizeZ * d2);
        break;
    case 1:
        gl_.vertex3f(obj.PosX + obj.SizeZ * d1, obj.PosY + obj.SizeY * y1,
                     obj.PosZ - obj.SizeX * x1);
        gl_.vertex3f(obj.PosX + obj.SizeZ * d2, obj.PosY + obj.SizeY * y2,
                     obj.PosZ - obj.SizeX * x2);
        break;
    default: break;
    }
    gl_.end();
}

} // namespace kelvane
