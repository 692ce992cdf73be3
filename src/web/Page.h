#pragma once
// The web page's viewer without the browser: the headless panel and view, answering each
// control change by the reaction table as the window does, except that a light's bars draw at
// once, so that the address always matches the picture. The page's HTML controls, the mouse
// over the canvas, the robot test's timer and the address all come through here; the browser
// glue only binds the WebGL context and passes strings.
#include "render/GlApi.h"
#include "render/HeadlessView.h"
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
    // The view's angles, shifts and zoom back to their start values, drawn.
    void resetView();
    // After the GL context was lost and given back: its state set up again, the view drawn.
    void restore();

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

    const ControlSet& controls() const { return view_.controls(); }
    const ViewState& state() const { return view_.state(); }
    const Enabling& enabling() const { return view_.enabling(); }
    bool testRunning() const { return test_.On; }
    int framesDrawn() const { return view_.framesDrawn(); }

  private:
    // A colour change draws once the call is done, as the window's redraw timer would.
    void drawIfArmed() { view_.flush(); }

    HeadlessView view_;
    mouse::DragState drag_;
    robot_test::Progress test_;
};

// The control table as JSON, for the page to build its panel from.
std::string controlTableJson();

// A string as a JSON string literal; bytes outside ASCII pass as they are (UTF-8).
std::string jsonString(std::string_view text);

} // namespace kelvane::web
