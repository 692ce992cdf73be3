#pragma once
// The pose on the panel as a script step, to teach a program by moving the bars: the selected
// robot's axes by their ROBOT.AXIS names with a layout, the robot bars by their control names
// without one, each in the units a script's move takes.
#include "layout/Equipment.h"
#include "state/ControlSet.h"

#include <string>

namespace kelvane::script {

// "move: {TM.R1: 0.50, TM.R2: 0.00, TM.Z: 0.10, TM.T: 90.0, TM.X: 0.00}". `panel` holds the
// selected robot's axes; `equipment` is the layout, if one is open.
std::string poseStep(const PanelControls& panel, const layout::Equipment* equipment);

} // namespace kelvane::script
