#include "snapshot/Snapshot.h"

#include "Main/RobotTest.h"
#include "Main/ViewState.h"
#include "render/NativeGl.h"
#include "render/Renderer.h"
#include "snapshot/OffscreenContext.h"

#include <cstdio>

namespace kelvane::snapshot {
namespace {

// The robot test drives these in place of the window's track bars and check boxes. Each
// real change copies the controls into the state, as the window's change handlers do first;
// the frame is drawn once per tick instead of once per change.
class SequenceControls final : public RobotTestControls {
public:
    SequenceControls(ControlValues& values, ViewState& state) : v_(values), s_(state) {}

    int position(TrackBar t) const override { return v_[t]; }
    int minimum(TrackBar t) const override { return spec(t).minimum; }
    int maximum(TrackBar t) const override { return spec(t).maximum; }
    void setPosition(TrackBar t, int position) override {
        const int p = clampPosition(t, position);
        if (p == v_[t]) return;
        v_[t] = p;
        ReadControls(v_, s_);
    }
    void setChecked(CheckBox c, bool checked) override {
        if (v_[c] == checked) return;
        v_[c] = checked;
        ReadControls(v_, s_);
    }

private:
    ControlValues& v_;
    ViewState& s_;
};

// The locked label is drawn before a frame sets the lights, so it is lit as the frame before
// left them; the window has always drawn a frame before. One frame first settles that state
// for these settings, as the window's redraw after a change does.
void settle(Renderer& renderer) { renderer.RenderFrame(); }

} // namespace

Image renderFrame(const ControlValues& controls, int width, int height) {
    OffscreenContext context(width, height);
    ViewState state;
    NativeGl gl;
    Renderer renderer(gl, state);
    ReadControls(controls, state);
    renderer.InitGL();
    renderer.SetProjection(width, height);
    settle(renderer);
    renderer.RenderFrame();
    return context.read();
}

void renderSequence(const ControlValues& controls, int width, int height,
                    const std::function<void(int tick, const Image&)>& sink) {
    OffscreenContext context(width, height);
    ControlValues values = controls;
    ViewState state;
    NativeGl gl;
    Renderer renderer(gl, state);
    ReadControls(values, state);
    renderer.InitGL();
    renderer.SetProjection(width, height);
    settle(renderer);

    SequenceControls driver(values, state);
    state.RbtTestOn = true;
    robot_test::Start(state, driver);
    for (int tick = 0; tick < kSequenceFrames; ++tick) {
        robot_test::Tick(state, driver);
        ReadControls(values, state);
        renderer.RenderFrame();
        sink(tick, context.read());
    }
}

std::string sequenceFrameName(int tick) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%02d.png", tick);
    return name;
}

} // namespace kelvane::snapshot
