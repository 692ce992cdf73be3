/*
 * Draws the viewer's scene offscreen and reads each picture back as an Image. Every entry point
 * makes its own offscreen context and native GL, then opens a headless or timeline view on them
 * and reads the context after drawing. A tick source keeps the robot test's or script player's
 * state in a shared object that its start and tick callbacks both hold. renderTicks calls start
 * once, then tick once per frame, and each picture goes to the sink before the next tick runs.
 */
#include "snapshot/Snapshot.h"

#include "render/HeadlessView.h"
#include "render/NativeGl.h"
#include "render/TimelineView.h"
#include "script/ScriptPlayer.h"
#include "script/Start.h"
#include "snapshot/OffscreenContext.h"
#include "state/RobotTest.h"
#include "state/ViewState.h"

#include <cstdio>
#include <algorithm>
#include <memory>
#include <optional>

namespace kelvane::snapshot {
namespace {

bool alwaysBound() { return true; } // the offscreen context stays current

} // namespace

Image renderFrame(const ControlValues& controls, int width, int height, GlApi* gl,
                  const layout::Equipment* equipment) {
    // The context is made before the view, so the view is destroyed first while the context still
    // exists.
    OffscreenContext context(width, height);
    NativeGl native;
    HeadlessView view(gl ? *gl : native, alwaysBound);
    view.useLayout(equipment);
    view.open(controls, {}, width, height);
    return context.read();
}

TickSource robotTestTicks() {
    // Shared, so start, tick and any copy of the source drive one robot test state.
    auto progress = std::make_shared<robot_test::Progress>();
    return {kSequenceFrames,
            [progress](ViewState&, PanelControls& controls) {
                progress->On = true;
                robot_test::Start(*progress, controls);
            },
            [progress](ViewState& state, PanelControls& controls) {
                robot_test::Tick(*progress, state, controls);
            }};
}

TickSource scriptTicks(const script::Script& script, layout::Equipment* equipment) {
    auto player = std::make_shared<script::ScriptPlayer>(script);
    // One pass of an endless loop; every pass of a counted one.
    return {script.ticks() * (script.loop ? 1 : script.passes),
            [player, equipment](ViewState&, PanelControls& c) { player->start(c, equipment); },
            [player, equipment](ViewState&, PanelControls& c) { player->tick(c, equipment); }};
}

void renderSequence(const ControlValues& start, int width, int height,
                    const std::function<void(int tick, const Image&)>& sink) {
    renderTicks(start, width, height, robotTestTicks(), sink);
}

void renderTicks(const ControlValues& start, int width, int height, const TickSource& source,
                 const std::function<void(int tick, const Image&)>& sink,
                 const layout::Equipment* equipment) {
    OffscreenContext context(width, height);
    NativeGl gl;
    HeadlessView view(gl, alwaysBound);
    view.useLayout(equipment);
    // Without equipment this is always 0, so the check below never forces a redraw.
    const auto revision = [&] { return equipment ? equipment->revision() : 0u; };
    view.open(start, {}, width, height);
    // Each change is answered as the window answers it; what shows after a tick is the
    // picture the window ends it with, drawn once. A tick without a change leaves it as it was;
    // robots and stations the panel does not show draw when they changed.
    view.setDeferred(true);
    source.start(view.state(), view.controls());
    // The start state is drawn but not sent to the sink; frame 0 is the picture after the first
    // tick, so 88 ticks give frames 0 to 87.
    view.redraw();
    view.flush();
    for (int tick = 0; tick < source.ticks; ++tick) {
        const unsigned before = revision();
        source.tick(view.state(), view.controls());
        // A robot the panel does not show moves only the equipment, so its revision is compared
        // around each tick.
        if (revision() != before) view.redraw();
        view.flush();
        sink(tick, context.read());
    }
}

void renderTimeline(script::Timeline& timeline, const std::vector<int>& ticks, int width,
                    int height, const std::function<void(int frame, const Image&)>& sink) {
    // With no ticks, no context is made and nothing is drawn.
    if (ticks.empty()) return;
    OffscreenContext context(width, height);
    NativeGl gl;
    timeline.seek(ticks.front());
    TimelineView view(gl, alwaysBound, timeline, width, height);
    // Draws whatever timeline state walkTimeline passes in and reads that frame from the offscreen
    // context.
    const auto draw = [&](const script::Timeline& at) {
        view.draw(at);
        return context.read();
    };
    walkTimeline(timeline, ticks, draw, [&](int frame, const Image& image) {
        sink(frame, image);
        return true;
    });
}

} // namespace kelvane::snapshot
