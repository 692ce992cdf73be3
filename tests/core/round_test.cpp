/*
 * Checks how the renderer tessellates round shapes (cylinder, oblong, hand) by drawing one record
 * at a time into the recording GL and comparing the logged primitives, vertices, normals and
 * colours with points computed here. Each test clears the log, builds a record from shapeRecord()
 * with its own resolution and sizes, calls one renderer method, then reads gl.primitives in
 * drawing order. The expected positions assume the record's centre at (1, 2) in x and z and a base
 * height of 0.5, which every test below relies on.
 */
#include "support/Scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kelvane;
using namespace kelvane::test;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Fixture whose state has lighting off, so recorded vertex colours are the plain fill and frame
// colours the tests compare with.
struct RoundShapes : SceneFixture {
    RoundShapes() { state.LightOn = false; } // plain colours: easy to tell fill from frame

    // n becomes the record's Resolution, the number of segments around each circle or outline; 0
    // is expected to draw nothing at all.
    static DrawObj record(int n) {
        DrawObj o = shapeRecord();
        o.Resolution = n;
        return o;
    }

    // The modes of all logged primitives in drawing order, so a test can assert the whole sequence
    // at once.
    std::vector<GLenum> modes() const {
        std::vector<GLenum> m;
        for (const auto& p : gl.primitives)
            m.push_back(p.mode);
        return m;
    }
    // The streamed gl.errors.front() is only evaluated when the expectation fails, so an empty
    // error list is never dereferenced.
    void expectBalanced() const {
        EXPECT_TRUE(gl.errors.empty()) << gl.errors.front();
        EXPECT_EQ(gl.modelviewDepth(), 0);
    }
};

// Colours the tests expect on fill vertices and on frame (line) vertices respectively.
const Rgba kFill{1, 0, 0, 1};
const Rgba kFrame{0, 1, 0, 1};

// (cos, sin) of 360 i / n degrees.
Vec3 onCircle(int i, int n, double radius) {
    // Index i = n gives the same point as i = 0, which is how closed outlines repeat their first
    // point; for example n = 4, i = 1 gives (0, 0, radius).
    const double a = 2 * kPi * i / n;
    return {radius * std::cos(a), 0, radius * std::sin(a)};
}

} // namespace

TEST_F(RoundShapes, NothingAtResolutionZero) {
    // Each drawer is called through a member pointer with sizes set, so only the zero resolution
    // can explain an empty log.
    for (auto draw : {&Renderer::DrawCylinder, &Renderer::DrawOblong, &Renderer::DrawHand}) {
        gl.clearLog();
        DrawObj o = record(0);
        o.Radius = 0.03f;
        o.SizeX = o.SizeZ = o.SizeY = 0.1f;
        (renderer.*draw)(o);
        EXPECT_TRUE(gl.calls.empty()) << "no colour, no matrix, no vertex";
    }
}

TEST_F(RoundShapes, CylinderSideCapsAndOffsetLines) {
    // One even and one odd segment count.
    for (const int n : {4, 5}) {
        SCOPED_TRACE(n);
        gl.clearLog();
        DrawObj o = record(n);
        o.Radius = 0.1f;
        o.SizeY = 0.2f;
        renderer.DrawCylinder(o);
        expectBalanced();
        ASSERT_EQ(modes(), (std::vector<GLenum>{GL_QUAD_STRIP, GL_POLYGON, GL_POLYGON, GL_LINES,
                                                GL_LINE_LOOP, GL_LINE_LOOP}));
        // The side strip holds n + 1 bottom/top pairs; with n = 4 and radius 0.1, pair 1 is (1,
        // 0.5, 2.1) then (1, 0.7, 2.1).
        const auto& side = gl.primitives[0].vertices;
        ASSERT_EQ(side.size(), size_t(2 * (n + 1)));
        for (int i = 0; i <= n; ++i) {
            const Vec3 c = onCircle(i, n, 0.1);
            expectNear(side[2 * i].world, {1 + c.x, 0.5, 2 + c.z});
            expectNear(side[2 * i + 1].world, {1 + c.x, 0.7, 2 + c.z});
            // Multiplying by 10 divides by the 0.1 radius, so x and z here are the unit cosine and
            // sine.
            expectNear(side[2 * i].normal, {c.x * 10, 0.5, c.z * 10});
            EXPECT_EQ(side[2 * i].color, kFill);
        }
        // Caps: centre first, then the rim the same way round, bottom before top.
        const struct { double y, ny; } caps[2] = {{0.5, -1}, {0.7, 1}};
        for (int k = 0; k < 2; ++k) {
            const auto& cap = gl.primitives[1 + k].vertices;
            // Centre plus n + 1 rim points, the last repeating the first.
            ASSERT_EQ(cap.size(), size_t(n + 2));
            expectNear(cap[0].world, {1, caps[k].y, 2});
            expectNear(cap[0].normal, {0.5, caps[k].ny, 0.5});
            for (int i = 0; i <= n; ++i) {
                const Vec3 c = onCircle(i, n, 0.1);
                expectNear(cap[1 + i].world, {1 + c.x, caps[k].y, 2 + c.z});
            }
        }
        // Lines 0.001 outside the side, exactly at the base and top heights.
        const auto& edges = gl.primitives[3].vertices;
        // The vertical lines list each top point before its bottom point, on a radius enlarged to
        // 0.101.
        ASSERT_EQ(edges.size(), size_t(2 * (n + 1)));
        for (int i = 0; i <= n; ++i) {
            const Vec3 c = onCircle(i, n, 0.101);
            expectNear(edges[2 * i].world, {1 + c.x, 0.7, 2 + c.z});
            expectNear(edges[2 * i + 1].world, {1 + c.x, 0.5, 2 + c.z});
            EXPECT_EQ(edges[2 * i].color, kFrame);
        }
        for (int k = 0; k < 2; ++k) {
            const auto& rim = gl.primitives[4 + k].vertices;
            ASSERT_EQ(rim.size(), size_t(n + 1));
            for (int i = 0; i <= n; ++i) {
                const Vec3 c = onCircle(i, n, 0.101);
                expectNear(rim[i].world, {1 + c.x, k ? 0.7 : 0.5, 2 + c.z});
            }
        }
        // One colour call for the fill and one for the frame, not one per primitive.
        EXPECT_EQ(gl.count(Op::Color), 2u);
        EXPECT_EQ(gl.count(Op::PushMatrix), 0u) << "placed by its coordinates, not the matrix";
    }
}

TEST_F(RoundShapes, OblongOutlineSplitsAtNinetyAndTwoSeventy) {
    // Straight length 0.2, end radius 0.05, thickness 0.02, orientation 0.
    struct Case {
        int n;
        std::vector<std::pair<double, double>> outline; // (p, q) for i = 0..n
    };
    const double c72 = 0.05 * std::cos(2 * kPi / 5), s72 = 0.05 * std::sin(2 * kPi / 5);
    const double c144 = 0.05 * std::cos(4 * kPi / 5), s144 = 0.05 * std::sin(4 * kPi / 5);
    // At n = 4 the 90 and 270 degree points already belong to the far end: (-0.1, ±0.05), centred
    // on -0.1 with radius 0.05; at n = 5 the 72 and 288 degree points still use the near end
    // centred on +0.1.
    const Case cases[] = {
        {4, {{0.15, 0}, {-0.1, 0.05}, {-0.15, 0}, {-0.1, -0.05}, {0.15, 0}}},
        {5,
         {{0.15, 0},
          {0.1 + c72, s72},
          {-0.1 + c144, s144},
          {-0.1 + c144, -s144},
          {0.1 + c72, -s72},
          {0.15, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        gl.clearLog();
        DrawObj o = record(c.n);
        o.SizeX = 0.2f;
        o.Radius = 0.05f;
        o.SizeY = 0.02f;
        renderer.DrawOblong(o);
        expectBalanced();
        ASSERT_EQ(modes(), (std::vector<GLenum>{GL_QUAD_STRIP, GL_POLYGON, GL_POLYGON, GL_LINES,
                                                GL_LINE_LOOP, GL_LINE_LOOP}));
        const auto& side = gl.primitives[0].vertices;
        const auto& cap1 = gl.primitives[1].vertices;
        const auto& cap2 = gl.primitives[2].vertices;
        ASSERT_EQ(side.size(), size_t(2 * (c.n + 1)));
        ASSERT_EQ(cap1.size(), size_t(c.n + 2));
        ASSERT_EQ(cap2.size(), size_t(c.n + 2));
        // Thickness 0.02 centred on 0.5 puts the caps at 0.49 and 0.51.
        expectNear(cap1[0].world, {1, 0.49, 2});
        expectNear(cap2[0].world, {1, 0.51, 2});
        expectNear(cap1[0].normal, {0.5, -1, 0.5});
        expectNear(cap2[0].normal, {0.5, 1, 0.5});
        for (int i = 0; i <= c.n; ++i) {
            const auto [p, q] = c.outline[i];
            expectNear(side[2 * i].world, {1 + p, 0.49, 2 + q});
            expectNear(side[2 * i + 1].world, {1 + p, 0.51, 2 + q});
            const Vec3 u = onCircle(i, c.n, 1.0);
            expectNear(side[2 * i].normal, {u.x, 0.5, u.z});
            expectNear(cap1[1 + i].world, {1 + p, 0.49, 2 + q});
            // The second cap runs the other way round: at 360 - a, the mirror across p.
            expectNear(cap2[1 + i].world, {1 + p, 0.51, 2 - q});
        }
        // Lines: moved 0.001 out around the ends, exactly on the two cap planes.
        for (int k = 0; k < 2; ++k) {
            const auto& loop = gl.primitives[4 + k].vertices;
            ASSERT_EQ(loop.size(), size_t(c.n + 1));
            EXPECT_EQ(loop[0].color, kFrame);
            // The first loop point is 0.1 + 0.05 + 0.001 = 0.151 beyond the centre in x.
            expectNear(loop[0].world, {1.151, k ? 0.51 : 0.49, 2});
            for (const auto& v : loop) {
                // dx is how far the point lies beyond the straight part; the hypotenuse is then
                // its distance from the nearer end centre, which must be the enlarged radius
                // 0.051.
                const double dx = std::fabs(v.world.x - 1) - 0.1;
                const double dz = v.world.z - 2;
                EXPECT_NEAR(std::hypot(std::max(dx, 0.0), dz), 0.051, 1e-6);
            }
        }
        const auto& across = gl.primitives[3].vertices;
        // The single connecting line runs at the 0-degree point from the lower cap plane to the
        // upper one.
        expectNear(across[0].world, {1.151, 0.49, 2});
        expectNear(across[1].world, {1.151, 0.51, 2});
    }
}

TEST_F(RoundShapes, OblongInAllSixOrientations) {
    // Outline points i = 0 (p, q) = (0.15, 0) and i = 1 (p, q) = (-0.1, 0.05) on the first
    // cap side (w = -0.01), at n = 4: where each orientation puts them, and its cap normal.
    struct Case {
        int m;
        Vec3 first, second, cap1Normal, cap2Normal;
    };
    // Orientations 0 and 1 keep the thickness along y, 2 and 3 along z, 4 and 5 along x; within
    // each pair the length turns to the other remaining axis.
    const Case cases[] = {
        {0, {1.15, 0.49, 2}, {0.9, 0.49, 2.05}, {0.5, -1, 0.5}, {0.5, 1, 0.5}},
        {1, {1, 0.49, 2.15}, {1.05, 0.49, 1.9}, {0.5, -1, 0.5}, {0.5, 1, 0.5}},
        {2, {1.15, 0.5, 1.99}, {0.9, 0.55, 1.99}, {0.5, 0.5, -1}, {0.5, 0.5, 1}},
        {3, {1, 0.65, 1.99}, {1.05, 0.4, 1.99}, {0.5, 0.5, -1}, {0.5, 0.5, 1}},
        {4, {0.99, 0.5, 2.15}, {0.99, 0.55, 1.9}, {-1, 0.5, 0.5}, {1, 0.5, 0.5}},
        {5, {0.99, 0.65, 2}, {0.99, 0.4, 2.05}, {-1, 0.5, 0.5}, {1, 0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m);
        gl.clearLog();
        DrawObj o = record(4);
        o.Orientation = c.m;
        o.SizeX = 0.2f;
        o.Radius = 0.05f;
        o.SizeY = 0.02f;
        renderer.DrawOblong(o);
        ASSERT_EQ(gl.primitives.size(), 6u);
        const auto& side = gl.primitives[0].vertices;
        expectNear(side[0].world, c.first);
        expectNear(side[2].world, c.second);
        expectNear(side[2].normal, {0, 0.5, 1}); // the same in every orientation
        expectNear(gl.primitives[1].vertices[0].normal, c.cap1Normal);
        expectNear(gl.primitives[2].vertices[0].normal, c.cap2Normal);
    }
    // An orientation no caller uses draws nothing rather than something arbitrary.
    gl.clearLog();
    DrawObj o = record(4);
    // Orientation 6 lies past the six handled values, and the log must stay empty.
    o.Orientation = 6;
    renderer.DrawOblong(o);
    EXPECT_TRUE(gl.calls.empty());
}
