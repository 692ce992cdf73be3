// The lanes drawn under the timeline: one per robot and per station of a cell, carrying exactly
// the cycle report's spans.
#include "check/Lanes.h"
#include "script/LayoutParser.h"
#include "script/ScriptFile.h"
#include "script/Transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::check;

namespace {

// Keeps the bare spans of one kind in lane order and drops the extra fields a LaneSpan carries, so
// the result compares directly with the report's plain Span lists such as robot.busy.
std::vector<Span> spansOf(const Lane& lane, SpanKind kind) {
    std::vector<Span> out;
    for (const LaneSpan& s : lane.spans)
        if (s.kind == kind) out.push_back(s.span);
    return out;
}

// Each parameter is an example script file name, read from KELVANE_EXAMPLES_DIR together with the
// layout that the script names.
class LanesOfExample : public ::testing::TestWithParam<const char*> {};

TEST_P(LanesOfExample, OneLanePerRobotAndStationWithTheReportsSpans) {
    const std::string examples = KELVANE_EXAMPLES_DIR;
    auto s = script::readScriptFile(examples + "/" + GetParam());
    ASSERT_TRUE(s) << s.error();
    auto l = script::loadLayout(examples + "/" + s->layout);
    ASSERT_TRUE(l) << l.error();
    // The test goes on only when prepareScript returns nullopt, and the report is built from that
    // prepared script.
    ASSERT_EQ(script::prepareScript(*s, &l.value(), GetParam()), std::nullopt);
    const CycleReport r = cycleReport(*s, *l);
    const Lanes lanes = lanesOf(r);

    EXPECT_EQ(lanes.ticks, r.ticks);
    // Lanes list the robots first and then the stations, so station i is lane robots.size() + i.
    // With one robot and four stations there are five lanes, and station 0 is lane 1.
    ASSERT_EQ(lanes.lanes.size(), r.robots.size() + r.stations.size());
    ASSERT_EQ(r.robots.size(), 1u);
    ASSERT_EQ(r.stations.size(), 4u);
    for (std::size_t i = 0; i < r.robots.size(); ++i) {
        const Lane& lane = lanes.lanes[i];
        const RobotCycle& robot = r.robots[i];
        EXPECT_EQ(lane.label, robot.name);
        EXPECT_EQ(lane.kind, LaneKind::Robot);
        EXPECT_EQ(spansOf(lane, SpanKind::Moving), robot.busy);
        EXPECT_EQ(spansOf(lane, SpanKind::Waiting), robot.waiting);
        std::vector<LaneSpan> carried;
        for (const LaneSpan& span : lane.spans)
            if (span.kind == SpanKind::Carrying) carried.push_back(span);
        // Carrying spans match the robot's moves one for one and in order, each keeping the move's
        // wafer, source, destination and arm. The non-empty check makes sure the loop below
        // compares something.
        ASSERT_EQ(carried.size(), robot.moves.size());
        ASSERT_FALSE(carried.empty());
        for (std::size_t m = 0; m < carried.size(); ++m) {
            const WaferMove& move = robot.moves[m];
            EXPECT_EQ(carried[m], (LaneSpan{SpanKind::Carrying, move.span, move.wafer, move.from,
                                            move.to, move.arm}));
        }
    }
    for (std::size_t i = 0; i < r.stations.size(); ++i) {
        const Lane& lane = lanes.lanes[r.robots.size() + i];
        EXPECT_EQ(lane.label, r.stations[i].name);
        EXPECT_EQ(lane.kind, LaneKind::Station);
        EXPECT_EQ(spansOf(lane, SpanKind::Occupied), r.stations[i].occupied);
        EXPECT_EQ(spansOf(lane, SpanKind::Processing), r.stations[i].processing);
        // The total count leaves no room for spans of any other kind on a station lane.
        EXPECT_EQ(lane.spans.size(), r.stations[i].occupied.size() + r.stations[i].processing.size());
    }
    for (const Lane& lane : lanes.lanes)
        for (const LaneSpan& span : lane.spans) {
            // Every span is non-empty and lies inside [0, lanes.ticks], and the label names the
            // lane that fails.
            EXPECT_LE(0, span.span.from);
            EXPECT_LT(span.span.from, span.span.to);
            EXPECT_LE(span.span.to, lanes.ticks) << lane.label;
        }
}

INSTANTIATE_TEST_SUITE_P(Cells, LanesOfExample,
                         ::testing::Values("cell-single-arm-run.yaml", "cell-dual-arm-run.yaml"));

} // namespace
