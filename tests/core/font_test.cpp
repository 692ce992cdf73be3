/*
 * Checks the stroke font in Renderer by drawing glyphs into a recording GL and reading back what
 * it logged. Each test uses SceneFixture's renderer and gl. gl.clearLog() empties the log, then a
 * glyph method is called through a member-function pointer with a DrawObj whose unit cell makes
 * recorded world coordinates equal glyph coordinates. The logged primitives, ops and calls are
 * then compared with expectations. kClasses ties each glyph method to a predicate over character
 * codes and to the glyph and stroke totals that class must produce.
 */
#include "support/Scene.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using namespace kelvane;
using namespace kelvane::test;

namespace {

using GlyphMethod = void (Renderer::*)(signed char, DrawObj);

// One stroke in the cell's x/y plane. Depth is dropped here because another test checks that it is
// zero.
struct Segment {
    double x1, y1, x2, y2;
};

// A record that shows glyph coordinates as they are: the cell is the unit square at the
// origin. SizeZ is not 0 so that any depth in a stroke would show.
DrawObj unitCell() {
    DrawObj o;
    o.Orientation = 0;
    o.SizeX = 1.0f;
    o.SizeY = 1.0f;
    o.SizeZ = 1.0f;
    o.Radius = 3.0f;
    o.FillColor = 0x00FF00;
    o.Alpha = 0.5f;
    return o;
}

// Flattens the recorded primitives into 2D segments. Any primitive that is not a two-vertex
// GL_LINES batch is flagged as a failure and skipped.
std::vector<Segment> segments(const RecorderGl& gl) {
    std::vector<Segment> out;
    for (const Primitive& p : gl.primitives) {
        EXPECT_EQ(p.mode, GLenum(GL_LINES));
        EXPECT_EQ(p.vertices.size(), 2u);
        if (p.vertices.size() != 2) continue;
        out.push_back({p.vertices[0].world.x, p.vertices[0].world.y, p.vertices[1].world.x,
                       p.vertices[1].world.y});
    }
    return out;
}

// ASCII ranges: digits 0x30-0x39 and letters A-Z and a-z. isSymbol covers every other printable
// code from 0x21 to 0x7E, which leaves out space and 0x7F.
bool isDigit(int c) { return c >= 0x30 && c <= 0x39; }
bool isLetter(int c) { return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A); }
bool isSymbol(int c) { return c >= 0x21 && c <= 0x7E && !isDigit(c) && !isLetter(c); }

// glyphs is how many codes the method must draw, and strokes is the sum of their Begin calls.
struct GlyphClass {
    const char* name;
    GlyphMethod method;
    bool (*owns)(int);
    int glyphs, strokes;
};

// 10 + 52 + 32 = 94 glyphs, exactly the codes 0x21 to 0x7E. The strokes add up to 41 + 184 + 104 =
// 329, the total checked below.
const GlyphClass kClasses[] = {
    {"DrawDigit", &Renderer::DrawDigit, isDigit, 10, 41},
    {"DrawLetter", &Renderer::DrawLetter, isLetter, 52, 184},
    {"DrawSymbol", &Renderer::DrawSymbol, isSymbol, 32, 104},
};

} // namespace

using Font = SceneFixture;

// Each method draws exactly its own class, and every other code, whether another class's,
// space, a control code, 0x7F or a byte from 0x80 (negative as signed char), makes no call.
TEST_F(Font, EachMethodDrawsItsClassAndNothingElse) {
    int total = 0;
    for (const GlyphClass& k : kClasses) {
        int glyphs = 0, strokes = 0;
        // Codes -128 to -1 are the bytes 0x80-0xFF as a signed char, so the loop covers every
        // value the parameter can hold.
        for (int code = -128; code <= 127; ++code) {
            gl.clearLog();
            (renderer.*k.method)(static_cast<signed char>(code), unitCell());
            // Each stroke is its own Begin/End batch, so Begin counts strokes. Every glyph must
            // have between 1 and 9.
            const int n = static_cast<int>(gl.count(Op::Begin));
            if (k.owns(code)) {
                EXPECT_GE(n, 1) << k.name << " 0x" << std::hex << code;
                EXPECT_LE(n, 9) << k.name << " 0x" << std::hex << code;
                ++glyphs;
                strokes += n;
            } else {
                // A code the method does not own must leave the log empty, with not even a width
                // or colour call.
                EXPECT_TRUE(gl.calls.empty()) << k.name << " code " << code;
            }
        }
        EXPECT_EQ(glyphs, k.glyphs) << k.name;
        EXPECT_EQ(strokes, k.strokes) << k.name;
        total += strokes;
    }
    EXPECT_EQ(total, 329);
    EXPECT_TRUE(gl.errors.empty());
}

// Exact segments for a few glyphs, in drawing order, each compared within 1e-6 because the
// coordinates pass through float.
TEST_F(Font, TellingGlyphs) {
    struct Case {
        const char* what;
        GlyphMethod method;
        signed char code;
        std::vector<Segment> strokes;
    };
    const Case cases[] = {
        {"digit 0: bottom, top, left, right, diagonal",
         &Renderer::DrawDigit,
         '0',
         {{0, 0, 1, 0}, {0, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 1, 1}, {0, 0, 1, 1}}},
        {"0x5C is a yen sign",
         &Renderer::DrawSymbol,
         0x5C,
         {{0.1, 0.9, 0.5, 0.6},
          {0.9, 0.9, 0.5, 0.6},
          {0.5, 0, 0.5, 0.6},
          {0.1, 0.5, 0.9, 0.5},
          {0.1, 0.3, 0.9, 0.3}}},
        {"full stop, half a colon dot", &Renderer::DrawSymbol, '.', {{0.45, 0, 0.5, 0}}},
        {"colon", &Renderer::DrawSymbol, ':', {{0.45, 0.7, 0.55, 0.7}, {0.45, 0.3, 0.55, 0.3}}},
        {"small y reaches -0.5", &Renderer::DrawLetter, 'y', {{0, 0.5, 0.5, 0}, {0, -0.5, 1, 0.5}}},
        {"small l", &Renderer::DrawLetter, 'l', {{0.5, 0, 0.5, 1}}},
        {"vertical line, same as small l", &Renderer::DrawSymbol, '|', {{0.5, 0, 0.5, 1}}},
    };
    for (const Case& c : cases) {
        gl.clearLog();
        (renderer.*c.method)(c.code, unitCell());
        const std::vector<Segment> got = segments(gl);
        ASSERT_EQ(got.size(), c.strokes.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x1, c.strokes[i].x1, 1e-6) << c.what << " stroke " << i;
            EXPECT_NEAR(got[i].y1, c.strokes[i].y1, 1e-6) << c.what << " stroke " << i;
            EXPECT_NEAR(got[i].x2, c.strokes[i].x2, 1e-6) << c.what << " stroke " << i;
            EXPECT_NEAR(got[i].y2, c.strokes[i].y2, 1e-6) << c.what << " stroke " << i;
        }
    }
}

// Every glyph is flat, keeps inside the cell horizontally, stays between the small y's
// descender and the marks at 1.1, uses only the font's coordinate grid, and no stroke is a
// point.
TEST_F(Font, WholeFontStaysOnItsGrid) {
    // Every coordinate the font may use. They are held as float because the recorded doubles come
    // from float values.
    const std::set<float> grid = {-0.5f, -0.25f, -0.1f, 0.0f,  0.1f, 0.15f, 0.2f,
                                  0.25f, 0.3f,   0.4f,  0.45f, 0.5f, 0.55f, 0.6f,
                                  0.7f,  0.75f,  0.8f,  0.85f, 0.9f, 1.0f,  1.1f};
    // Casting back to float before the lookup undoes the widening, so 0.1f read back as a double
    // still matches 0.1f.
    const auto onGrid = [&](double v) { return grid.count(static_cast<float>(v)) == 1; };
    // Both extremes start at 0 and only move outward. The checks at the end then prove that -0.5
    // and 1.1 are each actually reached.
    double lowest = 0, highest = 0;
    for (const GlyphClass& k : kClasses) {
        for (int code = 0x21; code <= 0x7E; ++code) {
            if (!k.owns(code)) continue;
            gl.clearLog();
            (renderer.*k.method)(static_cast<signed char>(code), unitCell());
            for (const Primitive& p : gl.primitives) {
                for (const RecordedVertex& v : p.vertices) {
                    EXPECT_EQ(v.world.z, 0.0) << "depth in glyph 0x" << std::hex << code;
                    EXPECT_TRUE(onGrid(v.world.x) && onGrid(v.world.y))
                        << "glyph 0x" << std::hex << code << " at " << v.world.x << ","
                        << v.world.y;
                    EXPECT_GE(v.world.x, 0.0);
                    EXPECT_LE(v.world.x, 1.0);
                    lowest = std::min(lowest, v.world.y);
                    highest = std::max(highest, v.world.y);
                }
                ASSERT_EQ(p.vertices.size(), 2u);
                // A stroke whose two ends coincide would draw nothing.
                EXPECT_FALSE(p.vertices[0].world.x == p.vertices[1].world.x &&
                             p.vertices[0].world.y == p.vertices[1].world.y)
                    << "a point stroke in glyph 0x" << std::hex << code;
            }
        }
    }
    EXPECT_FLOAT_EQ(float(lowest), -0.5f);
    EXPECT_FLOAT_EQ(float(highest), 1.1f);
}

// One stroke: width, its own batch, the record's fill colour, then two vertices placed by
// the record's orientation; an unknown orientation still sets the colour but emits nothing.
TEST_F(Font, StrokeByOrientation) {
    DrawObj o;
    o.PosX = 1.0f;
    o.PosY = 2.0f;
    o.PosZ = 3.0f;
    o.SizeX = 0.5f;
    o.SizeY = 0.25f;
    o.SizeZ = 4.0f;
    // FillColor 0x0000FF is expected to come out as red 1, so the low byte is the red channel.
    // FrameColor is set only to show that the stroke ignores it.
    o.FillColor = 0x0000FF;
    o.FrameColor = 0x00FF00;
    o.Alpha = 0.5f;
    struct Case {
        int orientation;
        std::vector<Vec3> vertices;
    };
    // Orientation 0 places the first end at x = 1 + 0.2*0.5 = 1.1, y = 2 + 0.4*0.25 = 2.1 and z =
    // 3 + 0.5*4 = 5. Orientation 1 turns depth onto X and x onto -Z: x = 1 + 0.5*4 = 3 and z = 3 -
    // 0.2*0.5 = 2.9. Orientation 2 matches 0, and 3 and -1 draw no vertices.
    const Case cases[] = {
        {0, {{1.1, 2.1, 5.0}, {1.5, 1.875, 3.0}}},
        {2, {{1.1, 2.1, 5.0}, {1.5, 1.875, 3.0}}},
        {1, {{3.0, 2.1, 2.9}, {1.0, 1.875, 2.5}}},
        {3, {}},
        {-1, {}},
    };
    for (bool lit : {true, false}) {
        state.LightOn = lit;
        for (const Case& c : cases) {
            o.Orientation = c.orientation;
            gl.clearLog();
            renderer.DrawStroke(o, 0.2f, 0.5f, 0.4f, 1.0f, 0.0f, -0.5f, 2.5f);
            // Lit drawing sets a material carrying the record's alpha of 0.5. Unlit drawing sets a
            // plain colour with alpha 1.
            std::vector<Op> expected = {Op::LineWidth, Op::Begin, lit ? Op::Material : Op::Color};
            for (std::size_t i = 0; i < c.vertices.size(); ++i)
                expected.push_back(Op::Vertex);
            expected.push_back(Op::End);
            EXPECT_EQ(gl.ops(), expected) << "orientation " << c.orientation;
            // The last argument, 2.5, must arrive as the LineWidth call's first argument.
            EXPECT_EQ(gl.calls[0].a[0], 2.5);
            ASSERT_EQ(gl.primitives.size(), 1u);
            const Primitive& p = gl.primitives[0];
            EXPECT_EQ(p.mode, GLenum(GL_LINES));
            ASSERT_EQ(p.vertices.size(), c.vertices.size());
            for (std::size_t i = 0; i < c.vertices.size(); ++i) {
                expectNear(p.vertices[i].world, c.vertices[i]);
                const Rgba colour = lit ? p.vertices[i].material : p.vertices[i].color;
                EXPECT_EQ(colour, (lit ? Rgba{1, 0, 0, 0.5f} : Rgba{1, 0, 0, 1}));
            }
            EXPECT_TRUE(gl.errors.empty());
        }
    }
}

// The glyph methods pass the record's Radius on as the line width of every stroke.
TEST_F(Font, GlyphUsesTheRecordsWidth) {
    // B draws 8 strokes, and each must carry the 7.5 Radius as its line width.
    DrawObj o = unitCell();
    o.Radius = 7.5f;
    renderer.DrawLetter('B', o);
    ASSERT_EQ(gl.primitives.size(), 8u);
    for (const Primitive& p : gl.primitives)
        EXPECT_EQ(p.lineWidth, 7.5f);
}
