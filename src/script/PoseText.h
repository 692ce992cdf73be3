#pragma once
// The pose a robot stands in, written as the script step that brings it there, so that a
// program can be taught by moving the bars and pasting what they show.
#include "layout/Equipment.h"
#include "state/ControlSet.h"

#include <string>

namespace kelvane::script {

// `move: {...}` with the selected robot's axes in the units a script takes: ROBOT.AXIS keys
// with a layout (X only for a robot on a track), the row's track-bar names without one.
std::string poseStep(const PanelControls& panel, const layout::Equipment* equipment);

} // namespace kelvane::script
