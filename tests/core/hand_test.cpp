/*
 * Checks DrawHand's fork: a palm with a rounded back of radius R, a round cut-out centred L - D
 * ahead of the wrist, and two prongs reaching L. The fixture draws one hand at a fixed wrist.
 * Helpers turn world vertices into wrist-relative (x, z), list the expected palm outline, and
 * split the recorded flat faces into triangles. Tests compare the wall and frame lines point by
 * point, and the faces by area and by sampled coverage.
 */
#include "support/Scene.h"

#include <cmath>
#include <vector>

using namespace kelvane;
using namespace kelvane::test;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The robots' fork: full width 0.08, length 0.14, thickness 0.005, back and cut-out radius
// 0.03; the prongs' inner edges are 0.07 long.
constexpr double W = 0.08, L = 0.14, T = 0.005, R = 0.03, D = 0.07;
constexpr double X0 = 1.0, Z0 = -1.0, Y0 = 0.3; // where the wrist stands

struct P2 {
    double x, z;
};

struct Hand : SceneFixture {
    // Lighting is off, so each recorded vertex colour is the record's colour as given, such as {0,
    // 1, 0, 1} for the frame's 0x00FF00.
    Hand() { state.LightOn = false; }

    // The log is cleared first, so every primitive examined belongs to this one hand. The asserts
    // require no GL error and a balanced model-view stack.
    void draw(int n, double width = W, float turn = 0.0f) {
        DrawObj o;
        o.Resolution = n;
        o.PosX = float(X0);
        o.PosZ = float(Z0);
        o.PosY = float(Y0);
        o.SizeX = float(width);
        o.SizeZ = float(L);
        o.SizeY = float(T);
        o.Radius = float(R);
        o.RotY = turn;
        o.DrawFill = true;
        o.DrawFrame = true;
        o.FillColor = 0x0000FF;
        o.FrameColor = 0x00FF00;
        gl.clearLog();
        renderer.DrawHand(o);
        ASSERT_TRUE(gl.errors.empty()) << gl.errors.front();
        ASSERT_EQ(gl.modelviewDepth(), 0);
    }

    // Throws when no primitive has the mode, so the test fails instead of reading past the list.
    const Primitive& first(GLenum mode) const {
        for (const auto& p : gl.primitives)
            if (p.mode == mode) return p;
        throw std::runtime_error("no such primitive");
    }
};

// Only meaningful with no turn: it subtracts the wrist position without undoing RotY.
P2 local(const RecordedVertex& v) { return {v.world.x - X0, v.world.z - Z0}; }

void expectAt(const RecordedVertex& v, P2 p, double y, double tol = 1e-6) {
    expectNear(v.world, {X0 + p.x, y, Z0 + p.z}, tol);
}

// dz moves the centre along z, so the cut-out's arc is taken about (0, L - D).
P2 polar(double radius, double degrees, double dz = 0) {
    return {radius * std::cos(degrees * kPi / 180), dz + radius * std::sin(degrees * kPi / 180)};
}

// The palm polygon exactly as the drawing's outline lists it, starting at (0, -r).
std::vector<P2> listedPalm(int n, double width) {
    // Both arcs step 180 / (n / 2) degrees over k + 1 points, with k = n / 2 in integers. n = 4
    // steps 90 degrees: the back runs 0, -90, -180. n = 5 steps 72 degrees: the back stops at
    // -144, and the cut-out runs -180, -108, -36. The outline ends at z = L - D and leaves the
    // prongs out.
    const int k = n / 2;
    const double w2 = width / 2, c = L - D;
    std::vector<P2> v{{0, -R}};
    for (int i = 0; i <= k; ++i)
        v.push_back(polar(R, -i * 180.0 / (n * 0.5)));
    v.push_back({-w2, L - (D + R)});
    v.push_back({-w2, c});
    v.push_back({-R, c});
    for (int i = 0; i <= k; ++i)
        v.push_back(polar(R, -180 + i * 180.0 / (n * 0.5), c));
    v.push_back({w2, c});
    v.push_back({w2, L - (D + R)});
    v.push_back({R, 0});
    return v;
}

// Even-odd rule: the listed palm starts with a spur to (0, -r) and back, which cancels.
bool insideListed(const std::vector<P2>& poly, P2 p) {
    bool in = false;
    // j trails i, so every edge from poly[j] to poly[i] is tested, the closing one included. The
    // strict comparisons skip horizontal edges.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const P2 a = poly[i], b = poly[j];
        if ((a.z > p.z) != (b.z > p.z) && p.x < (b.x - a.x) * (p.z - a.z) / (b.z - a.z) + a.x)
            in = !in;
    }
    return in;
}

// Positive when o, a and b turn counterclockwise in the (x, z) plane, negative when clockwise, and
// zero when collinear.
double cross(P2 o, P2 a, P2 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); }

struct Tri {
    P2 a, b, c;
    double area() const { return cross(a, b, c) / 2; } // signed
    // A point on an edge counts as covered, so a point on an edge shared by two triangles counts
    // twice.
    bool covers(P2 p) const {
        const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
        return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
    }
};

// The filled flat faces at one height, as the triangles GL makes of them; every piece must
// be one GL fills unambiguously (fans and quads that are convex).
std::vector<Tri> faceTriangles(const RecorderGl& gl, double y) {
    std::vector<Tri> tris;
    for (const auto& p : gl.primitives) {
        // Walls, frame lines and strips are left out. A primitive belongs to a face when its first
        // vertex lies at the face's height.
        if (p.mode == GL_QUAD_STRIP || p.mode == GL_LINES || p.mode == GL_LINE_STRIP) continue;
        if (std::fabs(p.vertices.front().world.y - y) > 1e-6) continue;
        EXPECT_NE(p.mode, GLenum(GL_POLYGON)) << "the palm outline is not convex";
        std::vector<P2> v;
        for (const auto& rv : p.vertices) {
            EXPECT_NEAR(rv.world.y, y, 1e-6);
            v.push_back(local(rv));
        }
        if (p.mode == GL_QUADS) {
            for (size_t q = 0; q + 3 < v.size(); q += 4) {
                // Convex: the four turns have one sign.
                int pos = 0, neg = 0;
                for (int e = 0; e < 4; ++e) {
                    const double t = cross(v[q + e], v[q + (e + 1) % 4], v[q + (e + 2) % 4]);
                    // Turns smaller than 1e-12 are collinear corners and count for neither sign.
                    pos += t > 1e-12, neg += t < -1e-12;
                }
                EXPECT_TRUE(pos == 0 || neg == 0) << "concave quad";
                tris.push_back({v[q], v[q + 1], v[q + 2]});
                tris.push_back({v[q], v[q + 2], v[q + 3]});
            }
        } else if (p.mode == GL_TRIANGLE_FAN) {
            for (size_t i = 1; i + 1 < v.size(); ++i)
                tris.push_back({v[0], v[i], v[i + 1]});
        } else if (p.mode == GL_TRIANGLES) {
            for (size_t i = 0; i + 2 < v.size(); i += 3)
                tris.push_back({v[i], v[i + 1], v[i + 2]});
        } else {
            ADD_FAILURE() << "unexpected face mode " << p.mode;
        }
    }
    return tris;
}

} // namespace

TEST_F(Hand, SideWallsRunOnceRoundTheOutline) {
    // The wall is one quad strip round the outline, each point giving its top vertex and then its
    // bottom. The cut-out's normals point toward its centre, out of the solid. The point (-R,
    // 0.07) appears twice: once ending the left prong's inner edge and once starting the arc.
    draw(4);
    // n = 4: back at 0, -90, -180; cut-out at -180, -90, 0.
    const struct {
        P2 at;
        Vec3 normal;
    } edges[] = {
        {{R, 0}, {1, 0, 0}},          {{0, -R}, {0, 0, -1}},     {{-R, 0}, {-1, 0, 0}},
        {{-W / 2, 0.04}, {-1, 0, 0}}, {{-W / 2, L}, {-1, 0, 0}}, {{-R, L}, {0, 0, 1}},
        {{-R, 0.07}, {1, 0, 0}},      {{-R, 0.07}, {1, 0, 0}},   {{0, 0.04}, {0, 0, 1}},
        {{R, 0.07}, {-1, 0, 0}},      {{R, L}, {-1, 0, 0}},      {{W / 2, L}, {0, 0, 1}},
        {{W / 2, 0.04}, {1, 0, 0}},   {{R, 0}, {1, 0, 0}},
    };
    const Primitive& wall = first(GL_QUAD_STRIP);
    ASSERT_EQ(wall.vertices.size(), 2 * std::size(edges));
    for (size_t e = 0; e < std::size(edges); ++e) {
        SCOPED_TRACE(e);
        expectAt(wall.vertices[2 * e], edges[e].at, Y0 + T); // top first
        expectAt(wall.vertices[2 * e + 1], edges[e].at, Y0);
        expectNear(wall.vertices[2 * e].normal, edges[e].normal);
    }
}

TEST_F(Hand, OddResolutionArcs) {
    // n = 5: the filled back divides by 2.5 and stops at -144, the cut-out runs -180, -108,
    // -36, while the back's frame lines divide by 2 and reach -180.
    draw(5);
    const Primitive& wall = first(GL_QUAD_STRIP);
    // Still 14 points, because k = n / 2 is 2 for both 4 and 5.
    ASSERT_EQ(wall.vertices.size(), 2u * 14);
    const double back[] = {0, -72, -144};
    const double cut[] = {-180, -108, -36};
    for (int i = 0; i < 3; ++i) {
        expectAt(wall.vertices[2 * i], polar(R, back[i]), Y0 + T);
        // Index 7 is where the cut-out arc starts, after three back points and four along the left
        // side and prong.
        expectAt(wall.vertices[2 * (7 + i)], polar(R, cut[i], L - D), Y0 + T);
    }
    const Primitive& lines = first(GL_LINES);
    const double frameBack[] = {0, -90, -180};
    // The back's frame lines stand 0.001 outside its wall.
    for (int i = 0; i < 3; ++i)
        expectAt(lines.vertices[2 * i], polar(R + 0.001, frameBack[i]), Y0 + T);
    expectAt(lines.vertices[2 * 7], polar(R, -180, L - D), Y0 + T); // cut-out lines on its wall
}

TEST_F(Hand, FrameLinesFollowTheOutline) {
    draw(4);
    // The back arc's points are pushed 0.001 outward. The rest of the outline is drawn on the wall
    // itself.
    const P2 outline[] = {{R + 0.001, 0}, {0, -R - 0.001}, {-R - 0.001, 0}, {-W / 2, 0.04},
                          {-W / 2, L},    {-R, L},         {-R, 0.07},      {-R, 0.07},
                          {0, 0.04},      {R, 0.07},       {R, L},          {W / 2, L},
                          {W / 2, 0.04},  {R, 0}};
    std::vector<const Primitive*> strips;
    for (const auto& p : gl.primitives)
        if (p.mode == GL_LINE_STRIP) strips.push_back(&p);
    ASSERT_EQ(strips.size(), 2u);
    const Primitive& edges = first(GL_LINES);
    ASSERT_EQ(edges.vertices.size(), 2 * std::size(outline));
    for (size_t i = 0; i < std::size(outline); ++i) {
        SCOPED_TRACE(i);
        expectAt(edges.vertices[2 * i], outline[i], Y0 + T);
        expectAt(edges.vertices[2 * i + 1], outline[i], Y0);
        expectAt(strips[0]->vertices[i], outline[i], Y0); // open strips, bottom first
        expectAt(strips[1]->vertices[i], outline[i], Y0 + T);
    }
    EXPECT_EQ(edges.vertices[0].color, (Rgba{0, 1, 0, 1}));
}

TEST_F(Hand, FacesFillThePalmAndProngsAndLeaveTheCutOutEmpty) {
    struct Case {
        int n;
        double width;
    };
    // Covers even and odd resolutions, a fine arc, and a width of 2R, where the prongs have no
    // width and add no area.
    for (const Case c : {Case{4, W}, Case{5, W}, Case{6, W}, Case{7, W}, Case{30, W}, Case{99, W},
                         Case{100, W}, Case{30, 2 * R}}) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " width " << c.width);
        draw(c.n, c.width);
        const std::vector<P2> palm = listedPalm(c.n, c.width);
        const auto inProng = [&](P2 p) {
            return p.z > L - D && p.z < L && std::fabs(p.x) > R && std::fabs(p.x) < c.width / 2;
        };
        double listedArea = 0;
        // A shoelace sum over the listed palm. Its spur encloses nothing, so the absolute value is
        // the palm's area.
        for (size_t i = 0, j = palm.size() - 1; i < palm.size(); j = i++)
            listedArea += (palm[j].x * palm[i].z - palm[i].x * palm[j].z) / 2;

        for (const double y : {Y0, Y0 + T}) {
            SCOPED_TRACE(y);
            const std::vector<Tri> tris = faceTriangles(gl, y);
            ASSERT_FALSE(tris.empty());
            double area = 0;
            for (const Tri& t : tris)
                area += std::fabs(t.area());
            // The faces must add up to the palm plus two prongs, each D long and w/2 - R wide; for
            // W that is 2 × 0.07 × 0.01 = 0.0014.
            EXPECT_NEAR(area, std::fabs(listedArea) + 2 * D * (c.width / 2 - R), 1e-9);

            // Sampled: every point inside the outline is covered exactly once, no other.
            for (double x = -0.05 + 1.3e-4; x < 0.05; x += 1e-3)
                for (double z = -0.04 + 0.7e-4; z < 0.15; z += 1e-3) {
                    // The grid starts off round values, so no sample lands on the outline's
                    // straight edges at x = ±0.03 or ±0.04, or at z = 0.04, 0.07 or 0.14, where a
                    // shared edge would count twice.
                    const P2 p{x, z};
                    int covered = 0;
                    for (const Tri& t : tris)
                        covered += t.covers(p);
                    const int expected = insideListed(palm, p) || inProng(p);
                    if (covered != expected) {
                        ADD_FAILURE() << "(" << x << ", " << z << ") covered " << covered
                                      << " times, expected " << expected;
                        // Returning ends the whole test at the first mismatch, so later heights
                        // and cases go unchecked.
                        return;
                    }
                }
        }
    }
}

TEST_F(Hand, TheRobotsForkAtItsLandmarks) {
    // Points inside the solid must be covered once. Points in the cut-out, between the prongs,
    // beside the back or beyond the tips must not be covered at all.
    draw(30);
    const std::vector<Tri> top = faceTriangles(gl, Y0 + T);
    const auto covered = [&](P2 p) {
        int n = 0;
        for (const Tri& t : top)
            n += t.covers(p);
        return n;
    };
    const struct {
        P2 at;
        int times;
        const char* what;
    } cases[] = {
        {{0, -0.02}, 1, "rounded back"},
        {{0, 0.02}, 1, "palm below the cut-out"},
        {{-0.035, 0.05}, 1, "left of the cut-out"},
        {{0.035, 0.06}, 1, "right of the cut-out"},
        {{0, 0.055}, 0, "cut-out, near its bottom"},
        {{0, 0.07}, 0, "cut-out centre"},
        {{0, 0.12}, 0, "between the prongs"},
        {{-0.035, 0.12}, 1, "left prong"},
        {{0.035, 0.1}, 1, "right prong"},
        {{0.039, 0.01}, 0, "beside the back"},
        {{0, 0.145}, 0, "beyond the tips"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(covered(c.at), c.times) << c.what;
}

TEST_F(Hand, TurnedAboutTheWrist) {
    // Turned 180 degrees about the wrist, local (x, z) goes to (-x, -z). The back's first point
    // (R, 0) lands at X0 - R, and edge 4, (-W/2, L), lands at (X0 + W/2, Z0 - L).
    draw(4, W, 180.0f);
    const Primitive& wall = first(GL_QUAD_STRIP);
    // Turned half round: the tips point along -z, the back's first point to -x.
    expectNear(wall.vertices[0].world, {X0 - R, Y0 + T, Z0});
    expectNear(wall.vertices[2 * 4].world, {X0 + W / 2, Y0 + T, Z0 - L}); // P2
}
