// Each station kind's geometry against what it is: where its wafers lie, where a hand can
// reach in, what it rests on, and that it stays inside the outline the overlap check uses.
#include "layout/Equipment.h"
#include "robots/Stations.h"
#include "script/LayoutParser.h"
#include "support/Scene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::test;
using layout::Station;
using layout::StationKind;

namespace {

constexpr ColorValue kBody = 0x0000FF, kWafer = 0xFF0000;
constexpr double kPi = 3.14159265358979323846;

bool painted(const Primitive& p, ColorValue c) {
    float rgb[3];
    ColorToRGB3(c, rgb);
    const Rgba& v = p.vertices.front().color;
    return v[0] == rgb[0] && v[1] == rgb[1] && v[2] == rgb[2];
}

struct Tri {
    Vec3 a, b, c;
};

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The filled faces of one colour as world-space triangles.
std::vector<Tri> faces(const RecorderGl& gl, ColorValue color) {
    std::vector<Tri> out;
    for (const Primitive& p : gl.primitives) {
        if (p.vertices.size() < 3 || !painted(p, color)) continue;
        std::vector<Vec3> v;
        for (const auto& rv : p.vertices)
            v.push_back(rv.world);
        if (p.mode == GL_QUADS) {
            for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
                out.push_back({v[i], v[i + 1], v[i + 2]});
                out.push_back({v[i], v[i + 2], v[i + 3]});
            }
        } else if (p.mode == GL_QUAD_STRIP || p.mode == GL_TRIANGLE_STRIP) {
            for (std::size_t i = 0; i + 2 < v.size(); ++i)
                out.push_back({v[i], v[i + 1], v[i + 2]});
        } else if (p.mode == GL_POLYGON || p.mode == GL_TRIANGLE_FAN) {
            for (std::size_t i = 1; i + 1 < v.size(); ++i)
                out.push_back({v[0], v[i], v[i + 1]});
        }
    }
    return out;
}

// Whether the segment from p to q passes through any of the triangles.
bool blocked(const std::vector<Tri>& tris, const Vec3& p, const Vec3& q) {
    const Vec3 d = sub(q, p);
    for (const Tri& t : tris) {
        const Vec3 e1 = sub(t.b, t.a), e2 = sub(t.c, t.a);
        const Vec3 h = cross(d, e2);
        const double det = dot(e1, h);
        if (std::fabs(det) < 1e-12) continue;
        const Vec3 s = sub(p, t.a);
        const double u = dot(s, h) / det;
        if (u < 0 || u > 1) continue;
        const Vec3 qv = cross(s, e1);
        const double v = dot(d, qv) / det;
        if (v < 0 || u + v > 1) continue;
        const double k = dot(e2, qv) / det;
        if (k >= 0 && k <= 1) return true;
    }
    return false;
}

struct Stations : SceneFixture {
    Stations() { state.LightOn = false; }

    static DrawObj record() {
        DrawObj o;
        o.Resolution = 24;
        o.DrawFill = true;
        o.FillColor = kBody;
        o.WaferColor = kWafer;
        o.FrameColor = 0xFFFFFF;
        o.Alpha = 1.0f;
        return o;
    }

    void draw(const Station& s, DrawObj o = record()) {
        gl.clearLog();
        gl.loadIdentity();
        DrawStation(renderer, s, o);
        ASSERT_TRUE(gl.errors.empty()) << gl.errors.front();
        ASSERT_EQ(gl.modelviewDepth(), 0);
    }
};

Station station(StationKind kind, int slots = 1, std::vector<bool> wafers = {true}) {
    Station s;
    s.name = "S";
    s.kind = kind;
    s.x = 1.0f;
    s.y = -0.5f;
    s.heading = 30.0f;
    s.height = 0.3f;
    s.slotCount = slots;
    s.pitch = 0.02f;
    s.wafers = std::move(wafers);
    return s;
}

// A world point at `along` toward the opening, `across` to its right, at height h.
Vec3 at(const Station& s, double along, double across, double h) {
    const double a = s.heading * kPi / 180;
    const double dx = std::sin(a), dz = std::cos(a);
    return {s.x + dx * along + dz * across, h, s.y + dz * along - dx * across};
}

} // namespace

TEST_F(Stations, EachKindMatchesItsDescription) {
    const struct {
        StationKind kind;
        bool back, sides; // closed behind, closed to the sides at the carrying height
        bool rest;        // a rest under the wafer's centre (else ledges at its edge)
    } kinds[] = {
        {StationKind::Chamber, true, true, true},   {StationKind::LoadLock, false, true, true},
        {StationKind::LoadPort, true, true, false}, {StationKind::Aligner, false, false, true},
        {StationKind::Buffer, false, true, false},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(layout::kKindNames[int(k.kind)]);
        const bool stacks = k.kind == StationKind::LoadPort || k.kind == StationKind::Buffer;
        const Station s = stacks ? station(k.kind, 3, {true, false, true}) : station(k.kind);
        draw(s);
        const auto body = faces(gl, kBody);
        ASSERT_FALSE(body.empty());

        // Wafers lie flat in their slots, centred on the station's place.
        std::vector<double> levels;
        for (const Primitive& p : gl.primitives) {
            if (!painted(p, kWafer) || p.mode != GL_POLYGON) continue;
            const Vec3& centre = p.vertices.front().world; // a cap's centre comes first
            EXPECT_NEAR(centre.x, s.x, 1e-5);
            EXPECT_NEAR(centre.z, s.y, 1e-5);
            levels.push_back(centre.y);
        }
        const std::vector<double> expected =
            stacks ? std::vector<double>{0.3, 0.3 + 0.005, 0.34, 0.34 + 0.005}
                   : std::vector<double>{0.3, 0.3 + 0.005};
        ASSERT_EQ(levels.size(), expected.size());
        for (std::size_t i = 0; i < levels.size(); ++i)
            EXPECT_NEAR(levels[i], expected[i], 1e-5);

        // A hand carrying a wafer in (just above the lowest rest) meets nothing from the front.
        const double carry = s.height + 0.012;
        EXPECT_FALSE(blocked(body, at(s, 0, 0, carry), at(s, 0.5, 0, carry)));
        EXPECT_FALSE(blocked(body, at(s, 0, 0.045, carry), at(s, 0.5, 0.045, carry)));
        EXPECT_EQ(blocked(body, at(s, 0, 0, carry), at(s, -0.5, 0, carry)), k.back);
        EXPECT_EQ(blocked(body, at(s, 0, 0, carry), at(s, 0, 0.5, carry)), k.sides);
        EXPECT_EQ(blocked(body, at(s, 0, 0, carry), at(s, 0, -0.5, carry)), k.sides);

        // What the lowest wafer rests on: a surface exactly at the rest height.
        const double side = k.rest ? 0.0 : 0.055;
        EXPECT_TRUE(
            blocked(body, at(s, 0, side, s.height + 1e-4), at(s, 0, side, s.height - 1e-4)));
        EXPECT_FALSE(
            blocked(body, at(s, 0, side, s.height + 2e-3), at(s, 0, side, s.height + 1e-4)));

        // Everything stays within the outline the overlap check uses, and above the floor.
        const layout::Footprint f = layout::footprint(s.kind);
        const double a = s.heading * kPi / 180;
        for (const Primitive& p : gl.primitives)
            for (const auto& v : p.vertices) {
                const double dx = v.world.x - s.x, dz = v.world.z - s.y;
                const double along = dx * std::sin(a) + dz * std::cos(a);
                const double across = dx * std::cos(a) - dz * std::sin(a);
                EXPECT_LE(along, f.front + 1e-5);
                EXPECT_GE(along, -f.back - 1e-5);
                EXPECT_LE(std::fabs(across), f.half + 1e-5);
                EXPECT_GE(v.world.y, -1e-6);
            }
    }
}

TEST_F(Stations, AChamberIsClosedAboveAndBelowItsSlit) {
    const Station s = station(StationKind::Chamber, 1, {false});
    draw(s);
    const auto body = faces(gl, kBody);
    // Beside the slit, above it and below it, the front wall stands.
    for (const double h : {s.height + kSlitAbove + 0.005, s.height - kSlitBelow - 0.005})
        EXPECT_TRUE(blocked(body, at(s, 0, 0, h), at(s, 0.5, 0, h))) << h;
    EXPECT_TRUE(blocked(body, at(s, 0, 0.07, s.height), at(s, 0.5, 0.07, s.height)));
    EXPECT_EQ(countMode(gl, GL_LINE_LOOP), 0u) << "no frame lines without Frame";
}

TEST_F(Stations, StyleComesFromTheRecord) {
    Station s = station(StationKind::LoadPort, 2, {true, true});
    DrawObj o = record();
    o.DrawFill = false;
    o.DrawFrame = true;
    draw(s, o);
    float frame[3];
    ColorToRGB3(0xFFFFFF, frame);
    ASSERT_FALSE(gl.primitives.empty());
    for (const Primitive& p : gl.primitives) {
        EXPECT_TRUE(p.mode == GL_LINE_LOOP || p.mode == GL_LINES || p.mode == GL_LINE_STRIP)
            << "only frame lines without Fill";
        EXPECT_EQ(p.vertices.front().color[0], frame[0]);
    }

    // With a light on, the body takes a material of its colour at the frame's Alpha.
    state.LightOn = true;
    o = record();
    o.Alpha = 0.5f;
    draw(s, o);
    float body[3];
    ColorToRGB3(kBody, body);
    bool sawBody = false;
    for (const Primitive& p : gl.primitives) {
        const Rgba& m = p.vertices.front().material;
        if (m[0] == body[0] && m[1] == body[1] && m[2] == body[2]) {
            sawBody = true;
            EXPECT_FLOAT_EQ(m[3], 0.5f);
        }
    }
    EXPECT_TRUE(sawBody);
}

// In a lit frame a housing's walls are see-through, drawn after the robot (which would fail
// the depth test behind them otherwise), and their sides face up toward the lights overhead
// as the round shapes' do, instead of turning away from them and showing nearly black.
struct LitLayout : SceneFixture {};

TEST_F(LitLayout, HousingWallsAreSeeThroughLitFromAboveAndDrawnAfterTheRobot) {
    auto parsed = script::parseLayout("robots:\n  - {name: R, model: single-scara, at: [0, 0]}\n"
                                      "stations:\n  - {name: C, kind: chamber, at: [0, 0.45], "
                                      "facing: R}\n",
                                      "l.yaml");
    ASSERT_TRUE(std::holds_alternative<layout::Layout>(parsed));
    layout::Equipment equipment(std::get<layout::Layout>(std::move(parsed)));
    ASSERT_TRUE(state.LightOn);
    renderer.UseLayout(&equipment);
    renderer.RenderFrame();

    float chamber[3], body[3];
    ColorToRGB3(state.ChamberColor, chamber);
    ColorToRGB3(state.BodyColor, body);
    const auto is = [](const Rgba& m, const float(&c)[3]) {
        return m[0] == c[0] && m[1] == c[1] && m[2] == c[2];
    };
    std::size_t lastRobot = 0, firstWall = gl.primitives.size(), walls = 0, solid = 0;
    for (std::size_t i = 0; i < gl.primitives.size(); ++i) {
        const Primitive& p = gl.primitives[i];
        if (p.vertices.empty() || !p.lighting) continue;
        const Rgba& m = p.vertices.front().material;
        if (is(m, body)) lastRobot = i;
        if (!is(m, chamber) || p.mode != GL_QUADS) continue;
        if (std::fabs(m[3] - state.Trans * kHousingWallAlpha) > 1e-6) {
            ++solid; // the stand
            EXPECT_FLOAT_EQ(m[3], state.Trans);
            continue;
        }
        firstWall = std::min(firstWall, i);
        ++walls;
        for (const RecordedVertex& v : p.vertices) {
            if (std::fabs(v.normal.y) != 1.0) {
                EXPECT_FLOAT_EQ(v.normal.y, 0.5f);
            }
        }
    }
    EXPECT_GT(solid, 0u);
    EXPECT_GT(walls, 0u);
    EXPECT_GT(firstWall, lastRobot);
}
