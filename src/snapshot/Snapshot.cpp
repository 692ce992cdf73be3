#include "snapshot/Snapshot.h"

#include "render/NativeGl.h"
#include "render/Renderer.h"
#include "script/ScriptPlayer.h"
#include "snapshot/OffscreenContext.h"
#include "state/RobotTest.h"
#include "state/ViewState.h"

#include <cstdio>
#include <memory>

namespace kelvane::snapshot {
namespace {

// The locked label is drawn before a frame sets the lights, so it is lit as the frame before
// left them; the window has always drawn a frame before. One frame first settles that state
// for these settings, as the window's redraw after a change does.
void settle(Renderer& renderer) { renderer.RenderFrame(); }

} // namespace

Image renderFrame(const ControlValues& controls, int width, int height, GlApi* gl,
                  const layout::Equipment* equipment) {
    OffscreenContext context(width, height);
    ViewState state;
    NativeGl native;
    Renderer renderer(gl ? *gl : native, state);
    renderer.UseLayout(equipment);
    ReadControls(controls, state);
    renderer.InitGL();
    renderer.SetProjection(width, height);
    settle(renderer);
    renderer.RenderFrame();
    return context.read();
}

TickSource robotTestTicks() {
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
    return {script.ticks(),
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
    ViewState state; // the form's state, which the test advances
    ViewState shown; // the state of the last frame drawn
    NativeGl gl;
    Renderer renderer(gl, shown);
    renderer.UseLayout(equipment);
    const auto revision = [&] { return equipment ? equipment->revision() : 0u; };
    ReadControls(start, state);
    shown = state;
    renderer.InitGL();
    renderer.SetProjection(width, height);

    // In the window each real change of a control copies the controls into the state and
    // draws a frame, so what shows after a tick is the frame of its last change; a tick
    // without a change leaves the picture as it was. `shown` keeps the state of that frame.
    ControlSet controls(start);
    bool changed = false;
    controls.onChange = [&](const ControlId&) {
        ReadControls(controls.values, state);
        shown = state;
        changed = true;
    };
    source.start(state, controls);
    settle(renderer);
    renderer.RenderFrame();
    for (int tick = 0; tick < source.ticks; ++tick) {
        changed = false;
        const unsigned before = revision();
        source.tick(state, controls);
        if (changed || revision() != before) renderer.RenderFrame();
        sink(tick, context.read());
    }
}

std::string sequenceFrameName(int tick, int count) {
    int digits = 2;
    for (int last = count - 1; last >= 100; last /= 10)
        ++digits;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%0*d.png", digits, tick);
    return name;
}

} // namespace kelvane::snapshot
