/*
 * Builds the scene without a layout: either the row of three models or a 6 x 6 grid, every robot
 * sharing the panel's axes, wafers and colours.
 */
#include "scene/Scene.h"

namespace kelvane {
namespace {

// X and Y stay 0 here; the callers set each robot's seat.
RobotRecord sharedRobot(const ViewState& s, RobotModel model) {
    RobotRecord r;
    r.Model = model;
    r.Axes = sharedAxes(s);
    r.R1Wafer = s.R1Wafer;
    r.R2Wafer = s.R2Wafer;
    r.BodyColor = s.BodyColor;
    r.HandColor = s.HandColor;
    r.WaferColor = s.WaferColor;
    return r;
}

} // namespace

RobotAxes sharedAxes(const ViewState& s) {
    return {s.R1Axis, s.R2Axis, s.ZAxis, s.TAxis, s.XAxis};
}

void AddRobotRow(const ViewState& s, std::vector<RobotRecord>& robots) {
    // The seats move with X, and each robot travels X along its track once more.
    const struct {
        RobotModel model;
        float seat;
    } row[] = {{RobotModel::SingleArmScara, -0.5f},
               {RobotModel::DualArmScara, 0.0f},
               {RobotModel::FrogLeg, 0.5f}};
    for (const auto& seat : row) {
        RobotRecord r = sharedRobot(s, seat.model);
        // The seat plus XAxis: with XAxis 0.2 the dual-arm robot's track starts at 0.2, and the
        // axis then moves it 0.2 further.
        r.X = s.XAxis + seat.seat;
        robots.push_back(r);
    }
}

void AddRobotGrid(const ViewState& s, std::vector<RobotRecord>& robots) {
    // i and j run from 0 to 5, six per side; n / 2 is 2 in integer arithmetic, so the seats run
    // from -1.0 to 1.5.
    constexpr int n = 5; // the grid reaches one step further on the positive side
    const RobotRecord proto =
        sharedRobot(s, s.DualArm ? RobotModel::DualArmScara : RobotModel::SingleArmScara);
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            RobotRecord r = proto;
            r.X = i * 0.5f + s.XAxis - (n / 2) * 0.5f;
            r.Y = j * 0.5f + 0.0f - (n / 2) * 0.5f;
            robots.push_back(r);
        }
    }
}

void BuildScene(const ViewState& s, Scene& scene) {
    scene.Style = {s.DrawFill, s.DrawFrame, s.FrameColor, s.Resolution, s.Trans};
    scene.Floor = s.DrawFloor;
    // Clearing keeps the vectors' capacity; stations are emptied because only a layout scene has
    // them.
    scene.Robots.clear();
    scene.Stations.clear();
    if (s.MultiDraw)
        AddRobotGrid(s, scene.Robots);
    else
        AddRobotRow(s, scene.Robots);
    scene.Label = s.Text;
}

Scene BuildScene(const ViewState& s) {
    Scene scene;
    BuildScene(s, scene);
    return scene;
}

} // namespace kelvane
