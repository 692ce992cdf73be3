/*
 * Plays a script frame by frame without drawing, and gathers two things: the frames over which
 * pairs of parts touched, and the frame of each nearest approach. For each frame, the panel's
 * values go into a view state, and the layout scene is rebuilt from that state and the equipment.
 * The checker then fills one Frame, which Intervals and follow both read. The player is started
 * before frame 0 and ticked before every later frame.
 */
#include "check/ScriptCheck.h"

#include "scene/Scene.h"
#include "script/ScriptPlayer.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace kelvane::interference {
namespace {

// Keeps each pair's open interval and closes those that no longer touch.
class Intervals {
  public:
    // A pair seen this frame is opened with start and end here, or has its end moved up and its
    // clearance lowered to the deepest so far; then every pair not seen this frame is closed.
    // Contacts at frames 3 and 4 and none at 5 give one interval 3 to 4, closed at frame 5.
    void frame(const Frame& f, int frame) {
        for (const Contact& c : f.contacts) {
            auto [it, fresh] =
                open_.try_emplace({c.a, c.b}, Interval{c.a, c.b, frame, frame, c.clearance});
            it->second.end = frame;
            if (!fresh) it->second.clearance = std::min(it->second.clearance, c.clearance);
        }
        for (auto it = open_.begin(); it != open_.end();) {
            if (it->second.end == frame) {
                ++it;
                continue;
            }
            done_.push_back(it->second);
            it = open_.erase(it);
        }
    }

    // Pairs still touching at the last frame close here; the stable sort orders by start frame,
    // then by parts.
    std::vector<Interval> finish() {
        for (auto& [pair, interval] : open_)
            done_.push_back(interval);
        open_.clear();
        std::stable_sort(done_.begin(), done_.end(), [](const Interval& x, const Interval& y) {
            return std::tie(x.start, x.a, x.b) < std::tie(y.start, y.a, y.b);
        });
        return std::move(done_);
    }

  private:
    std::map<std::pair<PartId, PartId>, Interval> open_;
    std::vector<Interval> done_;
};

// Notes the frame at which each nearest approach fell.
void follow(const std::vector<Closest>& now, std::vector<Nearest>& nearest, int frame) {
    nearest.resize(now.size());
    // Only a strictly smaller clearance replaces an entry, so a tie keeps the earlier frame.
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i].clearance < nearest[i].closest.clearance) nearest[i] = {now[i], frame};
}

} // namespace

ScriptReport checkScript(const script::Script& script, layout::Equipment& equipment,
                         const ControlValues& controls, Checker& checker, double threshold) {
    ControlSet panel(controls);
    script::ScriptPlayer player(script);
    ViewState state;
    Scene scene;
    Frame frame;
    Intervals intervals;
    ScriptReport report;
    // A looping script is checked for one pass, a counted one for all its passes: 40 ticks and 3
    // passes give 120 ticks, so 121 frames with the start.
    const int ticks = script.ticks() * (script.loop ? 1 : script.passes);
    player.start(panel, &equipment);
    for (int f = 0; f <= ticks; ++f) {
        if (f > 0) player.tick(panel, &equipment);
        ReadControls(panel.values, state);
        BuildLayoutScene(state, equipment, scene);
        checker.check(scene.Robots, threshold, frame);
        intervals.frame(frame, f);
        follow(frame.stations, report.stations, f);
        follow(frame.robots, report.robots, f);
        follow(frame.arms, report.arms, f);
    }
    report.frames = ticks + 1;
    report.contacts = intervals.finish();
    return report;
}

} // namespace kelvane::interference
