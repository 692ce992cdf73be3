/*
 * Writes the selected robot's pose as a move step. Each bar's position is scaled to readout units
 * and printed with just enough decimals to read back to the same position. Without a layout, or
 * with no robot selected, the five axis bars are keyed by control name. With a selected robot,
 * keys are ROBOT.AXIS, and X is left out for a robot without a track.
 */
#include "script/PoseText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvane::script {
namespace {

// A bar's position in its readout units with as many decimals as the bar has steps, so that
// the text reads back to the same position.
std::string axisValue(TrackBar bar, int position) {
    const long double scale = controlInfo(bar).scale;
    // The decimals follow from the scale: 0.01 gives lround(2) = 2 decimals and 0.1 gives 1. A
    // scale of 1 or more gives a negative count, which max turns into 0.
    const int decimals =
        std::max(0, static_cast<int>(std::lround(-std::log10(static_cast<double>(scale)))));
    char text[32];
    std::snprintf(text, sizeof text, "%.*Lf", decimals, position * scale);
    return text;
}

constexpr const char* kAxisNames[] = {"R1", "R2", "Z", "T", "X"};

} // namespace

std::string poseStep(const PanelControls& panel, const layout::Equipment* equipment) {
    std::string text = "move: {";
    const auto add = [&](const std::string& key, TrackBar bar, int position) {
        // The first key follows the opening brace directly; every later key is preceded by a
        // comma.
        text += (text.back() == '{' ? "" : ", ") + key + ": " + axisValue(bar, position);
    };
    if (!equipment || equipment->selected() < 0) {
        for (int k = 0; k < 5; ++k) {
            const TrackBar bar = layout::axisBar(k);
            add(controlInfo(bar).name, bar, panel.position(bar));
        }
        return text + "}";
    }
    const int robot = equipment->selected();
    const layout::Robot& r = equipment->layout().robots[std::size_t(robot)];
    const layout::Axes axes = equipment->axes(robot, panel);
    for (int k = 0; k < 5; ++k) {
        const TrackBar bar = layout::axisBar(k);
        if (k == 4 && !r.track) continue;
        add(r.name + "." + kAxisNames[k], bar, layout::axisField(axes, bar));
    }
    return text + "}";
}

} // namespace kelvane::script
