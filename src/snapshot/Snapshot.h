#pragma once
// Pictures of the viewer's scene drawn offscreen by the viewer's own drawing core.
#include "layout/Equipment.h"
#include "render/GlApi.h"
#include "script/Script.h"
#include "script/Timeline.h"
#include "snapshot/Export.h"
#include "snapshot/Image.h"
#include "state/ControlSet.h"
#include "state/Controls.h"
#include "state/ViewState.h"

#include <functional>
#include <string>
#include <vector>

namespace kelvane::snapshot {

// One frame of the scene as the controls set it, as the viewer's window would show it; drawn
// through `gl` when given (it must call the offscreen GL), else straight through it.
// With `equipment`, the layout's scene instead of the row or grid.
Image renderFrame(const ControlValues& controls, int width, int height, GlApi* gl = nullptr,
                  const layout::Equipment* equipment = nullptr);

// Whatever drives the panel tick by tick: the robot test, a script.
struct TickSource {
    int ticks = 0; // how many to play
    std::function<void(ViewState&, PanelControls&)> start;
    std::function<void(ViewState&, PanelControls&)> tick;
};

// One cycle of the robot test.
TickSource robotTestTicks();
// One pass of a script (a looping one too).
TickSource scriptTicks(const script::Script& script, layout::Equipment* equipment = nullptr);

// The source played from these controls, one frame after each tick, as the window shows it
// then; each frame goes to `sink` with its tick number from 0, as soon as it is drawn.
// With `equipment` (which the source may move), the layout's scene: a tick that changes only a
// robot the panel does not show draws a frame too.
void renderTicks(const ControlValues& controls, int width, int height, const TickSource& source,
                 const std::function<void(int tick, const Image&)>& sink,
                 const layout::Equipment* equipment = nullptr);

// A script's timeline at these ticks, each frame the state there drawn as the window shows
// it; each goes to `sink` with its frame number from 0. Frames of one tick are drawn once.
void renderTimeline(script::Timeline& timeline, const std::vector<int>& ticks, int width,
                    int height, const std::function<void(int frame, const Image&)>& sink);

// The robot test run from these controls, one frame after each tick of one cycle; each frame
// goes to `sink` with its tick number 0 to 87.
void renderSequence(const ControlValues& controls, int width, int height,
                    const std::function<void(int tick, const Image&)>& sink);

} // namespace kelvane::snapshot
