/*
 * Writes the panel's pose as one move step over all five axis bars. With a robot selected, values
 * come from the layout's axes under ROBOT.AXIS keys. Otherwise they come from the panel under
 * control names.
 */
#include "script/PoseStep.h"

#include "state/ControlCodec.h"

namespace kelvane::script {

std::string poseStep(const PanelControls& panel, const layout::Equipment* equipment) {
    static constexpr const char* kAxisNames[] = {"R1", "R2", "Z", "T", "X"};
    const int robot = equipment ? equipment->selected() : -1;
    const layout::Axes axes = robot >= 0 ? equipment->axes(robot, panel) : layout::Axes{};
    // The readout text of each bar, written as the script's codec reads it back.
    ControlValues shown;
    std::string step = "move: {";
    for (int k = 0; k < 5; ++k) {
        const TrackBar bar = layout::axisBar(k);
        // printValue reads this bar's value back out of `shown`, so each entry is stored before it
        // is printed.
        shown[bar] = robot >= 0 ? layout::axisField(axes, bar) : panel.position(bar);
        if (k > 0) step += ", ";
        step += robot >= 0
                    ? equipment->layout().robots[std::size_t(robot)].name + "." + kAxisNames[k]
                    : controlName(bar);
        step += ": " + printValue(bar, shown, Notation::Script);
    }
    return step + "}";
}

} // namespace kelvane::script
