#include "snapshot/Snapshot.h"

#include "Main/RobotTest.h"
#include "Main/ViewState.h"
#include "render/NativeGl.h"
#include "render/Renderer.h"
#include "snapshot/OffscreenContext.h"

#include <cstdio>

namespace kelvane::snapshot {
namespace {

// The robot test drives these in place of the window's track bars and check boxes. In the
// window each real change copies the controls into the state and draws a frame, so what
// shows after a tick is the frame of its last change; a tick without a change leaves the
// picture as it was. The frame of the last change is what counts: `shown` keeps the state it
// would be drawn from.
class SequenceControls final : public RobotTestControls {
  public:
    SequenceControls(ControlValues& values, ViewState& state, ViewState& shown)
        : v_(values), s_(state), shown_(shown) {}

    bool changed = false; // since the flag was last cleared

    int position(TrackBar t) const override { return v_[t]; }
    int minimum(TrackBar t) const override { return controlInfo(t).minimum; }
    int maximum(TrackBar t) const override { return controlInfo(t).maximum; }
    void setPosition(TrackBar t, int position) override {
        const int p = clampPosition(t, position);
        if (p == v_[t]) return;
        v_[t] = p;
        handle();
    }
    void setChecked(CheckBox c, bool checked) override {
        if (v_[c] == checked) return;
        v_[c] = checked;
        handle();
    }

  private:
    void handle() {
        ReadControls(v_, s_);
        shown_ = s_;
        changed = true;
    }

    ControlValues& v_;
    ViewState& s_;
    ViewState& shown_;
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
    ViewState state; // the form's state, which the test advances
    ViewState shown; // the state of the last frame drawn
    NativeGl gl;
    Renderer renderer(gl, shown);
    ReadControls(values, state);
    shown = state;
    renderer.InitGL();
    renderer.SetProjection(width, height);

    SequenceControls driver(values, state, shown);
    state.RbtTestOn = true;
    robot_test::Start(state, driver);
    settle(renderer);
    renderer.RenderFrame();
    for (int tick = 0; tick < kSequenceFrames; ++tick) {
        driver.changed = false;
        robot_test::Tick(state, driver);
        if (driver.changed) renderer.RenderFrame();
        sink(tick, context.read());
    }
}

std::string sequenceFrameName(int tick) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%02d.png", tick);
    return name;
}

} // namespace kelvane::snapshot
