#pragma once
// Where a script starts, wherever it plays (the window, the snapshot tool, the page): the
// start values, then the layout's start (which frames the camera for the view's size), then
// the settings a command line gives. The script's own settings follow when its player starts,
// so a script's first frame is the same everywhere, whatever the window showed before.
#include "layout/Equipment.h"
#include "layout/Layout.h"
#include "script/Script.h"
#include "state/ControlSet.h"
#include "state/Settings.h"

#include <optional>
#include <vector>

namespace kelvane::script {

struct ScriptStart {
    ControlSet controls;
    std::optional<layout::Equipment> equipment; // the layout as it starts, its first robot selected
};

// `layout` may be null (the built-in row). `settings` win over the layout's start; the
// camera frames the layout with their tilt and turn. `equipmentSettings` (ROBOT.AXIS=VALUE)
// must have been checked against the layout (equipmentProblem).
ScriptStart scriptStart(const layout::Layout* layout, int width, int height,
                        const std::vector<Setting>& settings = {},
                        const std::vector<EquipmentValue>& equipmentSettings = {});

// `start` with the look of `view`: its camera (the view's group), its lights, and its drawing
// style (fill, frame, detail, floor, the frame's, background's and stations' colours). What
// moves (robots, wafers, the label, the robot test's turning) stays as `start` has it.
ControlValues withView(ControlValues start, const ControlValues& view);

// Sets every control of `panel` to `values`, each through the panel (so a window's handlers
// answer as for a user's change). The projection goes first: it gives Zoom its range.
void applyValues(PanelControls& panel, const ControlValues& values);

} // namespace kelvane::script
