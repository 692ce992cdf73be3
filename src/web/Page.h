#pragma once
// The web page's viewer without the browser: the headless panel and view, answering each
// control change by the reaction table as the window does, except that a light's bars draw at
// once, so that the address always matches the picture. The page's HTML controls, the mouse
// over the canvas, the robot test's timer and the address all come through here; the browser
// glue only binds the WebGL context and passes strings.
#include "check/Lanes.h"
#include "layout/Equipment.h"
#include "render/GlApi.h"
#include "render/HeadlessView.h"
#include "script/ScriptPlayer.h"
#include "script/Timeline.h"
#include "state/ControlSet.h"
#include "state/Mouse.h"
#include "state/RobotTest.h"
#include "state/ViewState.h"

#include <functional>
#include <memory>
#include <optional>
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
    // as the snapshot tool draws them. With a layout given before, its start comes first and
    // pairs may also be ROBOT.AXIS=VALUE, NAME.waferN=true|false and robot=NAME (the robot
    // the panel shows). Returns one message for each pair left out.
    std::vector<std::string> open(const std::vector<std::string>& pairs, int width, int height);

    // A layout from its YAML text; `name` is its file's name, kept in the link. Before open()
    // it is what open() starts from; after, it replaces what the view shows now, framed with
    // the view's tilt and turn, as a layout dropped on the window. Empty, or the located
    // message of its problem (then nothing changes).
    std::string openLayout(std::string_view text, const std::string& name);
    // The robot the robot bars and wafer boxes show and move; the others hold their poses.
    void selectRobot(int robot);
    const layout::Equipment* equipment() const { return equipment_.get(); }

    // A script from its YAML text, ready to play; empty, or its located problem. The layout
    // it names, if any, is for the page to fetch and open before play().
    std::string readScript(std::string_view text, const std::string& name);
    std::string scriptLayout() const { return loaded_ ? loaded_->layout : ""; }
    // Loads the script read last as a timeline on the view's layout (or on the built-in row)
    // and plays it from its start: the start values, then the layout's start, then the
    // script's settings, as the snapshot tool starts it. Empty, or why it cannot play there.
    std::string play();
    bool playing() const { return playing_; }

    // The loaded script's timeline: the view shows its present tick.
    const script::Timeline* timeline() const { return timeline_ ? &*timeline_ : nullptr; }
    // Shows `tick` (held within the timeline), paused.
    void seek(int tick);
    // `ticks` on (or back, when negative) from the present tick, paused.
    void step(int ticks);
    // Play or pause; playing from the end of a script that does not loop starts it again.
    void playPause();
    // Playback speed, held within 0.25 to 4.
    void setSpeed(double speed);
    double speed() const { return speed_; }
    // `ms` of wall-clock time passed while playing: the script's clock goes on by that times
    // the speed, and the view shows the tick reached, once, however many ticks that skips.
    void elapse(double ms);
    // The selected robot's pose as a script step, `move: {...}`.
    std::string poseStep() const;
    // The lanes of the playing script's pass on its layout, a lane per robot and per station,
    // as JSON: {"ticks", "length" (the timeline's), "kinds": [{"name", "colour"}], "lanes":
    // [{"label", "robot", "spans": [[kind, from, to, arm, "title"], ...]}]}; null without a
    // script on a layout. The state's timeline.lanes counts the plays, so the page asks again
    // only when they changed.
    std::string lanesJson() const;

    // One control set by NAME=VALUE, as a user's change of it; empty, or why it was ignored.
    std::string set(std::string_view pair);

    void resize(int width, int height);
    // The view's angles, shifts and zoom back to their start values, drawn.
    void resetView();
    // After the GL context was lost and given back: its state set up again, the view drawn.
    void restore();

    // "RBT Test Start" / "RBT Test Stop" (which also pauses a script), and one tick of the
    // robot test's timer.
    void testButton();
    void tick();

    void mouseDown(mouse::Button button, bool shift, int x, int y);
    void mouseMove(int x, int y);
    void mouseUp();
    // A wheel turn in eighths of a degree (120 a notch), forward zooms in.
    void wheel(int angleDelta);

    // Every control's value, range, readout and enabled state, the test's state, what touches
    // in the shown frame and the link's NAME=VALUE pairs (those that differ from the start),
    // as JSON.
    std::string stateJson() const;

    // The link's NAME=VALUE pairs: those that differ from the start. With a layout:
    // layout=NAME, the controls that differ from its start (the view's framing always, as it
    // depends on the tilt and turn), robot=NAME for the robot the panel shows, and each
    // robot's axes and each wafer that differ from the layout's start.
    std::vector<std::string> link() const;

    const ControlSet& controls() const { return view_.controls(); }
    const ViewState& state() const { return view_.state(); }
    const Enabling& enabling() const { return view_.enabling(); }
    bool testRunning() const { return test_.On; }
    int framesDrawn() const { return view_.framesDrawn(); }

  private:
    // A colour change draws once the call is done, as the window's redraw timer would; so
    // does a change to a robot the panel does not show.
    void drawIfArmed();
    // Several changes at once (a layout's start, another robot on the bars) as one frame.
    template <class F> void asOneFrame(F&& change) {
        view_.setDeferred(true);
        change();
        view_.setDeferred(false);
        if (!view_.flush()) view_.redraw();
    }

    HeadlessView view_;
    mouse::DragState drag_;
    robot_test::Progress test_;
    std::unique_ptr<layout::Equipment> equipment_;
    std::string layoutName_;
    ControlValues layoutStart_; // the panel as the layout opens it
    unsigned drawnRevision_ = 0;
    std::optional<script::Script> loaded_; // as read; expanded for the layout on each play
    // Shows the timeline's present tick: its equipment, and each control it changed since the
    // tick shown last, so that what a user set that the script does not touch stays.
    void showTimeline();

    std::optional<script::Timeline> timeline_;
    std::optional<check::Lanes> lanes_; // of the timeline's pass, on a layout
    int plays_ = 0;
    ControlValues shown_; // the timeline's controls as last shown
    double speed_ = 1.0;
    double clock_ = 0; // wall-clock milliseconds (times the speed) not yet a whole tick
    std::string scriptName_;
    bool playing_ = false;
    bool opened_ = false;
    int width_ = 1, height_ = 1;
};

// Whether `name` is a plain file name of a layout or script beside the page: no folder, no
// scheme or host, nothing hidden, ending in .yaml or .yml.
bool plainFileName(std::string_view name);

// The control table as JSON, for the page to build its panel from.
std::string controlTableJson();

} // namespace kelvane::web
