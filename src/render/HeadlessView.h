#pragma once
// The panel and the view without any toolkit: a headless control set whose every change is
// answered by its family's row of the reaction table, as the window's widgets are, and a
// renderer that draws what the window would show. The web page and the snapshot tool's frame
// loop drive the viewer through this.
#include "check/Interference.h"
#include "render/GlApi.h"
#include "render/Renderer.h"
#include "state/ControlSet.h"
#include "state/Reactions.h"
#include "state/Settings.h"
#include "state/ViewState.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

class HeadlessView {
  public:
    // `bind` makes the GL context current; false: nothing can be drawn now.
    HeadlessView(GlApi& gl, std::function<bool()> bind);
    HeadlessView(const HeadlessView&) = delete;
    HeadlessView& operator=(const HeadlessView&) = delete;

    // The controls from `start` as the window shows them first (state, enabling, GL state and
    // projection), then `settings` as changes in their order, then a settled frame (see
    // settledFrame).
    void open(const ControlValues& start, const std::vector<Setting>& settings, int width,
              int height);
    void resize(int width, int height);
    // The layout's robots and stations instead of the built-in row (none: the row).
    // Its parts that touch are drawn red, as in the window.
    void useLayout(const layout::Equipment* equipment);
    // What touches in the frame drawn last, as the line under the view says it; empty when
    // nothing does or no layout is shown.
    std::string contactLine(std::optional<double> seconds) const;
    // A frame for a change the controls do not show (a layout's other robots, its stations).
    void redraw() { drawNow(); }
    // After the GL context was lost and given back: its state set up again and a frame drawn.
    void restore();

    // Frames asked for "now" are drawn at once (as the window does), or, while deferring,
    // once at the next flush: several changes within one tick of a player give the one
    // picture the window ends the tick with. Deferred frames equal the pictures of the same
    // settings drawn afresh: a change of the lights alone asks for one too, and one with
    // the label locked is settled.
    void setDeferred(bool deferred) { deferred_ = deferred; }
    // A change of the lights alone asks for a frame too (at the next flush), so that the
    // picture always shows what the controls say.
    void setLightsDraw(bool draw) { lightsDraw_ = draw; }
    // Draws what a deferred change or an armed redraw asked for; true when it drew.
    bool flush();

    ControlSet& controls() { return controls_; }
    const ControlSet& controls() const { return controls_; }
    ViewState& state() { return state_; } // the live state a player writes (label bobbing)
    const ViewState& state() const { return state_; }
    const Enabling& enabling() const { return enabling_; }
    int framesDrawn() const { return frames_; }
    bool redrawArmed() const { return armed_; }

  private:
    void react(const ControlId& control);
    void drawNow();
    // The locked label is drawn before a frame sets the lights, so it is lit as the frame
    // before left them: a frame drawn twice shows it as a redraw of unchanged settings does.
    void settledFrame();

    GlApi& gl_;
    std::function<bool()> bind_;
    ControlSet controls_;
    ViewState state_;
    Enabling enabling_ = Enabling::atStart();
    Renderer renderer_;
    std::unique_ptr<interference::Checker> checker_; // of the layout in use
    interference::Frame touching_;                   // the frame drawn last
    int width_ = 1, height_ = 1;
    int frames_ = 0;
    bool armed_ = false;   // the redraw timer, as the window's
    bool pending_ = false; // a deferred frame
    bool deferred_ = false;
    bool lightsDraw_ = false;
};

} // namespace kelvane
