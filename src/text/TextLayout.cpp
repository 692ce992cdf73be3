#include "render/Renderer.h"

#include <cstddef>

namespace kelvane {
namespace {

// One colour per position in the label, not per character: a space uses up its entry too.
constexpr ColorValue kTextColors[7] = {
    0x0000FF, // red
    0x4080FF, // orange
    0x00FFFF, // yellow
    0x00FF00, // green
    0xFFFF00, // cyan
    0xFF0000, // blue
    0xFF0080, // violet
};

constexpr double kAdvance = 0.07;  // along a line in directions "X" and "Y", per size unit
constexpr double kRowPitch = 0.12; // down the column in direction "Z", per size unit
constexpr float kCellWidth = 0.05f;
constexpr float kCellHeight = 0.1f;

// Size index 0 "S", 1 "M", 2 "L"; anything else, including no selection, draws at "M".
float SizeFactor(float size) {
    if (size == 0.0f) return 0.5f;
    if (size == 2.0f) return 2.0f;
    return 1.0f;
}

// Line width in pixels, kept to what a GL line can be given; not-a-number counts as unset.
float StrokeWidth(float width) {
    if (!(width > 0.0f)) return 1.0f;
    if (width > 10.0f) return 10.0f;
    return width;
}

enum class GlyphClass { None, Digit, Letter, Symbol };

// Printable ASCII only; space, control codes, 0x7F and every byte from 0x80 draw nothing.
GlyphClass Classify(unsigned char c) {
    if (c >= '0' && c <= '9') return GlyphClass::Digit;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return GlyphClass::Letter;
    if (c >= 0x21 && c <= 0x7E) return GlyphClass::Symbol;
    return GlyphClass::None;
}

} // namespace

void Renderer::DrawText(TextObj t) {
    if (s_.LightOn)
        SetMaterial(t.Color, t.Alpha);
    else
        SetColor(t.Color);

    const float w = StrokeWidth(t.Width);
    gl_.lineWidth(w);
    const float k = SizeFactor(t.Size);

    DrawObj glyph;
    glyph.Orientation = t.Dir;
    glyph.PosX = t.X;
    glyph.PosZ = t.Y;
    glyph.PosY = t.Z;
    glyph.SizeX = kCellWidth * k;
    glyph.SizeZ = 0.0f; // every glyph is flat
    glyph.SizeY = kCellHeight * k;
    glyph.Radius = w; // the glyph path carries the stroke width here
    glyph.Alpha = t.Alpha;

    // The block of characters is centred on the anchor along its direction; a direction
    // outside 0..2 is measured like a line.
    const std::size_t n = t.Data.size();
    const float h = static_cast<float>(n * (t.Dir < 2 ? kAdvance : kRowPitch) * k * 0.5);

    for (std::size_t i = 1; i <= n; ++i) {
        glyph.FillColor = kTextColors[i % 7];
        switch (t.Dir) {
        case 0: // along +x
            glyph.PosX = static_cast<float>(t.X + (i - 1) * kAdvance * k - h);
            break;
        case 1: // along -y, the depth axis (GL -z)
            glyph.PosZ = static_cast<float>(t.Y - (i - 1) * kAdvance * k + h);
            break;
        case 2: // a column from top to bottom; the first baseline lies one pitch below the top
            glyph.PosY = static_cast<float>(t.Z - i * kRowPitch * k + h);
            break;
        default: break;
        }
        const auto c = static_cast<unsigned char>(t.Data[i - 1]);
        switch (Classify(c)) {
        case GlyphClass::Digit: DrawDigit(static_cast<signed char>(c), glyph); break;
        case GlyphClass::Letter: DrawLetter(static_cast<signed char>(c), glyph); break;
        case GlyphClass::Symbol: DrawSymbol(static_cast<signed char>(c), glyph); break;
        case GlyphClass::None: break; // the slot stays empty
        }
    }
}

} // namespace kelvane
