#pragma once
// The camera's start for a layout: the view's tilt and turn as they are, the zoom and shift
// chosen so that every robot, with its arms' reach, and every station is in view.
#include "layout/Layout.h"
#include "state/ControlSet.h"
#include "state/Controls.h"

namespace kelvane::layout {

// How far a robot reaches around its axis at most (a hand with a wafer at full extension).
inline constexpr float kRobotReach = 0.35f;
// The top of a robot with its arms raised, and above what a station's top slot needs.
inline constexpr float kRobotTop = 0.45f;

// Sets Zoom, X-Sft, Y-Sft and Z-Sft of `controls` for a perspective view of width x height
// pixels with the tilt and turn they hold. Each robot counts with its start travel X.
void frameLayout(const Layout& layout, ControlValues& controls, int width, int height);

class Equipment;

// A layout as it opens on the panel: the floor as the layout says, the label hidden, its
// first robot selected
// (its start axes and wafers on the robot bars and boxes), and the camera framing it for a
// view of width x height with the panel's tilt and turn.
void startLayout(Equipment& equipment, PanelControls& panel, int width, int height);

} // namespace kelvane::layout
