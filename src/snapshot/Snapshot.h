#pragma once
// Pictures of the viewer's scene drawn offscreen by the viewer's own drawing core.
#include "render/GlApi.h"
#include "snapshot/Image.h"
#include "state/Controls.h"

#include <functional>
#include <string>

namespace kelvane::snapshot {

// One frame of the scene as the controls set it, as the viewer's window would show it; drawn
// through `gl` when given (it must call the offscreen GL), else straight through it.
Image renderFrame(const ControlValues& controls, int width, int height, GlApi* gl = nullptr);

inline constexpr int kSequenceFrames = 88; // one cycle of the robot test: 8 phases of 11 ticks

// The robot test run from these controls, one frame after each tick of one cycle; each frame
// goes to `sink` with its tick number 0 to 87.
void renderSequence(const ControlValues& controls, int width, int height,
                    const std::function<void(int tick, const Image&)>& sink);

// The file name of a tick's frame within the sequence directory.
std::string sequenceFrameName(int tick);

} // namespace kelvane::snapshot
