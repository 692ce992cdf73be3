#include "snapshot/Snapshot.h"

#include "render/HeadlessView.h"
#include "render/NativeGl.h"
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
using script::kTicksPerSecond;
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

std::vector<int> frameTicks(int from, int to, int fps) {
    const long long span = std::max(0, to - from);
    // Frames that cover the span, the last one as near its end as the rate allows.
    const long long count = std::max(1LL, (span * fps * 2 + kTicksPerSecond) / (kTicksPerSecond * 2));
    std::vector<int> ticks;
    ticks.reserve(std::size_t(count));
    for (long long f = 1; f <= count; ++f)
        ticks.push_back(from + int(std::min(span, (f * kTicksPerSecond * 2 + fps) / (fps * 2))));
    return ticks;
}

void renderTimeline(script::Timeline& timeline, const std::vector<int>& ticks, int width,
                    int height, const std::function<void(int frame, const Image&)>& sink) {
    if (ticks.empty()) return;
    OffscreenContext context(width, height);
    NativeGl gl;
    HeadlessView view(gl, alwaysBound);
    timeline.seek(ticks.front());
    // The view draws its own copy of the layout, which takes each frame's state.
    std::optional<layout::Equipment> shown;
    if (timeline.equipment()) shown.emplace(*timeline.equipment());
    view.useLayout(shown ? &*shown : nullptr);
    view.open(timeline.controls().values, {}, width, height);
    view.setDeferred(true);
    Image image;
    int drawn = -1;
    for (std::size_t f = 0; f < ticks.size(); ++f) {
        if (ticks[f] != drawn) {
            timeline.seek(ticks[f]);
            script::applyValues(view.controls(), timeline.controls().values);
            if (shown) *shown = *timeline.equipment();
            view.redraw();
            view.flush();
            image = context.read();
            drawn = ticks[f];
        }
        sink(int(f), image);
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
