/*
 * Checks the robot kinematics in both directions: waferCentre must put each wafer exactly where
 * the scene renderer draws it, and reach must find axes that bring a wafer onto a station. Forward
 * tests turn a Robot into a scene record, draw it through the DrawnRobot fixture and pick out the
 * wafers' bottom caps by colour. Inverse tests feed reach's axes back through waferCentre or the
 * renderer and check ranges and the axes that must stay put. Refusals are compared as exact
 * message strings. kArms holds each arm's reach envelope, and the targets are built from it.
 */
#include "check/Kinematics.h"
#include "support/Scene.h"

#include <cmath>
#include <string>
#include <variant>
#include <vector>

using namespace kelvane;
using namespace kelvane::test;
using kinematics::Axes;
using kinematics::FloorPoint;
using kinematics::Names;
using kinematics::Robot;

namespace {

// Wafers are found only by this colour, so record gives the body and hand colours that differ from
// it.
constexpr ColorValue kWafer = 0x0000FF;
const Names kNames{"TM", "PM3"};

// Headings, T and every angle in the tables are in degrees.
double sinD(double deg) { return std::sin(deg * 3.14159265358979323846 / 180); }
double cosD(double deg) { return std::cos(deg * 3.14159265358979323846 / 180); }

// Used only in trace messages; "?" covers a value outside the listed models.
const char* modelName(RobotModel m) {
    switch (m) {
    case RobotModel::SingleArmScara: return "single-scara";
    case RobotModel::DualArmScara: return "dual-scara";
    case RobotModel::FrogLeg: return "frog-leg";
    }
    return "?";
}

// A missing centre is recorded as a failure, but a default point is still returned so the caller's
// comparisons go on.
FloorPoint centreOf(const Robot& r, int arm) {
    const auto p = kinematics::waferCentre(r, arm);
    EXPECT_TRUE(p.has_value());
    return p.value_or(FloorPoint{});
}

void expectAt(const FloorPoint& p, const FloorPoint& q, double tol) {
    EXPECT_NEAR(p.x, q.x, tol);
    EXPECT_NEAR(p.y, q.y, tol);
    EXPECT_NEAR(p.height, q.height, tol);
}

// On refusal this adds the message as a failure and returns the robot's present axes, so the
// caller's checks fail visibly instead of stopping.
Axes reached(const Robot& r, int arm, const FloorPoint& target,
             const kinematics::AxisRanges& ranges = kinematics::AxisRanges::fromControls()) {
    auto result = kinematics::reach(r, arm, target, kNames, ranges);
    if (!result) {
        ADD_FAILURE() << result.error();
        return r.axes;
    }
    return result.value();
}

// The "(reached)" text makes an unexpected success show up in the EXPECT_EQ against the wanted
// message.
std::string refusal(const Robot& r, int arm, const FloorPoint& target,
                    const kinematics::AxisRanges& ranges = kinematics::AxisRanges::fromControls()) {
    auto result = kinematics::reach(r, arm, target, kNames, ranges);
    if (!result) return result.error();
    return "(reached)";
}

// The scene's record of a robot, with a wafer on every hand.
RobotRecord record(const Robot& r) {
    RobotRecord o;
    o.Model = r.model;
    o.X = static_cast<float>(r.x);
    o.Y = static_cast<float>(r.y);
    o.Heading = static_cast<float>(r.heading);
    o.Axes = {static_cast<float>(r.axes.R1), static_cast<float>(r.axes.R2),
              static_cast<float>(r.axes.Z), static_cast<float>(r.axes.T),
              static_cast<float>(r.axes.X)};
    // Both wafers are set even for a single-arm model; expectDrawnAt asserts the drawn count
    // equals armCount, so the renderer must draw no more wafers than there are arms.
    o.R1Wafer = o.R2Wafer = true;
    o.BodyColor = 0xFFFFFF;
    o.HandColor = 0x00FF00;
    o.WaferColor = kWafer;
    return o;
}

// Draws a robot's scene record and reads where its wafers went.
struct DrawnRobot : SceneFixture {
    DrawnRobot() {
        state.LightOn = false; // plain colours tell the wafers apart
    }

    // The centre of each wafer's underside, hand 1 first.
    std::vector<Vec3> wafers(const RobotRecord& o) {
        // Fill only, coarse circles: the caps are all that is read.
        constexpr DrawStyle kStyle{true, false, 0xFFFFFF, 12, 1.0f};

        // Clearing the log limits the scan to this draw, and the identity matrix makes recorded
        // world positions floor coordinates.
        gl.clearLog();
        gl.loadIdentity();
        renderer.DrawRobot(o, kStyle);
        // The draw must raise no GL error and pop every matrix it pushed.
        EXPECT_TRUE(gl.errors.empty());
        EXPECT_EQ(gl.modelviewDepth(), 0);

        // Recorded colours are floats compared exactly, so kWafer is converted the same way the
        // renderer does.
        float rgb[3];
        ColorToRGB3(kWafer, rgb);
        std::vector<Vec3> out;
        for (const auto& p : gl.primitives) {
            const auto& v = p.vertices.front();
            // A cylinder's bottom cap starts at its centre.
            if (p.mode == GL_POLYGON && v.normal.y < 0 && v.color[0] == rgb[0] &&
                v.color[1] == rgb[1] && v.color[2] == rgb[2])
                out.push_back(v.world);
        }
        // Caps appear in draw order, which is what puts hand 1 first.
        return out;
    }

    // The renderer's y is up: drawn.z is compared with the floor y and drawn.y with the height;
    // arm is 1-based.
    void expectDrawnAt(const RobotRecord& r, int arm, const FloorPoint& p, double tol) {
        const auto w = wafers(r);
        // Asserting the count first keeps w[arm - 1] inside the vector.
        ASSERT_EQ(w.size(), static_cast<size_t>(kinematics::armCount(r.Model)));
        const Vec3& drawn = w[arm - 1];
        EXPECT_NEAR(drawn.x, p.x, tol);
        EXPECT_NEAR(drawn.z, p.y, tol);
        EXPECT_NEAR(drawn.y, p.height, tol);
    }
};

// Axes default to all zero and the robot is off any track.
Robot robot(RobotModel model, double x, double y, double heading, Axes axes = {},
            bool track = false) {
    Robot r;
    r.model = model;
    r.x = x;
    r.y = y;
    r.heading = heading;
    r.onTrack = track;
    r.axes = axes;
    return r;
}

// Each arm's reach: the wafer centre's distance from the axis at its swing's two ends and its
// heights at Z's two ends, from the drawers' geometry.
struct ArmCase {
    RobotModel model;
    int arm;
    double nearest, farthest, lowest, highest;
};
// For a SCARA arm the nearest point is 0.09 − 0.2·0.309 ≈ 0.028, which is the "no nearer than
// 0.03" in the refusals. The farthest is 0.29. For the frog-leg the farthest is 0.14 + 0.380 +
// 0.003 ≈ 0.523, the "reaches 0.52". Its Z span is only 0.01, against 0.08 for the SCARAs.
const ArmCase kArms[] = {
    {RobotModel::SingleArmScara, 1, 0.09 + 0.2 * sinD(-18), 0.29, 0.2955, 0.3755},
    {RobotModel::DualArmScara, 1, 0.09 + 0.2 * sinD(-18), 0.29, 0.3005, 0.3805},
    {RobotModel::DualArmScara, 2, 0.09 + 0.2 * sinD(-18), 0.29, 0.3158, 0.3958},
    // The front hand creeps back to 0.15 - 0.024 while the rear one extends.
    {RobotModel::FrogLeg, 1, 0.126, 0.14 + 0.4 * sinD(72) + 0.01 * cosD(72), 0.2833, 0.2933},
    {RobotModel::FrogLeg, 2, 0.126, 0.14 + 0.4 * sinD(72) + 0.01 * cosD(72), 0.2833, 0.2933},
};

} // namespace

// ---- Forward: where the drawers put the wafers -----------------------------------------

TEST_F(DrawnRobot, WaferCentresAreWhereTheDrawersPutThem) {
    struct Case {
        RobotModel model;
        double x, y, heading;
        Axes axes;
    };
    // Several poses give axes beyond what the arm takes. The drawer and waferCentre must then hold
    // them at the same limits, as the trailing notes say.
    const Case cases[] = {
        {RobotModel::SingleArmScara, 0, 0, 0, {0, 0, 0, 0, 0}},
        {RobotModel::SingleArmScara, 0.7, -1.3, 30, {1, 0.4, 0.08, 90, 0}},
        {RobotModel::SingleArmScara, -2, 0.5, -120, {-1, 0, 0.03, 200, 0.4}}, // R1 held at -0.2
        {RobotModel::SingleArmScara, 1.5, 1, 275, {0.37, 0, 0.011, 359.9, -1.25}},
        {RobotModel::DualArmScara, 0, 0, 0, {0.5, 0.3, 0, 0, 0}},
        {RobotModel::DualArmScara, -0.5, 2, 45, {1, -0.2, 0.05, 135, 0.7}},
        {RobotModel::DualArmScara, 3, -1, 180, {-0.6, 0.85, 0.08, 310, -2}},
        {RobotModel::FrogLeg, 0, 0, 0, {0, 0, 0, 0, 0}},
        {RobotModel::FrogLeg, 0.25, -0.75, 60, {0.5, 0, 0.005, 30, 0.3}}, // front out
        {RobotModel::FrogLeg, -1, 1, 200, {-0.45, 0, 0.08, 250, 0}},      // rear out, lift capped
        {RobotModel::FrogLeg, 2, 2, -30, {0.95, 0, 0.01, 180, -0.6}},     // held at 0.8
        {RobotModel::FrogLeg, 2, 2, 90, {-1, 0.7, 0.02, 10, 1.5}},        // held at -0.8
    };
    for (const Case& c : cases) {
        const RobotRecord drawn = record(robot(c.model, c.x, c.y, c.heading, c.axes));
        // Reading the robot back from the float record means both sides work from identical
        // numbers.
        const Robot r = kinematics::robotOf(drawn, false);
        for (int arm = 1; arm <= kinematics::armCount(c.model); ++arm) {
            SCOPED_TRACE(testing::Message()
                         << modelName(c.model) << " arm " << arm << " heading " << c.heading
                         << " R1 " << c.axes.R1 << " R2 " << c.axes.R2 << " Z " << c.axes.Z << " T "
                         << c.axes.T << " X " << c.axes.X);
            expectDrawnAt(drawn, arm, centreOf(r, arm), 1e-6);
        }
    }
}

TEST(Kinematics, NoWaferCentreForAMissingArm) {
    // Arm numbers outside 1..armCount give no centre, zero included.
    EXPECT_FALSE(kinematics::waferCentre(robot(RobotModel::SingleArmScara, 0, 0, 0), 2));
    EXPECT_FALSE(kinematics::waferCentre(robot(RobotModel::DualArmScara, 0, 0, 0), 3));
    EXPECT_FALSE(kinematics::waferCentre(robot(RobotModel::FrogLeg, 0, 0, 0), 0));
}

// The heading turns T's zero and the track with it: X runs at right angles to T = 0.
TEST(Kinematics, HeadingTurnsTheHandsAndTheTrack) {
    // R1 = 1 is full extension, 0.29 from the axis.
    const Robot r = robot(RobotModel::SingleArmScara, 1, 2, 90, {1, 0, 0, 0, 0.5});
    const FloorPoint p = centreOf(r, 1);
    // Heading 90: T = 0 points along +x, the track runs along -y.
    EXPECT_NEAR(p.x, 1 + 0.29, 1e-12);
    EXPECT_NEAR(p.y, 2 - 0.5, 1e-12);
}

// ---- Inverse: stations all round --------------------------------------------------------

TEST(Kinematics, ReachThenForwardReturnsTheStation) {
    const auto ranges = kinematics::AxisRanges::fromControls();
    // The grid covers 9 angles × 7 spans × 3 lifts for each arm and each of three headings.
    const double angles[] = {0, 30, 90, 135, 180, 225, 270, 300, 359.5};
    const double spans[] = {0, 0.01, 0.25, 0.5, 0.75, 0.99, 1};
    const double lifts[] = {0, 0.4, 1};
    for (const ArmCase& a : kArms) {
        for (const double heading : {0.0, 75.0, -140.0}) {
            const Robot r = robot(a.model, 0.5, -0.25, heading, {0.3, 0.6, 0.04, 10, -0.7});
            // The axis, moved along the track by the X the robot holds.
            const double ax = r.x + r.axes.X * cosD(r.heading),
                         ay = r.y - r.axes.X * sinD(r.heading);
            for (const double angle : angles)
                for (const double span : spans)
                    for (const double lift : lifts) {
                        // Spans 0 and 1 hit the envelope's two ends exactly, so the boundaries are
                        // tested too.
                        const double d = a.nearest + span * (a.farthest - a.nearest);
                        // The angle is measured from +y toward +x, which is why x takes the sine.
                        const FloorPoint target{ax + d * sinD(angle), ay + d * cosD(angle),
                                                a.lowest + lift * (a.highest - a.lowest)};
                        SCOPED_TRACE(testing::Message()
                                     << modelName(a.model) << " arm " << a.arm << " heading "
                                     << heading << " at " << angle << " degrees, " << d << " out, "
                                     << target.height << " high");
                        const Axes axes = reached(r, a.arm, target);
                        Robot moved = r;
                        moved.axes = axes;
                        expectAt(centreOf(moved, a.arm), target, 1e-6);

                        // Within the ranges; the other arm and the travel stay.
                        EXPECT_GE(axes.T, 0);
                        EXPECT_LT(axes.T, 360);
                        EXPECT_GE(axes.Z, ranges.Z.min);
                        EXPECT_LE(axes.Z, ranges.Z.max);
                        EXPECT_GE(axes.R1, ranges.R1.min);
                        EXPECT_LE(axes.R1, ranges.R1.max);
                        EXPECT_GE(axes.R2, ranges.R2.min);
                        EXPECT_LE(axes.R2, ranges.R2.max);
                        // Off a track reach must leave X alone.
                        EXPECT_EQ(axes.X, r.axes.X);
                        // Only the dual SCARA's arm 2 drives R2. Every other arm here drives R1,
                        // so the other radial axis must come back unchanged.
                        const bool movesR2 = a.model == RobotModel::DualArmScara && a.arm == 2;
                        EXPECT_EQ(movesR2 ? axes.R1 : axes.R2, movesR2 ? r.axes.R1 : r.axes.R2);
                    }
        }
    }
}

// The same through the drawers: the reached pose draws the wafer on the station.
TEST_F(DrawnRobot, ReachedPoseDrawsTheWaferOnTheStation) {
    for (const ArmCase& a : kArms) {
        const Robot r = robot(a.model, -0.75, 1.25, 35, {}, true);
        for (const double angle : {20.0, 160.0, 250.0}) {
            // The target sits two thirds of the way from nearest to farthest, well inside the
            // envelope.
            const double d = (a.nearest + 2 * a.farthest) / 3;
            // The station is 1.5 along a track heading 35, so the reach only works if X travels
            // there.
            const FloorPoint target{r.x + 1.5 * cosD(35) + d * sinD(angle),
                                    r.y - 1.5 * sinD(35) + d * cosD(angle),
                                    (a.lowest + a.highest) / 2};
            SCOPED_TRACE(testing::Message()
                         << modelName(a.model) << " arm " << a.arm << " at " << angle);
            Robot moved = r;
            moved.axes = reached(r, a.arm, target);
            expectDrawnAt(record(moved), a.arm, target, 1e-6);
        }
    }
}

// On a track X brings the station as near as the arm allows, the present X breaking a tie.
TEST(Kinematics, TrackTravelsToTheLeastExtension) {
    // nearest ≈ 0.0282 for the single SCARA.
    const double heading = 30, nearest = 0.09 + 0.2 * sinD(-18);
    struct Case {
        double along, across; // the station from the robot's place, along and across the track
        double x;             // the travel expected
        double now;           // X before
    };
    // Worked: an offset of 0.01 across is closer than 0.0282, so the axis must stop sqrt(0.000795
    // − 0.0001) ≈ 0.0264 short of or past the station. With X at 0.5 the near side is chosen, with
    // X at 3 the far side. At 5.2 the travel stops at 5, leaving 0.2 along and 0.1 across, inside
    // 0.29.
    const Case cases[] = {
        {2, 0.2, 2, 0.5},       // straight across from the station
        {-1.5, -0.25, -1.5, 0}, // on the other side
        {2, 0.01, 2 - std::sqrt(nearest * nearest - 0.0001), 0.5}, // too close across: back off
        {2, 0.01, 2 + std::sqrt(nearest * nearest - 0.0001), 3},   //   toward the present X
        {5.2, 0.1, 5, 0},                                          // beyond the travel's end
        {-5.1, 0.2, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "along " << c.along << " across " << c.across);
        const Robot r = robot(RobotModel::SingleArmScara, 1, 2, heading, {0, 0, 0, 0, c.now}, true);
        // The along and across offsets are turned into floor coordinates for heading 30. Height
        // 0.33 lies between 0.2955 and 0.3755.
        const FloorPoint target{1 + c.along * cosD(heading) + c.across * sinD(heading),
                                2 - c.along * sinD(heading) + c.across * cosD(heading), 0.33};
        const Axes axes = reached(r, 1, target);
        EXPECT_NEAR(axes.X, c.x, 1e-9);
        Robot moved = r;
        moved.axes = axes;
        expectAt(centreOf(moved, 1), target, 1e-6);
    }
}

TEST(Kinematics, OutOfReachSaysHowFar) {
    using M = RobotModel;
    // T may only turn through half a circle.
    kinematics::AxisRanges halfTurn = kinematics::AxisRanges::fromControls();
    halfTurn.T = {0, 180};
    kinematics::AxisRanges shortTrack = kinematics::AxisRanges::fromControls();
    // The track is only 0.01 long.
    shortTrack.X = {0, 0.01};
    kinematics::AxisRanges stuck = kinematics::AxisRanges::fromControls();
    // The case below expects this R1 range to be refused outright.
    stuck.R1 = {1.5, 2};
    const auto ranges = kinematics::AxisRanges::fromControls();
    struct Case {
        const char* what;
        Robot r;
        int arm;
        FloorPoint target;
        kinematics::AxisRanges ranges;
        std::string message;
    };
    // clang-format off
    const Case cases[] = {
        {"too far", robot(M::SingleArmScara, 0, 0, 0), 1, {0, 0.41, 0.3}, ranges,
         "PM3 is 0.41 from TM's axis; arm 1 reaches 0.29"},
        {"just too far: more digits", robot(M::DualArmScara, 1, 1, 0), 2, {1.2906, 1, 0.33}, ranges,
         "PM3 is 0.291 from TM's axis; arm 2 reaches 0.290"},
        {"too near", robot(M::SingleArmScara, 0, 0, 0), 1, {0.01, 0, 0.3}, ranges,
         "PM3 is 0.01 from TM's axis; arm 1 reaches no nearer than 0.03"},
        {"frog-leg rear hand", robot(M::FrogLeg, 0, 0, 0), 2, {0, -0.6, 0.29}, ranges,
         "PM3 is 0.60 from TM's axis; arm 2 reaches 0.52"},
        {"not on a track: X stays", robot(M::SingleArmScara, 0, 0, 0, {0, 0, 0, 0, 1}), 1,
         {0, 0.2, 0.3}, ranges,
         "PM3 is 1.02 from TM's axis; arm 1 reaches 0.29"},
        {"far from the track", robot(M::SingleArmScara, 0, 0, 0, {}, true), 1, {2, 0.35, 0.3}, ranges,
         "PM3 is 0.35 from TM's track; arm 1 reaches 0.29"},
        {"beyond the track's end", robot(M::FrogLeg, 0, 0, 0, {}, true), 1, {5.6, 0, 0.29}, ranges,
         "PM3 is 0.60 from TM's track; arm 1 reaches 0.52"},
        {"a short track keeps it near", robot(M::SingleArmScara, 0, 0, 0, {}, true), 1,
         {0.005, 0.01, 0.3}, shortTrack,
         "PM3 is at most 0.01 from TM's axis along its track; arm 1 reaches no nearer than 0.03"},
        {"too high", robot(M::SingleArmScara, 0, 0, 0), 1, {0, 0.2, 0.45}, ranges,
         "PM3 is at height 0.45; TM's arm 1 reaches heights 0.30 to 0.38"},
        {"too low", robot(M::DualArmScara, 0, 0, 0), 2, {0, 0.2, 0.31}, ranges,
         "PM3 is at height 0.31; TM's arm 2 reaches heights 0.32 to 0.40"},
        {"just too low", robot(M::SingleArmScara, 0, 0, 0), 1, {0, 0.2, 0.2953}, ranges,
         "PM3 is at height 0.295; TM's arm 1 reaches heights 0.296 to 0.376"},
        {"frog-leg lifts a hundredth", robot(M::FrogLeg, 0, 0, 0), 1, {0, 0.3, 0.30}, ranges,
         "PM3 is at height 0.30; TM's arm 1 reaches heights 0.28 to 0.29"},
        {"no second arm", robot(M::SingleArmScara, 0, 0, 0), 2, {0, 0.2, 0.3}, ranges,
         "TM has no arm 2"},
        {"no arm 0", robot(M::FrogLeg, 0, 0, 0), 0, {0, 0.2, 0.29}, ranges,
         "TM has no arm 0"},
        {"T's range", robot(M::SingleArmScara, 0, 0, 0), 1, {-0.2, 0, 0.3}, halfTurn,
         "PM3 lies at T 270.00; TM turns from 0.00 to 180.00"},
        {"a range the arm cannot take", robot(M::SingleArmScara, 0, 0, 0), 1, {0, 0.2, 0.3}, stuck,
         "TM's arm 1 cannot move within its range"},
        {"robot not a number", robot(M::DualArmScara, 0, std::nan(""), 0), 1, {0, 0.2, 0.3}, ranges,
         "TM's place or axes are not finite numbers"},
        {"station not a number", robot(M::SingleArmScara, 0, 0, 0), 1, {std::nan(""), 0.2, 0.3},
         ranges,
         "PM3's place is not a finite number"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages match exactly, so their rounding counts. At 0.2906 against 0.29, two digits
        // would print both as 0.29, so three are used: 0.291 and 0.290. The target (−0.2, 0) at
        // heading 0 lies at T 270, outside a 0–180 turn.
        EXPECT_EQ(refusal(c.r, c.arm, c.target, c.ranges), c.message);
    }
}

// Reach ends at the arm's range: a narrower R1 range shortens it.
TEST(Kinematics, ReachFollowsTheAxisRanges) {
    auto ranges = kinematics::AxisRanges::fromControls();
    // With R1 capped at 0.5 the farthest point is 0.09 + 0.2·sin 45° ≈ 0.231. The target lies
    // along +x, hence T 90.
    ranges.R1 = {0, 0.5};
    const Robot r = robot(RobotModel::SingleArmScara, 0, 0, 0);
    const double farthest = 0.09 + 0.2 * sinD(45);
    const Axes axes = reached(r, 1, {farthest, 0, 0.3}, ranges);
    EXPECT_NEAR(axes.R1, 0.5, 1e-9);
    EXPECT_NEAR(axes.T, 90, 1e-9);
    EXPECT_EQ(refusal(r, 1, {0, 0.25, 0.3}, ranges),
              "PM3 is 0.25 from TM's axis; arm 1 reaches 0.23");
    // Raising R1's minimum to 0 moves the nearest point out to 0.09.
    EXPECT_EQ(refusal(r, 1, {0, 0.08, 0.3}, ranges),
              "PM3 is 0.08 from TM's axis; arm 1 reaches no nearer than 0.09");
}
