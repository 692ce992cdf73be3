#include "check/Kinematics.h"

#include "render/Angles.h"
#include "state/Controls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace kelvane::kinematics {
namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;
constexpr double kNoLimit = std::numeric_limits<double>::infinity();
// Points this close to the edge of reach count as reached: a target taken from the forward
// kinematics may sit a rounding error beyond it.
constexpr double kSlack = 1e-9;

double sinD(double degrees) { return std::sin(radians(degrees)); }
// At the ends of reach the sine may come back a rounding error beyond one.
double asinD(double v) { return std::asin(std::clamp(v, -1.0, 1.0)) * kDegrees; }
double cosD(double degrees) { return std::cos(radians(degrees)); }

// The drawers turn an arm by 90 degrees per unit of its radial axis.
constexpr double kSwingDegrees = 90.0;

// SCARA (Scara.cpp): link 1 turns by th, link 2 folds back by twice that, so the wrist runs
// along the hand's line 0.13 sin th - 0.07 sin(-th) = 0.2 sin th from the axis, and the wafer
// lies kWaferAhead (0.09) beyond the wrist. Both radial axes are held at -0.2 below.
constexpr double kScaraWrist = 0.13 + 0.07;
constexpr double kWaferAhead = 0.09;
constexpr double kScaraSwingMin = -0.2;
constexpr double kScaraColumnTop = 0.26; // the lifting column's top at Z = 0

double scaraAhead(double swing) {
    return kWaferAhead + kScaraWrist * sinD(kSwingDegrees * std::max(swing, kScaraSwingMin));
}
double scaraSwing(double ahead) {
    return asinD((ahead - kWaferAhead) / kScaraWrist) / kSwingDegrees;
}

// Frog-leg (FrogLeg.cpp): upper arms and forearms of 0.2 with ends of radius 0.01 and forearm
// joints 0.01 across; the extending hand's mount is (0.2 + 0.01) sin th + (0.2 - 0.01) sin th +
// 0.01 cos th from the axis, its wrist 0.05 beyond, the wafer 0.09 beyond that. The idle hand
// creeps: mount 0.01 + 0.03 |r| the other way. The radial axis is held at +-0.8 and the lift
// at 0.01.
constexpr double kFrogArm = 0.2;
constexpr double kFrogAcross = 0.01;
constexpr double kFrogHand = 0.05 + kWaferAhead; // mount to wafer centre
constexpr double kFrogIdleMount = 0.01;
constexpr double kFrogCreep = 0.03;
constexpr double kFrogSwingMax = 0.8;
constexpr double kFrogLiftMax = 0.01;
// sin and cos terms of the extending mount as one sine: A sin(th + phase).
const double kFrogAmplitude = std::hypot(2 * kFrogArm, kFrogAcross);
const double kFrogPhase = std::atan2(kFrogAcross, 2 * kFrogArm) * kDegrees;

// The wafer ahead of the axis along the hand, for the hand's own swing: positive extends it,
// negative lets it creep back while the other hand extends.
double frogAhead(double swing) {
    const double s = std::clamp(swing, -kFrogSwingMax, kFrogSwingMax);
    if (s < 0) return kFrogIdleMount + kFrogCreep * s + kFrogHand;
    const double th = kSwingDegrees * s;
    return kFrogHand + 2 * kFrogArm * sinD(th) + kFrogAcross * cosD(th);
}
double frogSwing(double ahead) {
    const double atRest = kFrogIdleMount + kFrogHand; // both formulas meet here at swing 0
    if (ahead < atRest) return (ahead - atRest) / kFrogCreep;
    return (asinD((ahead - kFrogHand) / kFrogAmplitude) - kFrogPhase) / kSwingDegrees;
}

// One arm as the kinematics sees it: which axis swings it and how, where its hand points, and
// where its wafer lies. Along the hand's swing both `ahead` functions rise steadily, so each
// has its inverse over the swing's range.
struct Arm {
    bool usesR2 = false;
    double sign = 1; // axis = sign * swing (the frog-leg's rear hand extends as R1 falls)
    double turn = 0; // degrees from T to the hand's direction
    double rest = 0; // the wafer's underside above the floor at Z = 0
    double liftMax = kNoLimit;
    // Where the drawer holds the swing, and where `ahead` stops rising.
    double swingMin = kScaraSwingMin, swingMax = 1;
    double (*ahead)(double swing) = scaraAhead;
    double (*swing)(double ahead) = scaraSwing;
};

// Undersides of the wafer above the column top, with the drawers' layer lifts of 0.0001 each.
constexpr Arm kSingleArm{.rest = kScaraColumnTop + 0.035 + 0.0005};
constexpr Arm kDualArm1{.rest = kScaraColumnTop + 0.04 + 0.0005};
constexpr Arm kDualArm2{.usesR2 = true, .rest = kScaraColumnTop + 0.055 + 0.0008};
// Hub top 0.27, arm 0.008, plate 0.005, three layers.
constexpr double kFrogRest = 0.27 + 0.008 + 0.005 + 0.0003;
constexpr Arm kFrogFront{.rest = kFrogRest,
                         .liftMax = kFrogLiftMax,
                         .swingMin = -kFrogSwingMax,
                         .swingMax = kFrogSwingMax,
                         .ahead = frogAhead,
                         .swing = frogSwing};
constexpr Arm kFrogRear{.sign = -1,
                        .turn = 180,
                        .rest = kFrogRest,
                        .liftMax = kFrogLiftMax,
                        .swingMin = -kFrogSwingMax,
                        .swingMax = kFrogSwingMax,
                        .ahead = frogAhead,
                        .swing = frogSwing};

const Arm* armOf(RobotModel model, int arm) {
    switch (model) {
    case RobotModel::SingleArmScara: return arm == 1 ? &kSingleArm : nullptr;
    case RobotModel::DualArmScara: return arm == 1 ? &kDualArm1 : arm == 2 ? &kDualArm2 : nullptr;
    case RobotModel::FrogLeg: return arm == 1 ? &kFrogFront : arm == 2 ? &kFrogRear : nullptr;
    }
    return nullptr;
}

struct Flat {
    double x, y;
};

// The track's direction and the T = 0 direction on the floor.
Flat trackDirection(double heading) { return {cosD(heading), -sinD(heading)}; }
Flat forward(double heading) { return {sinD(heading), cosD(heading)}; }

Flat axisAt(const Robot& robot, double travel) {
    const Flat u = trackDirection(robot.heading);
    return {robot.x + travel * u.x, robot.y + travel * u.y};
}

double height(const Arm& arm, double z) { return arm.rest + std::min(z, arm.liftMax); }

// Numbers side by side in a message, with two decimals or as many more (up to six) as it takes
// to tell apart those that differ.
template <std::size_t N> std::array<std::string, N> shownApart(const std::array<double, N>& v) {
    std::array<std::string, N> out;
    for (int decimals = 2;; ++decimals) {
        for (std::size_t i = 0; i < N; ++i) {
            char text[64];
            std::snprintf(text, sizeof text, "%.*f", decimals, v[i]);
            out[i] = text;
        }
        bool apart = true;
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = i + 1; j < N; ++j)
                apart = apart && (v[i] == v[j] || out[i] != out[j]);
        if (apart || decimals == 6) return out;
    }
}

std::string text(std::string_view s) { return std::string(s); }
std::string armName(const Names& n, int arm) {
    return text(n.robot) + "'s arm " + std::to_string(arm);
}

bool finite(const Robot& r) {
    for (double v : {r.x, r.y, r.heading, r.axes.R1, r.axes.R2, r.axes.Z, r.axes.T, r.axes.X})
        if (!std::isfinite(v)) return false;
    return true;
}

// Where a robot on a track should stand: the X in range whose distance d to the target's
// foot is least with dMin <= d <= dMax, the nearer to `now` of two equally good. The target
// is `along` the track from X = 0 and `across` it.
std::optional<double> bestTravel(double along, double across, double dMin, double dMax,
                                 AxisRange range, double now) {
    const double a = std::fabs(across);
    if (a > dMax + kSlack) return std::nullopt;
    const double nearest = std::sqrt(std::max(0.0, dMin * dMin - a * a));
    const double farthest = std::sqrt(std::max(0.0, dMax * dMax - a * a));
    std::optional<double> best;
    const auto consider = [&](double lo, double hi, double pick) {
        lo = std::max(lo, range.min);
        hi = std::min(hi, range.max);
        if (lo > hi) return;
        pick = std::clamp(pick, lo, hi);
        if (!best) {
            best = pick;
            return;
        }
        // The two sides lie the same way off `along` but round apart.
        const double d = std::fabs(pick - along), dBest = std::fabs(*best - along);
        const bool tie = std::fabs(d - dBest) <= kSlack;
        if ((!tie && d < dBest) || (tie && std::fabs(pick - now) < std::fabs(*best - now)))
            best = pick;
    };
    consider(along + nearest, along + farthest, along + nearest);
    consider(along - farthest, along - nearest, along - nearest);
    return best;
}

} // namespace

AxisRanges AxisRanges::fromControls() {
    const auto range = [](TrackBar t) {
        const TrackBarInfo& info = controlInfo(t);
        return AxisRange{static_cast<double>(info.minimum * info.scale),
                         static_cast<double>(info.maximum * info.scale)};
    };
    return {range(TrackBar::RBT_R1Axis), range(TrackBar::RBT_R2Axis), range(TrackBar::RBT_ZAxis),
            range(TrackBar::RBT_TAxis), range(TrackBar::RBT_XAxis)};
}

Robot robotOf(const RobotRecord& record, bool onTrack) {
    const RobotAxes& a = record.Axes;
    return {record.Model, record.X, record.Y, record.Heading, onTrack, {a.R1, a.R2, a.Z, a.T, a.X}};
}

int armCount(RobotModel model) { return model == RobotModel::SingleArmScara ? 1 : 2; }

std::optional<FloorPoint> waferCentre(const Robot& robot, int armIndex) {
    const Arm* arm = armOf(robot.model, armIndex);
    if (!arm) return std::nullopt;
    const Axes& a = robot.axes;
    const double swing = arm->sign * (arm->usesR2 ? a.R2 : a.R1);
    const double ahead = arm->ahead(swing);
    const Flat axis = axisAt(robot, a.X);
    const Flat dir = forward(robot.heading + a.T + arm->turn);
    return FloorPoint{axis.x + ahead * dir.x, axis.y + ahead * dir.y, height(*arm, a.Z)};
}

Result<Axes> reach(const Robot& robot, int armIndex, const FloorPoint& target,
                                      const Names& names, const AxisRanges& ranges) {
    const Arm* arm = armOf(robot.model, armIndex);
    if (!arm) return fail(text(names.robot) + " has no arm " + std::to_string(armIndex));
    if (!finite(robot)) return fail(text(names.robot) + "'s place or axes are not finite numbers");
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.height))
        return fail(text(names.target) + "'s place is not a finite number");

    // The swing the arm's axis range allows, within where the drawer moves it.
    const AxisRange axis = arm->usesR2 ? ranges.R2 : ranges.R1;
    const double swingLo = std::max(arm->swingMin, arm->sign > 0 ? axis.min : -axis.max);
    const double swingHi = std::min(arm->swingMax, arm->sign > 0 ? axis.max : -axis.min);
    if (swingLo > swingHi) return fail(armName(names, armIndex) + " cannot move within its range");
    const double dMin = arm->ahead(swingLo), dMax = arm->ahead(swingHi);

    Axes out = robot.axes;
    if (robot.onTrack) {
        const Flat u = trackDirection(robot.heading), f = forward(robot.heading);
        const double dx = target.x - robot.x, dy = target.y - robot.y;
        const double along = dx * u.x + dy * u.y, across = dx * f.x + dy * f.y;
        const auto travel = bestTravel(along, across, dMin, dMax, ranges.X, robot.axes.X);
        if (!travel) {
            const double closest =
                std::hypot(along - std::clamp(along, ranges.X.min, ranges.X.max), across);
            if (closest > dMax) {
                const auto s = shownApart<2>({closest, dMax});
                return fail(text(names.target) + " is " + s[0] + " from " + text(names.robot) +
                       "'s track; arm " + std::to_string(armIndex) + " reaches " + s[1]);
            }
            const double farthest = std::max(std::hypot(along - ranges.X.min, across),
                                             std::hypot(along - ranges.X.max, across));
            const auto s = shownApart<2>({farthest, dMin});
            return fail(text(names.target) + " is at most " + s[0] + " from " + text(names.robot) +
                   "'s axis along its track; arm " + std::to_string(armIndex) +
                   " reaches no nearer than " + s[1]);
        }
        out.X = *travel;
    }

    const Flat at = axisAt(robot, out.X);
    const double vx = target.x - at.x, vy = target.y - at.y;
    const double distance = std::hypot(vx, vy);
    if (distance > dMax + kSlack || distance < dMin - kSlack) {
        const bool far = distance > dMax;
        const auto s = shownApart<2>({distance, far ? dMax : dMin});
        return fail(text(names.target) + " is " + s[0] + " from " + text(names.robot) + "'s axis; arm " +
               std::to_string(armIndex) + (far ? " reaches " : " reaches no nearer than ") + s[1]);
    }

    // T within its range: the first turn at or above its minimum.
    double t = std::atan2(vx, vy) * kDegrees - robot.heading - arm->turn - ranges.T.min;
    t = std::fmod(t, 360.0);
    if (t < 0) t += 360.0;
    if (t >= 360.0) t -= 360.0;
    t += ranges.T.min;
    if (t > ranges.T.max) {
        const auto s = shownApart<3>({t, ranges.T.min, ranges.T.max});
        return fail(text(names.target) + " lies at T " + s[0] + "; " + text(names.robot) +
               " turns from " + s[1] + " to " + s[2]);
    }

    // Z: the lift the range allows, as far as the drawer lifts the hand.
    const double zHi = std::max(ranges.Z.min, std::min(ranges.Z.max, arm->liftMax));
    const double lowest = height(*arm, ranges.Z.min), highest = height(*arm, zHi);
    if (target.height < lowest - kSlack || target.height > highest + kSlack) {
        const auto s = shownApart<3>({target.height, lowest, highest});
        return fail(text(names.target) + " is at height " + s[0] + "; " + armName(names, armIndex) +
               " reaches heights " + s[1] + " to " + s[2]);
    }

    const double swing = std::clamp(arm->swing(std::clamp(distance, dMin, dMax)), swingLo, swingHi);
    (arm->usesR2 ? out.R2 : out.R1) = arm->sign * swing;
    out.T = t;
    out.Z = std::clamp(target.height - arm->rest, ranges.Z.min, zHi);
    return out;
}

} // namespace kelvane::kinematics
