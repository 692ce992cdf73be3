#pragma once
// The camera's start for a layout: the view's tilt and turn as they are, the zoom and shift
// chosen so that every robot, with its arms' reach, and every station is in view.
#include "layout/Layout.h"
#include "state/Controls.h"

namespace kelvane::layout {

// How far a robot reaches around its axis at most (a hand with a wafer at full extension).
inline constexpr float kRobotReach = 0.35f;
// The top of a robot with its arms raised, and above what a station's top slot needs.
inline constexpr float kRobotTop = 0.45f;

// Sets Zoom, X-Sft, Y-Sft and Z-Sft of `controls` for a perspective view of width x height
// pixels with the tilt and turn they hold. Each robot counts with its start travel X.
void frameLayout(const Layout& layout, ControlValues& controls, int width, int height);

} // namespace kelvane::layout
