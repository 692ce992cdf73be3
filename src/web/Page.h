#pragma once
// The web page's viewer without the browser: a headless control set, the view's state and a
// renderer, answering each control change as the window's handler of that control does (draw,
// set the lights only, or set the GL state up again). The page's HTML controls, the mouse over
// the canvas, the robot test's timer and the address all come through here; the browser glue
// only binds the WebGL context and passes strings.
#include "render/GlApi.h"
#include "render/Renderer.h"
#include "state/ControlSet.h"
#include "state/Mouse.h"
#include "state/RobotTest.h"
#include "state/ViewState.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::web {

class Page {
  public:
    // `bind` makes the GL context current; false: nothing can be drawn now.
    Page(GlApi& gl, std::function<bool()> bind);
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // The view as a link opens it: the start values, then the good ones of `pairs`, drawn
    // as the snapshot tool draws them. Returns one message for each pair left out.
    std::vector<std::string> open(const std::vector<std::string>& pairs, int width, int height);

    // One control set by NAME=VALUE, as a user's change of it; empty, or why it was ignored.
    std::string set(std::string_view pair);

    void resize(int width, int height);

    // "RBT Test Start" / "RBT Test Stop", and one tick of its timer.
    void testButton();
    void tick();

    void mouseDown(mouse::Button button, bool shift, int x, int y);
    void mouseMove(int x, int y);
    void mouseUp();
    // A wheel turn in eighths of a degree (120 a notch), forward zooms in.
    void wheel(int angleDelta);

    // Every control's value, range, readout and enabled state, the test's state and the link's
    // NAME=VALUE pairs (those that differ from the start), as JSON.
    std::string stateJson() const;

    const ControlSet& controls() const { return controls_; }
    const ViewState& state() const { return state_; }
    bool testRunning() const { return test_.On; }
    int framesDrawn() const { return frames_; }

  private:
    void changed(const ControlId& id);
    void runHandler(Handler h);
    void setLights();
    void draw();
    void drawIfArmed();

    GlApi& gl_;
    std::function<bool()> bind_;
    ControlSet controls_;
    ViewState state_;
    mouse::DragState drag_;
    robot_test::Progress test_;
    Renderer renderer_;
    int width_ = 1, height_ = 1;
    int frames_ = 0;
    bool armed_ = false; // a colour change draws once the call is done, as the window's timer
};

// Whether the window enables a control for these values: a light's track bars follow its box,
// the label's controls the Text box, Dual Arm follows Multi Draw, Dir is off while Lock holds,
// and Vibrate is never enabled.
bool controlEnabled(const ControlValues& values, const ControlId& id);

// The control table as JSON, for the page to build its panel from.
std::string controlTableJson();

// A string as a JSON string literal; bytes outside ASCII pass as they are (UTF-8).
std::string jsonString(std::string_view text);

} // namespace kelvane::web
