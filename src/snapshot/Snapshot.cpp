#include "snapshot/Snapshot.h"

#include "render/HeadlessView.h"
#include "render/NativeGl.h"
#include "script/ScriptPlayer.h"
#include "snapshot/OffscreenContext.h"
#include "state/RobotTest.h"
#include "state/ViewState.h"

#include <cstdio>
#include <memory>

namespace kelvane::snapshot {
namespace {

bool alwaysBound() { return true; } // the offscreen context stays current

} // namespace

Image renderFrame(const ControlValues& controls, int width, int height, GlApi* gl,
                  const layout::Equipment* equipment) {
    OffscreenContext context(width, height);
    NativeGl native;
    HeadlessView view(gl ? *gl : native, alwaysBound);
    view.useLayout(equipment);
    view.open(controls, {}, width, height);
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
    const auto revision = [&] { return equipment ? equipment->revision() : 0u; };
    view.open(start, {}, width, height);
    // Each change is answered as the window answers it; what shows after a tick is the
    // picture the window ends it with, drawn once. A tick without a change leaves it as it was;
    // robots and stations the panel does not show draw when they changed.
    view.setDeferred(true);
    source.start(view.state(), view.controls());
    view.redraw();
    view.flush();
    for (int tick = 0; tick < source.ticks; ++tick) {
        const unsigned before = revision();
        source.tick(view.state(), view.controls());
        if (revision() != before) view.redraw();
        view.flush();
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

namespace kelvane::snapshot {

bool isSequenceFrameName(std::string_view name) {
    constexpr std::string_view prefix = "frame-", suffix = ".png";
    if (name.size() < prefix.size() + 2 + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return false;
    const std::string_view digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace kelvane::snapshot
