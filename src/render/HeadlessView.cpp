#include "render/HeadlessView.h"

#include <algorithm>

namespace kelvane {

HeadlessView::HeadlessView(GlApi& gl, std::function<bool()> bind)
    : gl_(gl), bind_(std::move(bind)), renderer_(gl_, state_) {}

void HeadlessView::open(const ControlValues& start, const std::vector<Setting>& settings,
                        int width, int height) {
    controls_.onChange = nullptr;
    controls_ = ControlSet(start);
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    ReadControls(controls_.values, state_);
    enabling_ = Enabling::atShow(controls_.values);
    if (bind_()) {
        renderer_.InitGL();
        renderer_.SetProjection(width_, height_);
    }
    controls_.onChange = [this](const ControlId& id) { react(id); };
    const bool deferred = deferred_;
    deferred_ = true;
    applySettings(controls_, settings);
    deferred_ = deferred;
    pending_ = armed_ = false;
    ReadControls(controls_.values, state_);
    settledFrame();
}

void HeadlessView::resize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    if (bind_()) renderer_.SetProjection(width_, height_);
    drawNow();
}

void HeadlessView::restore() {
    if (bind_()) {
        renderer_.InitGL();
        renderer_.SetProjection(width_, height_);
    }
    drawNow();
}

void HeadlessView::react(const ControlId& control) {
    const Handler family = handlerOf(control);
    const Reaction& r = reactionTo(family);
    // The zoom range comes with the change itself (ControlSet); readouts are read from the
    // state whenever they are shown; the page lays out its own panel.
    if (r.read) ReadControls(controls_.values, state_);
    if (r.enabling) enabling_.apply(family, controls_.values);
    const bool bound = (r.lights || r.initGL || r.projection) && bind_();
    if (r.lights && bound) renderer_.SetLights(state_.LightOn, state_.Lights);
    // The window shows a light's new place with the next frame drawn for another reason; a
    // deferred frame (a tool's picture of the tick) shows it at once.
    if (r.lights && (deferred_ || lightsDraw_)) pending_ = true;
    if (r.initGL && bound) renderer_.InitGL();
    if (r.projection && bound) renderer_.SetProjection(width_, height_);
    if (r.draw == DrawWhen::Now) drawNow();
    if (r.draw == DrawWhen::Later) armed_ = true;
}

void HeadlessView::drawNow() {
    // A frame reads the controls first, as the window's does.
    ReadControls(controls_.values, state_);
    armed_ = false;
    if (deferred_) {
        pending_ = true;
        return;
    }
    pending_ = false; // this frame shows what a change of the lights asked for
    if (!bind_()) return;
    renderer_.RenderFrame();
    ++frames_;
}

bool HeadlessView::flush() {
    if (armed_) ReadControls(controls_.values, state_); // the redraw timer's frame
    if (!pending_ && !armed_) return false;
    const bool settle = deferred_ && state_.Text.Lock && state_.Text.Draw;
    pending_ = armed_ = false;
    if (!bind_()) return false;
    if (settle) {
        renderer_.RenderFrame();
        ++frames_;
    }
    renderer_.RenderFrame();
    ++frames_;
    return true;
}

void HeadlessView::settledFrame() {
    if (!bind_()) return;
    renderer_.RenderFrame();
    renderer_.RenderFrame();
    frames_ += 2;
}

void HeadlessView::useLayout(const layout::Equipment* equipment) {
    renderer_.UseLayout(equipment);
    checker_ = equipment ? std::make_unique<interference::Checker>(equipment->layout()) : nullptr;
    renderer_.onLayoutScene = nullptr;
    touching_ = {};
    if (checker_)
        renderer_.onLayoutScene = [this](Scene& scene) { touching_ = checker_->markScene(scene); };
}

std::string HeadlessView::contactLine(std::optional<double> seconds) const {
    return checker_ ? checker_->contactLine(touching_, seconds) : std::string();
}

} // namespace kelvane
