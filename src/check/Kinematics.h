#pragma once
// Where a robot's hands carry a wafer (forward kinematics) and the axes that bring a wafer to a
// given point (inverse kinematics), for the single-arm SCARA, the dual-arm SCARA and the
// frog-leg robot. The geometry is the robot drawers' own (src/robots), worked in double; the
// tests draw each model through the recorder and hold the two together.
//
// Frame, as the scene's robot records have it: floor x is GL x, floor y GL z, height GL y. A
// robot stands at (x, y) turned about the vertical by `heading`, in the same sense as T, so a
// hand at angle a = heading + T points along (sin a, cos a): heading 0 and T 0 point along +y,
// T 90 along +x. Track: X moves the robot along its own x, which on the floor is
// (cos heading, -sin heading), at right angles to the T = 0 direction; the axis stands at
// (x, y) + X * that.
#include "scene/Scene.h"
#include "state/Result.h"

#include <optional>
#include <string>
#include <string_view>

namespace kelvane::kinematics {

// A robot's axes in readout units (what the panel shows and scripts write): R1 and R2 in
// fractions of the arm's swing, Z the lift, T in degrees, X the travel.
struct Axes {
    double R1 = 0, R2 = 0, Z = 0, T = 0, X = 0;
};

struct FloorPoint {
    double x = 0, y = 0, height = 0;
};

struct Robot {
    RobotModel model = RobotModel::SingleArmScara;
    double x = 0, y = 0;  // the turning axis on the floor at X = 0
    double heading = 0;   // degrees: where the hands point at T = 0
    bool onTrack = false; // only then may the inverse kinematics move X
    Axes axes;            // the pose; the inverse kinematics keeps the axes it does not need
};

// A scene's robot in double; whether it may travel is the layout's to say.
Robot robotOf(const RobotRecord& record, bool onTrack);

struct AxisRange {
    double min = 0, max = 0;
};

// Each axis's range in readout units.
struct AxisRanges {
    AxisRange R1, R2, Z, T, X;
    // The panel's track bars' ranges.
    static AxisRanges fromControls();
};

// Arms are numbered from 1: a single-arm SCARA has one, the others two. Arm 2 of the frog-leg
// robot is its rear hand, driven by R1 below zero.
int armCount(RobotModel model);

// The centre of the underside of a wafer lying on hand `arm` at the robot's axes; nothing for
// an arm the model lacks. The axes are taken as the drawers take them (the SCARA's swing held
// at -0.2, the frog-leg's at +-0.8 and its lift at 0.01), not checked against their ranges.
std::optional<FloorPoint> waferCentre(const Robot& robot, int arm);

// What the messages call the robot and the point.
struct Names {
    std::string_view robot;
    std::string_view target;
};

// The robot's axes with T, the arm's radial axis and Z set so that the centre of the wafer on
// hand `arm` lies on `target` (and X too for a robot on a track); every other axis as it was.
// T comes in [0, 360). On a track, X is the one within its range that needs the least
// extension, the nearer to the present X when two do. Values stay within `ranges`.
// Otherwise a message naming why, such as "PM3 is 0.41 from TM's axis; arm 1 reaches 0.29".
Result<Axes> reach(const Robot& robot, int arm, const FloorPoint& target, const Names& names,
                   const AxisRanges& ranges = AxisRanges::fromControls());

} // namespace kelvane::kinematics
