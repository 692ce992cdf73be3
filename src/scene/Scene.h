#pragma once
// What one frame shows, as plain records: the floor, each robot with its own place, heading,
// axes and wafers, and the label. Built from the settings without any GL call, then drawn by
// the Renderer; checks that need to know where a robot stands read the same records.
// The camera and the lights stay in ViewState: they say how the scene is looked at.
#include "layout/Equipment.h"
#include "state/ViewState.h"

#include <cstdint>
#include <vector>

namespace kelvane {

enum class RobotModel : int { SingleArmScara, DualArmScara, FrogLeg };

// A robot's own axes, in the units the drawers use: R1 and R2 the extension of arm 1 and 2
// (1.0 fully out), Z the lift, T the turn in degrees about its column, X the travel along its
// own track.
struct RobotAxes {
    float R1 = 0.0f;
    float R2 = 0.0f;
    float Z = 0.0f;
    float T = 0.0f;
    float X = 0.0f;
};

// One robot on the floor. (X, Y) is the start of its track on the floor (settings' x and
// depth y, GL x and z); Heading turns the robot and its track about the vertical, in degrees,
// in the same sense as T. Axis X moves the robot along the track by exactly X: at heading 0
// along +x, at heading 90 along -y.
struct RobotRecord {
    RobotModel Model = RobotModel::SingleArmScara;
    float X = 0.0f;
    float Y = 0.0f;
    float Heading = 0.0f;
    RobotAxes Axes;
    bool R1Wafer = false; // a wafer lies on hand 1
    bool R2Wafer = false; // a wafer lies on hand 2 (no hand 2 on the single-arm SCARA)
    // Parts that touch something in this frame, drawn in kTouchingColor: bit partGroup(arm,
    // kind) of robots/PartSink.h.
    std::uint32_t Touching = 0;
    ColorValue BodyColor = 0;
    ColorValue HandColor = 0;
    ColorValue WaferColor = 0;
};

// One station of a layout as it stands now, with the colours it is drawn in.
struct StationRecord {
    layout::Station Station; // its wafers as they are now
    ColorValue BodyColor = 0;
    ColorValue WaferColor = 0;
    std::uint32_t Touching = 0; // parts drawn in kTouchingColor: bit StationPart
};

// The colour of parts that touch something.
inline constexpr ColorValue kTouchingColor = 0x0000FF;

// How every solid of the frame is drawn.
struct DrawStyle {
    bool Fill = false;
    bool Frame = false;
    ColorValue FrameColor = 0;
    std::int32_t Resolution = 0; // segments of a full circle
    float Alpha = 0.0f;          // opacity of faces while lit
};

struct Scene {
    DrawStyle Style;
    bool Floor = false; // the checkered floor of 31 x 31 tiles
    std::vector<RobotRecord> Robots;
    std::vector<StationRecord> Stations; // a layout's, drawn after the floor, before the robots
    TextObj Label; // Label.Lock: the label faces the viewer
};

// The robots' shared axes as the panel sets them.
RobotAxes sharedAxes(const ViewState& state);

// The built-in arrangements from the shared axes. Both place each robot's track start at its
// seat plus the shared X as well, so they travel twice as far as X says (as they always have).
// The row: single-arm SCARA, dual-arm SCARA, frog-leg, 0.5 apart along x.
void AddRobotRow(const ViewState& state, std::vector<RobotRecord>& robots);
// The grid: 6 x 6 SCARA robots 0.5 apart, dual-arm when DualArm is set.
void AddRobotGrid(const ViewState& state, std::vector<RobotRecord>& robots);

// The frame's scene from the settings: the row or, with MultiDraw, the grid. Reuses the
// storage `scene` already holds, so a frame allocates nothing once warmed up.
void BuildScene(const ViewState& state, Scene& scene);
Scene BuildScene(const ViewState& state);

// A layout's scene: each robot at its place and heading with its own axes (the selected one's
// from the settings, as the panel shows it), the stations with their wafers, the floor as the
// settings say.
void BuildLayoutScene(const ViewState& state, const layout::Equipment& equipment, Scene& scene);

} // namespace kelvane
