#include "support/Scene.h"

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// The seven colours by position, as red, green, blue.
const Rgba kRed{1, 0, 0, 1};
const Rgba kOrange{1, 128 / 255.f, 64 / 255.f, 1};
const Rgba kYellow{1, 1, 0, 1};
const Rgba kGreen{0, 1, 0, 1};
const Rgba kCyan{0, 1, 1, 1};
const Rgba kBlue{0, 0, 1, 1};
const Rgba kViolet{128 / 255.f, 0, 1, 1};

void expectRgb(const Rgba& got, const Rgba& want, const std::string& what) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], 1e-6) << what << " channel " << k;
}

struct Layout : SceneFixture {
    // A label anchored at settings (1, 2, 3): GL x 1, depth (GL z) 2, height (GL y) 3.
    TextObj label(std::string data, std::int32_t dir, float size) const {
        TextObj t = state.Text;
        t.Data = std::move(data);
        t.Dir = dir;
        t.Size = size;
        t.X = 1.0f;
        t.Y = 2.0f;
        t.Z = 3.0f;
        return t;
    }
};

// 'L' is two strokes, the stem (0,0)-(0,1) then the foot (0,0)-(1,0), so each character's
// origin is its first vertex, the cell's top the stem's end and its width the foot's.
struct LGlyph {
    Vec3 origin, top, footEnd;
    Rgba colour;
};

std::vector<LGlyph> lGlyphs(const RecorderGl& gl, bool lit) {
    std::vector<LGlyph> out;
    EXPECT_EQ(gl.primitives.size() % 2, 0u);
    for (std::size_t i = 0; i + 1 < gl.primitives.size(); i += 2) {
        const Primitive& stem = gl.primitives[i];
        const Primitive& foot = gl.primitives[i + 1];
        if (stem.vertices.size() != 2 || foot.vertices.size() != 2) {
            ADD_FAILURE() << "a stroke without its two vertices";
            break;
        }
        out.push_back({stem.vertices[0].world, stem.vertices[1].world, foot.vertices[1].world,
                       lit ? stem.vertices[0].material : stem.vertices[0].color});
    }
    return out;
}

Vec3 minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

} // namespace

// "Robot Test", size "L", direction "X", anchored at (0, 0, 0.5): exactly the letters at
// x = -0.7, -0.56, ..., 0.56 in the colours of their positions, the space leaving its slot
// and its violet unused.
TEST_F(Layout, DefaultLabel) {
    const TextObj& t = state.Text;
    ASSERT_EQ(t.Data, "Robot Test");
    ASSERT_TRUE(state.LightOn);
    renderer.DrawText(t);
    ASSERT_GE(gl.calls.size(), 2u);
    EXPECT_EQ(gl.calls[0].op, Op::Material) << "the label's own colour first";
    EXPECT_EQ(gl.calls[1].op, Op::LineWidth);
    EXPECT_EQ(gl.calls[1].a[0], 2.0);

    RecorderGl refGl;
    Renderer ref(refGl, state);
    struct Letter {
        char c;
        float x;
        ColorValue colour;
    };
    const Letter letters[] = {
        {'R', -0.7f, 0x4080FF},  {'o', -0.56f, 0x00FFFF}, {'b', -0.42f, 0x00FF00},
        {'o', -0.28f, 0xFFFF00}, {'t', -0.14f, 0xFF0000}, {'T', 0.14f, 0x0000FF},
        {'e', 0.28f, 0x4080FF},  {'s', 0.42f, 0x00FFFF},  {'t', 0.56f, 0x00FF00},
    };
    for (const Letter& l : letters) {
        DrawObj o;
        o.Orientation = 0;
        o.PosX = l.x;
        o.PosZ = 0.0f;
        o.PosY = 0.5f;
        o.SizeX = 0.1f;
        o.SizeY = 0.2f;
        o.SizeZ = 0.0f;
        o.Radius = 2.0f;
        o.FillColor = l.colour;
        o.Alpha = 1.0f;
        ref.DrawLetter(l.c, o);
    }
    ASSERT_EQ(gl.primitives.size(), refGl.primitives.size());
    for (std::size_t i = 0; i < gl.primitives.size(); ++i) {
        const Primitive& got = gl.primitives[i];
        const Primitive& want = refGl.primitives[i];
        EXPECT_EQ(got.lineWidth, 2.0f);
        ASSERT_EQ(got.vertices.size(), want.vertices.size());
        for (std::size_t v = 0; v < got.vertices.size(); ++v) {
            expectNear(got.vertices[v].world, want.vertices[v].world);
            EXPECT_EQ(got.vertices[v].material, want.vertices[v].material) << "stroke " << i;
        }
    }
    EXPECT_TRUE(gl.errors.empty());
}

// Colours belong to positions; every character without a glyph still takes its slot and
// its colour entry. Lit strokes carry the label's alpha.
TEST_F(Layout, ColoursAndSlotsByPosition) {
    struct Case {
        std::string data;
        std::vector<int> slots; // 1-based positions of the drawn characters
        std::vector<Rgba> colours;
    };
    const Case cases[] = {
        {"L L", {1, 3}, {kOrange, kGreen}},
        {"L\x80L", {1, 3}, {kOrange, kGreen}},
        {"L\xFFL", {1, 3}, {kOrange, kGreen}},
        {"L\tL", {1, 3}, {kOrange, kGreen}},
        {"L\x7FL", {1, 3}, {kOrange, kGreen}},
        {std::string("L\0L", 3), {1, 3}, {kOrange, kGreen}},
        {"LLLLLLLLL",
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {kOrange, kYellow, kGreen, kCyan, kBlue, kViolet, kRed, kOrange, kYellow}},
    };
    for (bool lit : {false, true}) {
        state.LightOn = lit;
        for (const Case& c : cases) {
            TextObj t = label(c.data, 0, 1.0f);
            t.Alpha = 0.4f;
            gl.clearLog();
            renderer.DrawText(t);
            const std::vector<LGlyph> glyphs = lGlyphs(gl, lit);
            ASSERT_EQ(glyphs.size(), c.slots.size()) << c.data;
            const double h = c.data.size() * 0.07 * 0.5;
            for (std::size_t j = 0; j < glyphs.size(); ++j) {
                const std::string what = "'" + c.data + "' glyph " + std::to_string(j);
                EXPECT_NEAR(glyphs[j].origin.x, 1.0 + (c.slots[j] - 1) * 0.07 - h, 1e-6) << what;
                expectRgb(glyphs[j].colour, c.colours[j], what);
                if (lit) {
                    EXPECT_FLOAT_EQ(glyphs[j].colour[3], 0.4f) << what;
                }
            }
        }
    }
}

// Origins by direction, centred on the anchor; only the one coordinate of the direction
// moves. "Y" runs towards GL -z with each glyph's right edge on the -z side; "Z" stacks
// from the top with the first baseline a row below the top of the block.
TEST_F(Layout, DirectionsAndCentring) {
    struct Case {
        const char* what;
        std::int32_t dir;
        float size;
        std::string data;
        std::vector<Vec3> origins;
        Vec3 top, foot; // stem top and foot end, relative to the origin
    };
    const Case cases[] = {
        {"X, M",
         0,
         1.0f,
         "LLL",
         {{0.895, 3, 2}, {0.965, 3, 2}, {1.035, 3, 2}},
         {0, 0.1, 0},
         {0.05, 0, 0}},
        {"Y, M",
         1,
         1.0f,
         "LLL",
         {{1, 3, 2.105}, {1, 3, 2.035}, {1, 3, 1.965}},
         {0, 0.1, 0},
         {0, 0, -0.05}},
        {"Z, L",
         2,
         2.0f,
         "LLL",
         {{1, 3.12, 2}, {1, 2.88, 2}, {1, 2.64, 2}},
         {0, 0.2, 0},
         {0.1, 0, 0}},
        // One character at "M": baseline 0.06 below the anchor, top of the cell 0.04 above.
        {"Z, M, one", 2, 1.0f, "L", {{1, 2.94, 2}}, {0, 0.1, 0}, {0.05, 0, 0}},
    };
    for (const Case& c : cases) {
        gl.clearLog();
        renderer.DrawText(label(c.data, c.dir, c.size));
        const std::vector<LGlyph> glyphs = lGlyphs(gl, true);
        ASSERT_EQ(glyphs.size(), c.origins.size()) << c.what;
        for (std::size_t j = 0; j < glyphs.size(); ++j) {
            SCOPED_TRACE(std::string(c.what) + " glyph " + std::to_string(j));
            expectNear(glyphs[j].origin, c.origins[j]);
            expectNear(minus(glyphs[j].top, glyphs[j].origin), c.top);
            expectNear(minus(glyphs[j].footEnd, glyphs[j].origin), c.foot);
        }
    }
}

// A direction outside 0..2 places nothing, though each stroke still opens its batch.
TEST_F(Layout, UnknownDirectionDrawsNoVertex) {
    for (std::int32_t dir : {-1, 3, 1000}) {
        gl.clearLog();
        renderer.DrawText(label("LLL", dir, 1.0f));
        EXPECT_EQ(gl.count(Op::Begin), 6u) << dir;
        EXPECT_EQ(gl.count(Op::Vertex), 0u) << dir;
        EXPECT_TRUE(gl.errors.empty());
    }
}

TEST_F(Layout, SizeFactorAndWidthLimits) {
    struct SizeCase {
        float size, k;
    };
    for (const SizeCase c : {SizeCase{0, 0.5f}, SizeCase{1, 1}, SizeCase{2, 2}, SizeCase{-1, 1},
                             SizeCase{3, 1}, SizeCase{1.5f, 1}}) {
        gl.clearLog();
        renderer.DrawText(label("LL", 0, c.size));
        const std::vector<LGlyph> glyphs = lGlyphs(gl, true);
        ASSERT_EQ(glyphs.size(), 2u);
        SCOPED_TRACE("size " + std::to_string(c.size));
        expectNear(glyphs[0].origin, {1 - 0.07 * c.k, 3, 2});
        expectNear(minus(glyphs[1].origin, glyphs[0].origin), {0.07 * c.k, 0, 0});
        expectNear(minus(glyphs[0].top, glyphs[0].origin), {0, 0.1 * c.k, 0});
        expectNear(minus(glyphs[0].footEnd, glyphs[0].origin), {0.05 * c.k, 0, 0});
    }

    struct WidthCase {
        float width, drawn;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const WidthCase c :
         {WidthCase{-1, 1}, WidthCase{0, 1}, WidthCase{0.1f, 0.1f}, WidthCase{5, 5},
          WidthCase{10, 10}, WidthCase{10.5f, 10}, WidthCase{80, 10}, WidthCase{nan, 1}}) {
        TextObj t = label("LL", 0, 1.0f);
        t.Width = c.width;
        gl.clearLog();
        renderer.DrawText(t);
        ASSERT_EQ(gl.calls[1].op, Op::LineWidth);
        EXPECT_FLOAT_EQ(float(gl.calls[1].a[0]), c.drawn) << "width " << c.width;
        ASSERT_EQ(gl.primitives.size(), 4u);
        for (const Primitive& p : gl.primitives)
            EXPECT_FLOAT_EQ(p.lineWidth, c.drawn) << "width " << c.width;
    }
}

// Any byte string, of any length, with any direction, size and width: every character is
// drawn by its own class or skipped, each stroke in a closed batch, nothing else is touched.
TEST_F(Layout, ArbitraryBytes) {
    // Strokes per byte, taken from the glyph methods themselves.
    std::array<std::size_t, 256> strokesOf{};
    for (int b = 0; b < 256; ++b) {
        RecorderGl scratch;
        Renderer r(scratch, state);
        const auto c = static_cast<signed char>(b);
        r.DrawDigit(c, DrawObj{});
        r.DrawLetter(c, DrawObj{});
        r.DrawSymbol(c, DrawObj{});
        strokesOf[b] = scratch.count(Op::Begin);
    }

    std::mt19937 rng(20240517u);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 64), dir(-2, 4), size(-2, 4);
    std::uniform_real_distribution<float> width(-5.0f, 100.0f);
    const auto check = [&](const std::string& data, std::int32_t d, float s, float w) {
        TextObj t = label(data, d, s);
        t.Width = w;
        gl.clearLog();
        gl.loadIdentity();
        renderer.DrawText(t);
        std::size_t strokes = 0;
        for (char ch : data)
            strokes += strokesOf[static_cast<unsigned char>(ch)];
        ASSERT_TRUE(gl.errors.empty()) << gl.errors.front();
        ASSERT_EQ(gl.count(Op::Begin), strokes);
        ASSERT_EQ(gl.count(Op::End), strokes);
        ASSERT_EQ(gl.count(Op::Vertex), (d >= 0 && d <= 2) ? 2 * strokes : 0u);
        ASSERT_EQ(gl.count(Op::PushMatrix) + gl.count(Op::Translate) + gl.count(Op::Rotate), 0u);
        for (const Primitive& p : gl.primitives)
            for (const RecordedVertex& v : p.vertices)
                ASSERT_TRUE(std::isfinite(v.world.x) && std::isfinite(v.world.y) &&
                            std::isfinite(v.world.z));
    };
    for (int run = 0; run < 3000; ++run) {
        std::string data(static_cast<std::size_t>(length(rng)), '\0');
        for (char& ch : data)
            ch = static_cast<char>(byte(rng));
        check(data, dir(rng), static_cast<float>(size(rng)), width(rng));
        if (HasFatalFailure()) return;
    }
    // Long strings: every byte value many times over.
    std::string longer(1 << 14, '\0');
    for (std::size_t i = 0; i < longer.size(); ++i)
        longer[i] = static_cast<char>(i * 7 + i / 256);
    for (std::int32_t d : {0, 1, 2})
        check(longer, d, 2.0f, 2.0f);

    NullGl null;
    Renderer quiet(null, state);
    std::string huge(1 << 22, '\0');
    for (char& ch : huge)
        ch = static_cast<char>(byte(rng));
    for (std::int32_t d : {0, 2})
        quiet.DrawText(label(huge, d, 2.0f));
}
