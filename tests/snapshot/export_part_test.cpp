// Exporting part of a script at a chosen frame rate: frames picked by time from the script's
// timeline, each equal to the frame that playing up to its tick draws.
#include "SnapshotSupport.h"
#include "ToolRunner.h"
#include "script/LayoutParser.h"
#include "script/ScriptParser.h"
#include "script/Transfer.h"
#include "script/Start.h"
#include "script/Timeline.h"
#include "snapshot/Snapshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Small pictures, used for every render in the timeline test below.
constexpr int kWidth = 96, kHeight = 64;

// A loaded example script, with its layout when it has one.
struct Played {
    script::Script script;
    std::optional<layout::Layout> layout;
};

// Loads the script, and the layout only when a name is given; prepareScript must return no
// message, passing a null layout when there is none.
Played example(const std::string& name, const std::string& layoutName = {}) {
    const std::string dir = KELVANE_EXAMPLES_DIR;
    auto s = script::loadScript(dir + "/" + name);
    EXPECT_TRUE(s) << s.error();
    Played p{std::move(s).value(), std::nullopt};
    if (!layoutName.empty()) {
        auto l = script::loadLayout(dir + "/" + layoutName);
        EXPECT_TRUE(l) << l.error();
        p.layout = std::move(l).value();
    }
    EXPECT_EQ(script::prepareScript(p.script, p.layout ? &*p.layout : nullptr, name), std::nullopt);
    return p;
}

} // namespace

// from and to are ticks, 20 to a second; for 0 to 5 at 10 fps a frame falls every 2 ticks, giving
// ticks 2, 4 and 6, and 6 is held to the end, 5.
TEST(FrameTicks, PickTheTickNearestEachFramesTime) {
    const struct {
        int from, to, fps;
        std::vector<int> ticks;
    } cases[] = {
        {0, 5, 20, {1, 2, 3, 4, 5}},        // a frame a tick, as playing draws them
        {40, 44, 20, {41, 42, 43, 44}},     // from a later start
        {0, 10, 10, {2, 4, 6, 8, 10}},      // every other tick
        {0, 5, 10, {2, 4, 5}},              // the last frame no later than the end
        {0, 3, 30, {1, 1, 2, 3, 3}},        // some ticks twice, halves rounding up
        {0, 20, 1, {20}},                   // one a second
        {7, 8, 1, {8}},                     // at least one frame
    };
    for (const auto& c : cases)
        EXPECT_EQ(snapshot::frameTicks(c.from, c.to, c.fps), c.ticks)
            << c.from << " to " << c.to << " at " << c.fps;
}

// A timeline's frames, reached by seeking in any order, are the frames that playing draws.
TEST(TimelineFrames, EqualTheFramesOfPlaying) {
    // One example without a layout and one with, so the timeline is checked both without and with
    // equipment.
    const struct {
        const char* script;
        const char* layout;
    } cases[] = {{"pick-and-place.yaml", ""}, {"cluster-transfer.yaml", "cluster.yaml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Played p = example(c.script, c.layout);
        const layout::Layout* layout = p.layout ? &*p.layout : nullptr;
        // The reference: every tick rendered in order by playing the script, one image pushed for
        // each tick.
        script::ScriptStart played = script::scriptStart(layout, kWidth, kHeight);
        std::vector<snapshot::Image> frames;
        snapshot::renderTicks(
            played.controls.values, kWidth, kHeight,
            snapshot::scriptTicks(p.script, played.equipment ? &*played.equipment : nullptr),
            [&](int, const snapshot::Image& image) { frames.push_back(image); },
            played.equipment ? &*played.equipment : nullptr);

        // A second scriptStart gives the timeline a start of its own, apart from the one the
        // played run used.
        const script::ScriptStart start = script::scriptStart(layout, kWidth, kHeight);
        script::Timeline timeline(p.script, start.controls, start.equipment);
        // The timeline has as many ticks as playing drew frames; ticks count from 1, so tick t is
        // compared with frames[t - 1].
        ASSERT_EQ(std::size_t(timeline.length()), frames.size());
        const int last = timeline.length();
        // Backward and forward, across kept states and within them.
        const std::vector<int> ticks = {last, 1, 95, 41, 41, last / 2, 2};
        snapshot::renderTimeline(timeline, ticks, kWidth, kHeight,
                                 [&](int frame, const snapshot::Image& image) {
                                     // The callback's frame is the index into the ticks list,
                                     // which names the tick that was drawn.
                                     const int tick = ticks[std::size_t(frame)];
                                     SCOPED_TRACE(tick);
                                     EXPECT_EQ(compareImages(image, frames[std::size_t(tick - 1)])
                                                   .changed,
                                               0);
                                 });
    }
}

using ExportPart = SnapshotTool;

// The whole script as one sequence is the reference for the part exported at a lower rate.
TEST_F(ExportPart, TakesTheFramesOfItsTimeAtItsRate) {
    const std::string script = std::string(KELVANE_EXAMPLES_DIR) + "/pick-and-place.yaml";
    const std::vector<std::string> size = {"--size", "48x32", "--script", script};
    auto withSize = [&](std::vector<std::string> args) {
        args.insert(args.end(), size.begin(), size.end());
        return args;
    };
    ToolRun r = run(withSize({"--sequence", "all"}));
    ASSERT_EQ(r.status, 0) << r.err;
    // From 1 s to 2.5 s is ticks 20 to 50; at 10 fps a frame falls every 2 ticks: 22, 24, … 50,
    // which makes 15 frames.
    r = run(withSize({"--sequence", "part", "--from", "1", "--to", "2.5", "--fps", "10"}));
    ASSERT_EQ(r.status, 0) << r.err;
    // 1.5 s at 10 frames a second: ticks 22, 24, ... 50 of the whole.
    std::set<std::string> part;
    int all = 0;
    for (const std::string& f : files()) {
        if (f.starts_with("part/")) part.insert(f);
        all += f.starts_with("all/");
    }
    ASSERT_EQ(part.size(), 15u);
    // 162 frames, one for each tick of the example's 8.1 s at 20 ticks a second.
    ASSERT_EQ(all, 162); // the example's 8.1 s
    for (int frame : {0, 7, 14}) {
        // Frame f of the part is tick 20 + 2(f + 1), so frame 14 is tick 50, stored as picture 49
        // of the whole because its numbering starts at 0 for tick 1.
        const int tick = 20 + 2 * (frame + 1);
        EXPECT_EQ(slurp(dir / "part" / snapshot::sequenceFrameName(frame, 15)),
                  slurp(dir / "all" / snapshot::sequenceFrameName(tick - 1, all)))
            << "frame " << frame;
    }

    // Times outside the script, or a range of less than one tick, are refused; 1.01 s and 1.02 s
    // both fall on tick 20.
    const struct {
        std::vector<std::string> args;
        std::string says;
    } bad[] = {
        {{"--from", "30"}, "--from 30 is not before the end of the script at 8.1 s"},
        {{"--to", "9"}, "--to 9 is beyond the end of the script at 8.1 s"},
        {{"--from", "1.01", "--to", "1.02"}, "both are at the tick of 1 s"},
    };
    for (const auto& b : bad) {
        std::vector<std::string> args = withSize({"--sequence", "bad"});
        args.insert(args.end(), b.args.begin(), b.args.end());
        r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(b.says), std::string::npos) << r.err;
        // A refused export makes no output directory.
        EXPECT_FALSE(fs::exists(dir / "bad"));
    }
}
