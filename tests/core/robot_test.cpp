#include "support/Scene.h"

#include <cmath>
#include <vector>

using namespace kelvane;
using namespace kelvane::test;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr ColorValue kBody = 0x0000FF, kHand = 0x00FF00, kWafer = 0xFF0000;
constexpr double kHandT = 0.005, kHandLength = 0.14;
constexpr double kRobotX = 0.2, kRobotZ = 0.3; // where the record puts the robot

double sinD(double deg) { return std::sin(deg * kPi / 180); }
double cosD(double deg) { return std::cos(deg * kPi / 180); }

struct XZ {
    double x, z;
};

// What a drawn hand tells about itself: its wrist, the height of its underside, and the
// horizontal unit vector from the wrist toward the prong tips.
struct HandPose {
    Vec3 wrist;
    Vec3 dir;
};

struct Segment {
    Vec3 a, b;
    double bottom; // underside of the link
};

bool painted(const Primitive& p, ColorValue c) {
    float rgb[3];
    ColorToRGB3(c, rgb);
    const Rgba& v = p.vertices.front().color;
    return v[0] == rgb[0] && v[1] == rgb[1] && v[2] == rgb[2];
}

Vec3 mid(const Vec3& a, const Vec3& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}
double flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

using Drawer = void (Renderer::*)(const RobotRecord&, const DrawStyle&);

struct Robots : SceneFixture {
    Robots() {
        state.LightOn = false; // plain colours tell the parts apart
        state.Resolution = 30;
        state.DrawFill = state.DrawFrame = true;
        state.BodyColor = kBody;
        state.HandColor = kHand;
        state.WaferColor = kWafer;
        state.FrameColor = 0xFFFFFF;
        state.R1Axis = state.R2Axis = state.ZAxis = state.TAxis = state.XAxis = 0.0f;
    }

    static RobotRecord record(bool dual, bool wafer1 = false, bool wafer2 = false) {
        RobotRecord o;
        o.Model = dual ? RobotModel::DualArmScara : RobotModel::SingleArmScara;
        o.X = float(kRobotX);
        o.Y = float(kRobotZ);
        o.R1Wafer = wafer1;
        o.R2Wafer = wafer2;
        o.BodyColor = kBody;
        o.HandColor = kHand;
        o.WaferColor = kWafer;
        return o;
    }
    static constexpr DrawStyle kStyle{true, true, 0xFFFFFF, 30, 1.0f};

    // Draws the record with the fixture's state's axes as its own.
    void draw(Drawer drawer, const RobotRecord& o) {
        RobotRecord r = o;
        r.Axes = sharedAxes(state);
        gl.clearLog();
        gl.loadIdentity();
        (renderer.*drawer)(r, kStyle);
        ASSERT_TRUE(gl.errors.empty()) << gl.errors.front();
        ASSERT_EQ(gl.modelviewDepth(), 0);
    }

    // The robot's own (x, z) to the world: turned by TAxis, then moved to its place.
    Vec3 world(XZ p, double y) const {
        const double t = state.TAxis;
        return {kRobotX + state.XAxis + p.x * cosD(t) + p.z * sinD(t), y,
                kRobotZ - p.x * sinD(t) + p.z * cosD(t)};
    }

    std::vector<HandPose> hands() const {
        const int k = state.Resolution / 2;
        std::vector<HandPose> out;
        for (const auto& p : gl.primitives) {
            if (p.mode != GL_QUAD_STRIP || !painted(p, kHand)) continue;
            // Side walls: the back's first and last points straddle the wrist; the third
            // and fourth edges past the back end the left prong's tip, the right one's
            // tip follows the cut-out.
            const auto& v = p.vertices;
            Vec3 wrist = mid(v[0].world, v[2 * k].world);
            wrist.y = v[1].world.y;
            const Vec3 tip = mid(v[2 * (k + 3)].world, v[2 * (2 * k + 6)].world);
            const double len = flatDistance(tip, wrist);
            EXPECT_NEAR(len, kHandLength, 1e-6);
            out.push_back({wrist, {(tip.x - wrist.x) / len, 0, (tip.z - wrist.z) / len}});
        }
        return out;
    }

    // Base centre of every wafer, from its bottom cap.
    std::vector<Vec3> wafers() const {
        std::vector<Vec3> out;
        for (const auto& p : gl.primitives)
            if (p.mode == GL_POLYGON && painted(p, kWafer) && p.vertices[0].normal.y < 0)
                out.push_back(p.vertices[0].world);
        return out;
    }

    // Every arm link (oblong) in the body colour, from its first cap: centre first, then the
    // outline point straight ahead along the link, end radius r beyond the joint.
    std::vector<Segment> links(double r) const {
        std::vector<Segment> out;
        for (const auto& p : gl.primitives) {
            if (p.mode != GL_POLYGON || !painted(p, kBody) || p.vertices[0].normal.y > 0) continue;
            const Vec3 c = p.vertices[0].world, ahead = p.vertices[1].world;
            const Vec3 side = p.vertices[1 + state.Resolution / 4].world; // at 90 degrees
            if (std::fabs(flatDistance(side, c) - flatDistance(ahead, c)) < 1e-6) continue;
            const double reach = flatDistance(ahead, c);
            const double half = reach - r;
            const Vec3 u{(ahead.x - c.x) / reach, 0, (ahead.z - c.z) / reach};
            out.push_back({{c.x + half * u.x, c.y, c.z + half * u.z},
                           {c.x - half * u.x, c.y, c.z - half * u.z},
                           c.y});
        }
        return out;
    }

    // Cylinders in the body colour with radius r: (bottom, top) of each.
    std::vector<std::pair<double, double>> bodyCylinders(double r) const {
        std::vector<double> caps;
        for (const auto& p : gl.primitives)
            if (p.mode == GL_POLYGON && painted(p, kBody) &&
                std::fabs(flatDistance(p.vertices[1].world, p.vertices[0].world) - r) < 1e-6 &&
                std::fabs(
                    flatDistance(p.vertices[1 + state.Resolution / 4].world, p.vertices[0].world) -
                    r) < 1e-6)
                caps.push_back(p.vertices[0].world.y);
        std::vector<std::pair<double, double>> out;
        for (size_t i = 0; i + 1 < caps.size(); i += 2)
            out.push_back({caps[i], caps[i + 1]});
        return out;
    }

    // A link joins the two joints, in either direction.
    void expectJoins(const Segment& s, const Vec3& p, const Vec3& q) const {
        const bool forward = flatDistance(s.a, p) < 1e-5 && flatDistance(s.b, q) < 1e-5;
        const bool backward = flatDistance(s.a, q) < 1e-5 && flatDistance(s.b, p) < 1e-5;
        EXPECT_TRUE(forward || backward)
            << "link (" << s.a.x << ", " << s.a.z << ")-(" << s.b.x << ", " << s.b.z
            << ") should join (" << p.x << ", " << p.z << ")-(" << q.x << ", " << q.z << ")";
    }
};

// Primitive by primitive: either the same, or every vertex moved by f.
template <class F>
int countUnchangedElseMoved(const RecorderGl& before, const RecorderGl& after, F moved) {
    EXPECT_EQ(before.primitives.size(), after.primitives.size());
    int unchanged = 0;
    for (size_t i = 0; i < std::min(before.primitives.size(), after.primitives.size()); ++i) {
        const auto& a = before.primitives[i].vertices;
        const auto& b = after.primitives[i].vertices;
        bool same = true, shifted = true;
        for (size_t k = 0; k < a.size(); ++k) {
            const Vec3 m = moved(a[k].world);
            same = same && flatDistance(a[k].world, b[k].world) < 1e-6 &&
                   std::fabs(a[k].world.y - b[k].world.y) < 1e-6;
            shifted = shifted && flatDistance(m, b[k].world) < 1e-5 &&
                      std::fabs(m.y - b[k].world.y) < 1e-6;
        }
        EXPECT_TRUE(same || shifted) << "primitive " << i;
        unchanged += same;
    }
    return unchanged;
}

std::vector<Primitive> primitivesOf(Robots& f, Drawer drawer, const RobotRecord& o) {
    f.draw(drawer, o);
    return f.gl.primitives;
}

void expectSamePicture(const std::vector<Primitive>& a, const std::vector<Primitive>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].vertices.size(), b[i].vertices.size());
        for (size_t k = 0; k < a[i].vertices.size(); ++k)
            expectNear(a[i].vertices[k].world, b[i].vertices[k].world, 0);
    }
}

} // namespace

// ---- SCARA robot ----------------------------------------------------------------------

TEST_F(Robots, ScaraWristFollowsTheArm) {
    struct Case {
        float r1, t, z, x;
        double wristZ; // in the robot's own frame; the wrist stays on the centre line
    };
    const Case cases[] = {
        {0.0f, 0, 0, 0, 0.0},              // folded over the column
        {1.0f, 0, 0, 0, 0.2},              // both links along +z
        {-1.0f, 0, 0, 0, 0.2 * sinD(-18)}, // held at -0.2
        {-0.2f, 0, 0, 0, 0.2 * sinD(-18)},
        {0.5f, 90, 0, 0, 0.2 * sinD(45)},    // turned: the hand points along +x
        {1.0f, 0, 0.08f, 0, 0.2},            // lifted
        {0.5f, 0, 0, 0.25f, 0.2 * sinD(45)}, // travelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "R1 " << c.r1 << " T " << c.t << " Z " << c.z << " X " << c.x);
        state.R1Axis = c.r1;
        state.TAxis = c.t;
        state.ZAxis = c.z;
        state.XAxis = c.x;
        draw(&Renderer::DrawScaraRobot, record(0));
        const double top = 0.26 + c.z;
        const auto h = hands();
        ASSERT_EQ(h.size(), 1u);
        expectNear(h[0].wrist, world({0, c.wristZ}, top + 0.0303));
        expectNear(h[0].dir, {sinD(c.t), 0, cosD(c.t)});

        // The links fold so that link 2 ends at the wrist, on the turning axis.
        const double th = 90.0 * std::max(c.r1, -0.2f);
        const Vec3 shoulder = world({0, 0}, 0), elbow = world({0.1 * cosD(th), 0.1 * sinD(th)}, 0),
                   wrist = world({0, c.wristZ}, 0);
        const auto l = links(0.03);
        ASSERT_EQ(l.size(), 2u);
        expectJoins(l[0], shoulder, elbow);
        expectJoins(l[1], elbow, wrist);
        // Stacked without gaps: column top, link 1, link 2, hand, each 0.0001 above.
        EXPECT_NEAR(l[0].bottom - top, 0.0001, 1e-6);
        EXPECT_NEAR(l[1].bottom - (l[0].bottom + 0.02), 0.0001, 1e-6);
        EXPECT_NEAR(h[0].wrist.y - (l[1].bottom + 0.01), 0.0001, 1e-6);
    }
}

TEST_F(Robots, ScaraDualArmCarriesHandTwoAboveHandOne) {
    struct Case {
        float r1, r2;
    };
    for (const Case c : {Case{0.5f, 0.3f}, Case{1.0f, -1.0f}, Case{0.0f, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "R1 " << c.r1 << " R2 " << c.r2);
        state.R1Axis = c.r1;
        state.R2Axis = c.r2;
        draw(&Renderer::DrawScaraRobot, record(1));
        const double th1 = 90.0 * std::max(c.r1, -0.2f), th2 = 90.0 * std::max(c.r2, -0.2f);
        const double w1 = 0.2 * sinD(th1), w2 = 0.2 * sinD(th2);
        const auto h = hands();
        ASSERT_EQ(h.size(), 2u);
        expectNear(h[0].wrist, world({0, w1}, 0.26 + 0.0354));
        expectNear(h[1].wrist, world({0, w2}, 0.26 + 0.0507));
        for (const auto& hand : h)
            expectNear(hand.dir, {0, 0, 1});

        // Arm 1 moves 0.03 to +x, arm 2 stands at -0.03 and mirrors it.
        const auto l = links(0.03);
        ASSERT_EQ(l.size(), 4u);
        const Vec3 e1 = world({0.03 + 0.1 * cosD(th1), 0.1 * sinD(th1)}, 0);
        const Vec3 e2 = world({-0.03 - 0.1 * cosD(th2), 0.1 * sinD(th2)}, 0);
        expectJoins(l[0], world({0.03, 0}, 0), e1);
        expectJoins(l[1], e1, world({0.03, w1}, 0));
        expectJoins(l[2], world({-0.03, 0}, 0), e2);
        expectJoins(l[3], e2, world({-0.03, w2}, 0));
    }
}

TEST_F(Robots, ScaraWafersOnlyWhereTheFlagIsOne) {
    state.R1Axis = 0.5f;
    state.R2Axis = 0.3f;
    const double w1 = 0.2 * sinD(45), w2 = 0.2 * sinD(27);
    struct Case {
        int dual, wafer1, wafer2;
        std::vector<Vec3> expected;
    };
    const Case cases[] = {
        {0, 1, 1, {world({0, w1 + 0.09}, 0.26 + 0.0355)}}, // single arm: no second wafer
        {1, 1, 0, {world({0, w1 + 0.09}, 0.26 + 0.0405)}},
        {1, 0, 1, {world({0, w2 + 0.09}, 0.26 + 0.0558)}},
        {1, 1, 1, {world({0, w1 + 0.09}, 0.26 + 0.0405), world({0, w2 + 0.09}, 0.26 + 0.0558)}},
        {1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dual " << c.dual << " wafers " << c.wafer1 << c.wafer2);
        draw(&Renderer::DrawScaraRobot, record(c.dual, c.wafer1, c.wafer2));
        const auto w = wafers();
        ASSERT_EQ(w.size(), c.expected.size());
        for (size_t i = 0; i < w.size(); ++i)
            expectNear(w[i], c.expected[i]);
    }
}

TEST_F(Robots, ScaraLiftAndTurnMoveAllButTheBaseColumn) {
    state.R1Axis = 0.6f;
    state.R2Axis = 0.2f;
    const RobotRecord o = record(1, 1, 1);
    draw(&Renderer::DrawScaraRobot, o);
    const RecorderGl rest = gl;

    state.ZAxis = 0.08f;
    draw(&Renderer::DrawScaraRobot, o);
    EXPECT_EQ(countUnchangedElseMoved(rest, gl,
                                      [](Vec3 v) {
                                          return Vec3{v.x, v.y + 0.08, v.z};
                                      }),
              6)
        << "only the base column's faces and lines stay";

    state.ZAxis = 0.0f;
    state.TAxis = 90.0f;
    draw(&Renderer::DrawScaraRobot, o);
    EXPECT_EQ(countUnchangedElseMoved(rest, gl,
                                      [](Vec3 v) {
                                          const double x = v.x - kRobotX, z = v.z - kRobotZ;
                                          return Vec3{kRobotX + z, v.y, kRobotZ - x};
                                      }),
              6);
}

TEST_F(Robots, SingleArmIgnoresTheSecondArm) {
    state.R1Axis = 0.4f;
    const auto plain = primitivesOf(*this, &Renderer::DrawScaraRobot, record(0));
    state.R2Axis = 0.7f;
    expectSamePicture(plain, primitivesOf(*this, &Renderer::DrawScaraRobot, record(0, 0, 1)));
}

// ---- Frog-leg robot -------------------------------------------------------------------

TEST_F(Robots, FrogLegHandsFollowTheLimitedRadialAxis) {
    struct Case {
        float r1;
        double front, rear; // wrist z of the front and rear hands in the robot's frame
        double theta;       // upper arm angle
    };
    const double far = 0.05 + 0.4 * sinD(72) + 0.01 * cosD(72); // 0.4335
    const Case cases[] = {
        {0.0f, 0.06, -0.06, 0},
        {0.8f, far, -0.01 + 0.024 - 0.05, 72},
        {1.0f, far, -0.01 + 0.024 - 0.05, 72},
        {-0.8f, 0.01 - 0.024 + 0.05, -far, -72},
        {-1.0f, 0.01 - 0.024 + 0.05, -far, -72},
        {0.5f, 0.05 + 0.4 * sinD(45) + 0.01 * cosD(45), -0.01 + 0.015 - 0.05, 45},
    };
    EXPECT_NEAR(far, 0.4335, 5e-5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "R1 " << c.r1);
        state.R1Axis = c.r1;
        draw(&Renderer::DrawFrogLegRobot, record(0));
        const auto h = hands();
        ASSERT_EQ(h.size(), 2u);
        expectNear(h[0].wrist, world({0, c.front}, 0.2782));
        expectNear(h[1].wrist, world({0, c.rear}, 0.2782));
        expectNear(h[0].dir, {0, 0, 1});
        expectNear(h[1].dir, {0, 0, -1});

        // Upper arms swing together, mirrored; then four forearms, all in the body colour.
        const auto l = links(0.01);
        ASSERT_EQ(l.size(), 6u);
        expectJoins(l[0], world({0.01, 0}, 0),
                    world({0.01 + 0.2 * cosD(c.theta), 0.2 * sinD(c.theta)}, 0));
        expectJoins(l[1], world({-0.01, 0}, 0),
                    world({-0.01 - 0.2 * cosD(c.theta), 0.2 * sinD(c.theta)}, 0));
        for (int i = 2; i < 6; ++i)
            EXPECT_NEAR(l[i].bottom, 0.27 + 0.008 + 0.0002, 1e-6);
    }
}

TEST_F(Robots, FrogLegLiftsOnlyAHundredth) {
    struct Case {
        float z;
        double lift;
    };
    for (const Case c : {Case{0, 0}, Case{0.005f, 0.005}, Case{0.01f, 0.01}, Case{0.08f, 0.01}}) {
        SCOPED_TRACE(c.z);
        state.ZAxis = c.z;
        draw(&Renderer::DrawFrogLegRobot, record(0));
        const auto h = hands();
        ASSERT_EQ(h.size(), 2u);
        EXPECT_NEAR(h[0].wrist.y, 0.2782 + c.lift, 1e-6);
        EXPECT_NEAR(h[1].wrist.y, 0.2782 + c.lift, 1e-6);
        // The lift shaft grows with the lift; the column and the hub stay.
        const auto shaft = bodyCylinders(0.015);
        ASSERT_EQ(shaft.size(), 1u);
        EXPECT_NEAR(shaft[0].first, 0.2701, 1e-6);
        EXPECT_NEAR(shaft[0].second, 0.2701 + 0.0095 + c.lift, 1e-6);
        const auto column = bodyCylinders(0.07), hub = bodyCylinders(0.08);
        ASSERT_EQ(column.size(), 1u);
        ASSERT_EQ(hub.size(), 1u);
        EXPECT_NEAR(column[0].second, 0.26, 1e-6);
        EXPECT_NEAR(hub[0].second, 0.27, 1e-6);
    }
}

TEST_F(Robots, FrogLegWafersOnlyWhereTheFlagIsOne) {
    const Vec3 front = world({0, 0.01 + 0.05 + 0.09}, 0.2833);
    const Vec3 rear = world({0, -0.01 - 0.05 - 0.09}, 0.2833);
    struct Case {
        int wafer1, wafer2;
        std::vector<Vec3> expected;
    };
    const Case cases[] = {
        {1, 0, {front}}, {0, 1, {rear}}, {1, 1, {front, rear}}, {0, 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wafers " << c.wafer1 << c.wafer2);
        draw(&Renderer::DrawFrogLegRobot, record(0, c.wafer1, c.wafer2));
        const auto w = wafers();
        ASSERT_EQ(w.size(), c.expected.size());
        for (size_t i = 0; i < w.size(); ++i)
            expectNear(w[i], c.expected[i]);
    }
}

TEST_F(Robots, FrogLegIgnoresTheSecondArmAndDualArm) {
    state.R1Axis = 0.3f;
    const auto plain = primitivesOf(*this, &Renderer::DrawFrogLegRobot, record(0));
    state.R2Axis = 0.9f;
    expectSamePicture(plain, primitivesOf(*this, &Renderer::DrawFrogLegRobot, record(1)));
}

// ---- Placement ------------------------------------------------------------------------

namespace {

struct Placed {
    Vec3 at;       // foot of the base column
    double height; // base column: 0.25 SCARA, 0.26 frog-leg
    int hands = 0, wafers = 0;
};

// Robots in drawing order, each starting with its base column, the only body part on the
// floor; its centre lies between opposite rim points, whichever way the robot is turned.
std::vector<Placed> placedRobots(const RecorderGl& gl, int resolution = 30) {
    std::vector<Placed> out;
    for (const auto& p : gl.primitives) {
        if (p.mode != GL_QUAD_STRIP) continue;
        if (painted(p, kBody) && std::fabs(p.vertices[0].world.y) < 1e-9) {
            const Vec3 centre = mid(p.vertices[0].world, p.vertices[resolution].world);
            out.push_back({{centre.x, 0, centre.z}, p.vertices[1].world.y});
        } else if (!out.empty() && painted(p, kHand)) {
            ++out.back().hands;
        } else if (!out.empty() && painted(p, kWafer)) {
            ++out.back().wafers;
        }
    }
    return out;
}

} // namespace

TEST_F(Robots, RowOfThreeTravelsTwiceTheXAxis) {
    struct Case {
        float x;
        bool dualSetting, wafer1, wafer2;
    };
    for (const Case c : {Case{0, false, false, false}, Case{1.0f, true, true, false},
                         Case{-0.3f, false, true, true}}) {
        SCOPED_TRACE(testing::Message() << "X " << c.x << " dual " << c.dualSetting);
        state.XAxis = c.x;
        state.DualArm = c.dualSetting;
        state.R1Wafer = c.wafer1;
        state.R2Wafer = c.wafer2;
        gl.clearLog();
        gl.loadIdentity();
        renderer.DrawRobots(BuildScene(state));
        ASSERT_TRUE(gl.errors.empty());
        ASSERT_EQ(gl.modelviewDepth(), 0);
        const auto r = placedRobots(gl);
        ASSERT_EQ(r.size(), 3u);
        // Single-arm SCARA, dual-arm SCARA, frog-leg, whatever the dual-arm setting says.
        const double heights[3] = {0.25, 0.25, 0.26};
        const int handCount[3] = {1, 2, 2};
        const int wafer2Hands[3] = {0, 1, 1};
        for (int i = 0; i < 3; ++i) {
            expectNear(r[i].at, {-0.5 + 0.5 * i + 2 * c.x, 0, 0});
            EXPECT_NEAR(r[i].height, heights[i], 1e-6);
            EXPECT_EQ(r[i].hands, handCount[i]);
            EXPECT_EQ(r[i].wafers, int(c.wafer1) + (c.wafer2 ? wafer2Hands[i] : 0));
        }
    }
}

TEST_F(Robots, GridOfThirtySixScaraRobots) {
    state.MultiDraw = true;
    state.XAxis = 0.25f;
    state.R1Wafer = true;
    for (const bool dual : {false, true}) {
        SCOPED_TRACE(dual);
        state.DualArm = dual;
        gl.clearLog();
        gl.loadIdentity();
        renderer.DrawRobots(BuildScene(state));
        ASSERT_TRUE(gl.errors.empty());
        ASSERT_EQ(gl.modelviewDepth(), 0);
        const auto r = placedRobots(gl);
        ASSERT_EQ(r.size(), 36u);
        // Columns (outer loop) from -1.0 to 1.5, rows from -1.0 to 1.5, pitch 0.5.
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                const Placed& p = r[i * 6 + j];
                expectNear(p.at, {0.5 * i - 1.0 + 2 * 0.25, 0, 0.5 * j - 1.0});
                EXPECT_NEAR(p.height, 0.25, 1e-6) << "no frog-leg robot in the grid";
                EXPECT_EQ(p.hands, dual ? 2 : 1);
                EXPECT_EQ(p.wafers, 1);
            }
    }
}

TEST_F(Robots, EachRobotStandsOnItsOwnPlaceHeadingAndAxes) {
    state.R1Axis = state.XAxis = state.TAxis = 0.7f; // the settings' axes are not the robots'
    Scene scene;
    scene.Style = kStyle;
    RobotRecord turned = record(false); // track along -y: X travels from (1, -0.5) to -y
    turned.X = 1.0f;
    turned.Y = -0.5f;
    turned.Heading = 90.0f;
    turned.Axes.X = 0.3f;
    turned.Axes.R1 = 1.0f;
    RobotRecord plain = record(true);
    plain.X = plain.Y = 0.0f;
    plain.Axes.X = 0.2f;
    RobotRecord back = record(false); // heading 180: X travels toward -x
    back.Model = RobotModel::FrogLeg;
    back.X = -1.0f;
    back.Y = 0.0f;
    back.Heading = 180.0f;
    back.Axes.X = 0.25f;
    scene.Robots = {turned, plain, back};

    gl.clearLog();
    gl.loadIdentity();
    renderer.DrawRobots(scene);
    ASSERT_TRUE(gl.errors.empty());
    ASSERT_EQ(gl.modelviewDepth(), 0);
    const auto r = placedRobots(gl);
    ASSERT_EQ(r.size(), 3u);
    expectNear(r[0].at, {1.0, 0, -0.8});
    expectNear(r[1].at, {0.2, 0, 0});
    expectNear(r[2].at, {-1.25, 0, 0});
    EXPECT_NEAR(r[2].height, 0.26, 1e-6) << "the frog-leg robot";

    // The turned robot's arm is fully out (its own R1) and points along its heading's +z.
    const auto h = hands();
    ASSERT_EQ(h.size(), 1u + 2u + 2u);
    expectNear(h[0].dir, {1, 0, 0});
    EXPECT_NEAR(h[0].wrist.x, 1.2, 1e-5);
    EXPECT_NEAR(h[0].wrist.z, -0.8, 1e-5);
    // The unturned dual-arm robot's arms are folded (its own R1 and R2 are 0).
    EXPECT_NEAR(h[1].wrist.x, 0.2, 1e-5);
    EXPECT_NEAR(h[1].wrist.z, 0.0, 1e-5);
}
