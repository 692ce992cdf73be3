#include "script/Timeline.h"

#include <algorithm>

namespace kelvane::script {
namespace {

// The ticks a script's timeline spans: its passes (one for a looping script), cut at a step
// where a wafer could not pass.
int timelineLength(const Script& script) {
    const int passes = script.loop ? 1 : std::max(script.passes, 1);
    int ticks = 0;
    for (const Step& s : script.steps) {
        if (s.kind == Step::Kind::Fail) return ticks; // only ever in the first pass
        ticks += s.ticks;
    }
    return ticks * passes;
}

} // namespace

Timeline::Timeline(Script script, const ControlSet& start,
                   std::optional<layout::Equipment> equipment)
    : script_(std::make_shared<const Script>(std::move(script))),
      now_{start, std::move(equipment), ScriptPlayer(script_), 0} {
    now_.controls.onChange = nullptr; // the timeline's own set tells nobody
    if (now_.equipment && now_.equipment->selected() < 0 &&
        !now_.equipment->layout().robots.empty())
        now_.equipment->select(0, now_.controls);
    now_.player.start(now_.controls, now_.equipment ? &*now_.equipment : nullptr);
    length_ = timelineLength(*script_);
    kept_.reserve(std::size_t(length_ / kKeepEvery) + 1);
    kept_.push_back(now_);
    State s = now_;
    while (s.tick < length_) {
        step(s);
        if (s.tick % kKeepEvery == 0) kept_.push_back(s);
    }
    // A script that stops at a wafer that could not pass says why on the tick after its end.
    ScriptPlayer last = s.player;
    last.tick(s.controls, s.equipment ? &*s.equipment : nullptr);
    failure_ = last.failure();
    failureLine_ = script_->steps.empty() ? 0 : script_->steps[last.playedStep()].line;
}

void Timeline::step(State& state) const {
    state.player.tick(state.controls, state.equipment ? &*state.equipment : nullptr);
    ++state.tick;
}

void Timeline::seek(int tick) {
    tick = std::clamp(tick, 0, length_);
    if (tick == at_) return;
    // From the present state when it is on the way, else from the nearest kept one.
    if (tick < at_ || tick - at_ >= kKeepEvery) now_ = kept_[std::size_t(tick / kKeepEvery)];
    while (now_.tick < tick)
        step(now_);
    at_ = tick;
}

bool Timeline::advance() {
    if (at_ < length_) {
        seek(at_ + 1);
        return true;
    }
    if (!loops()) return false;
    seek(0);
    return true;
}

Timeline::PlayedTo Timeline::playedTo(std::int64_t due) const {
    if (due < 0) due = 0;
    if (loops()) return {int(due % (std::int64_t(length_) + 1)), false};
    if (due >= length_) return {length_, true};
    return {int(due), false};
}

bool Timeline::back() {
    if (at_ == 0) return false;
    seek(at_ - 1);
    return true;
}

int Timeline::line() const {
    const auto& steps = script_->steps;
    if (steps.empty()) return 0;
    if (at_ == length_ && !failure_.empty()) return failureLine_;
    return steps[std::min(now_.player.playedStep(), steps.size() - 1)].line;
}

std::string Timeline::failure() const { return at_ == length_ ? failure_ : std::string(); }

} // namespace kelvane::script
