// Process times and the cycle report: a pick waits for a station's processing, and the report's
// spans agree tick for tick with what the player plays on the equipment.
#include "check/Cycle.h"
#include "check/TimelineSvg.h"
#include "layout/Equipment.h"
#include "script/LayoutParser.h"
#include "script/ScriptFile.h"
#include "script/ScriptPlayer.h"
#include "script/Transfer.h"
#include "support/ScriptText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::check;
using kelvane::test::scriptOf;

namespace {

const std::string kExamples = KELVANE_EXAMPLES_DIR;

layout::Layout layoutOf(const std::string& text) {
    auto parsed = script::parseLayout(text, "l.yaml");
    if (!parsed) ADD_FAILURE() << parsed.error();
    return parsed.value();
}

script::Script prepared(const std::string& text, const layout::Layout& l) {
    script::Script s = scriptOf(text);
    if (auto problem = script::prepareScript(s, &l, "s.yaml")) ADD_FAILURE() << *problem;
    return s;
}

// A single-arm robot between a load lock and two chambers that process for 10 and 4 seconds.
const char* kCell = R"(robots:
  - {name: TM, model: single-scara, at: [0, 0]}
stations:
  - {name: LL1, kind: load-lock, at: [0, 0.29], facing: TM, wafers: [1]}
  - {name: PM1, kind: chamber, at: [0.29, 0], facing: TM, process: 10}
  - {name: PM2, kind: chamber, at: [-0.29, 0], facing: TM, process: 4}
)";

const char* kThroughBoth = R"(steps:
  - pick: {robot: TM, station: LL1}
  - place: {robot: TM, station: PM1}
  - pick: {robot: TM, station: PM1}
  - place: {robot: TM, station: PM2}
  - pick: {robot: TM, station: PM2}
  - place: {robot: TM, station: LL1}
)";

bool within(const std::vector<Span>& spans, int tick) {
    return std::any_of(spans.begin(), spans.end(),
                       [&](const Span& s) { return s.from <= tick && tick < s.to; });
}

// Plays the script on the layout's equipment and checks every tick against the report: a
// robot's axes change only in a tick it is busy, never while it waits; a station holds a
// wafer exactly in the ticks it is occupied.
void agreesWithPlayer(const script::Script& s, const layout::Layout& l, const CycleReport& r) {
    layout::Equipment equipment(l);
    ControlSet panel;
    equipment.select(0, panel);
    script::ScriptPlayer player(s);
    player.start(panel, &equipment);
    std::vector<layout::Axes> before;
    for (std::size_t i = 0; i < l.robots.size(); ++i)
        before.push_back(equipment.axes(int(i), panel));
    for (int tick = 0; tick < r.ticks; ++tick) {
        for (std::size_t st = 0; st < l.stations.size(); ++st) {
            const auto& w = equipment.wafers(int(st));
            const bool held = std::find(w.begin(), w.end(), true) != w.end();
            ASSERT_EQ(held, within(r.stations[st].occupied, tick))
                << l.stations[st].name << " at tick " << tick;
        }
        ASSERT_TRUE(player.tick(panel, &equipment));
        for (std::size_t i = 0; i < l.robots.size(); ++i) {
            const layout::Axes now = equipment.axes(int(i), panel);
            if (now != before[i]) {
                ASSERT_TRUE(within(r.robots[i].busy, tick)) << "moves at tick " << tick;
                ASSERT_FALSE(within(r.robots[i].waiting, tick)) << "moves at tick " << tick;
            }
            before[i] = now;
        }
    }
}

} // namespace

TEST(Cycle, APickWaitsForTheStationsProcessingAndTheWaitIsMarked) {
    const layout::Layout l = layoutOf(kCell);
    const script::Script s = prepared(kThroughBoth, l);
    std::vector<std::string> waits;
    for (const script::Step& step : s.steps)
        if (step.handling && step.handling->kind == script::Handling::Kind::ProcessWait) {
            EXPECT_EQ(step.kind, script::Step::Kind::Wait);
            waits.push_back(step.handling->station);
        }
    EXPECT_EQ(waits, (std::vector<std::string>{"PM1", "PM2"}));

    const CycleReport r = cycleReport(s, l);
    // Each wafer processes for exactly its station's time, from being put down; the robot
    // waits that long less the time its arm takes to come out and go back in.
    EXPECT_EQ(totalTicks(r.stations[1].processing), 200);
    EXPECT_EQ(totalTicks(r.stations[2].processing), 80);
    ASSERT_EQ(r.robots[0].waiting.size(), 2u);
    EXPECT_EQ(r.stations[1].processing[0].to, r.robots[0].waiting[0].to);
    EXPECT_LT(totalTicks(r.robots[0].waiting), 280);
    EXPECT_GT(totalTicks(r.robots[0].waiting), 200);
    // The wafer comes back to its load lock: three moves of one wafer.
    EXPECT_EQ(r.wafersMoved, 1);
    ASSERT_EQ(r.robots[0].moves.size(), 3u);
    EXPECT_EQ(r.robots[0].moves[1].wafer, "LL1.1");
    EXPECT_EQ(r.robots[0].moves[1].from, "PM1");
    EXPECT_EQ(r.robots[0].moves[1].to, "PM2");
    EXPECT_EQ(r.ticks, s.ticks());
    EXPECT_DOUBLE_EQ(r.wafersPerHour(), 3600.0 / r.seconds());
    agreesWithPlayer(s, l, r);
}

// A wafer set into a chamber by the script itself is not processing there: nothing waits.
TEST(Cycle, AWaferSetByTheScriptIsNotProcessing) {
    const layout::Layout l = layoutOf(kCell);
    const script::Script s = prepared(R"(steps:
  - set: {PM1.wafer1: true}
  - pick: {robot: TM, station: PM1}
)",
                                      l);
    const CycleReport r = cycleReport(s, l);
    EXPECT_TRUE(r.robots[0].waiting.empty());
    EXPECT_TRUE(r.stations[1].processing.empty());
    EXPECT_EQ(r.wafersMoved, 0) << "a wafer picked but never put down has not moved";
    agreesWithPlayer(s, l, r);
}

// The examples, their dual-arm swaps and their loops agree with the player tick for tick.
TEST(Cycle, ExamplesAgreeWithThePlayerTickForTick) {
    for (const char* name : {"cluster-transfer.yaml", "front-end-transfer.yaml",
                             "cell-single-arm-run.yaml", "cell-dual-arm-run.yaml"}) {
        SCOPED_TRACE(name);
        auto text = script::readScriptFile(kExamples + "/" + name);
        ASSERT_TRUE(text) << text.error();
        script::Script s = std::move(text).value();
        auto l = script::loadLayout(kExamples + "/" + s.layout);
        ASSERT_TRUE(l) << l.error();
        ASSERT_EQ(script::prepareScript(s, &l.value(), name), std::nullopt);
        const CycleReport r = cycleReport(s, *l);
        EXPECT_GT(r.wafersMoved, 0);
        agreesWithPlayer(s, *l, r);
    }
}

// A dual-arm swap waits for the processed wafer, takes it and leaves the next at once: the
// chamber is empty only while the arms trade places.
TEST(Cycle, ASwapKeepsTheChamberBusy) {
    const layout::Layout l = layoutOf(R"(robots:
  - {name: TM, model: dual-scara, at: [0, 0]}
stations:
  - {name: LL1, kind: load-port, at: [0, 0.29], facing: TM, height: 0.32, slots: 2,
     wafers: [1, 2]}
  - {name: PM1, kind: chamber, at: [0.29, 0], facing: TM, height: 0.32, process: 10}
)");
    const script::Script s = prepared(R"(steps:
  - pick: {robot: TM, arm: 1, station: LL1, slot: 1}
  - place: {robot: TM, arm: 1, station: PM1}
  - pick: {robot: TM, arm: 1, station: LL1, slot: 2}
  - swap: {robot: TM, station: PM1}
  - place: {robot: TM, arm: 2, station: LL1, slot: 1}
)",
                                      l);
    const CycleReport r = cycleReport(s, l);
    const StationCycle& pm = r.stations[1];
    ASSERT_EQ(pm.processing.size(), 2u);
    ASSERT_EQ(pm.occupied.size(), 2u);
    const int gap = pm.occupied[1].from - pm.occupied[0].to;
    EXPECT_GT(gap, 0);
    EXPECT_LT(gap, 100) << "only the arms' trade, a few seconds";
    EXPECT_EQ(r.wafersMoved, 2);
    EXPECT_EQ(r.robots[0].moves.back().wafer, "LL1.1");
    EXPECT_EQ(r.robots[0].moves.back().arm, 2);
    agreesWithPlayer(s, l, r);
}

// A pass that stops where a wafer cannot pass is reported up to there, saying why.
TEST(Cycle, APassThatStopsIsReportedUpToThere) {
    const layout::Layout l = layoutOf(kCell);
    const script::Script s = prepared(R"(steps:
  - pick: {robot: TM, station: LL1}
  - pick: {robot: TM, station: PM1}
)",
                                      l);
    const CycleReport r = cycleReport(s, l);
    EXPECT_NE(r.failure.find("holds a wafer"), std::string::npos) << r.failure;
    EXPECT_EQ(r.ticks, s.ticks() - s.steps.back().ticks);
    const auto lines = cycleLines(r);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "cycle: the pass stops early: " + r.failure);
    EXPECT_NE(cycleJson(r).find("\"stopped\":\"s.yaml:3:11: at "), std::string::npos);
}

// The text and JSON forms the README documents.
TEST(Cycle, TextAndJsonForms) {
    const layout::Layout l = layoutOf(kCell);
    const script::Script s = prepared(R"(steps:
  - pick: {robot: TM, station: LL1}
  - place: {robot: TM, station: PM1}
  - wait: 1
loop: 2
)",
                                      l);
    const CycleReport r = cycleReport(s, l);
    const auto lines = cycleLines(r);
    const int busy = totalTicks(r.robots[0].busy);
    char robot[200];
    std::snprintf(robot, sizeof robot,
                  "robot TM: busy %.2f s (%.1f%%), idle %.2f s, waiting for processing 0.00 s, "
                  "1 wafer move",
                  busy / 20.0, 100.0 * busy / r.ticks, (r.ticks - busy) / 20.0);
    char summary[200];
    std::snprintf(summary, sizeof summary,
                  "cycle: %.2f s a pass (it plays 2 passes), 1 wafer moved, %.1f wafers an hour",
                  r.seconds(), r.wafersPerHour());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], summary);
    EXPECT_EQ(lines[1], robot);
    EXPECT_EQ(lines[2].substr(0, 41), "station LL1: processing 0.00 s (0.0%), oc");
    EXPECT_NE(lines[3].find("(process 10.00 s)"), std::string::npos) << lines[3];

    const std::string json = cycleJson(r);
    for (const char* member :
         {"{\"seconds\":", "\"passes\":2", "\"wafersMoved\":1", "\"stopped\":null",
          "\"robots\":[{\"name\":\"TM\"", "\"waitSpans\":[]",
          "\"moves\":[{\"wafer\":\"LL1.1\",\"from\":\"LL1\",\"to\":\"PM1\",\"arm\":1",
          "\"stations\":[{\"name\":\"LL1\",\"process\":0.00",
          "{\"name\":\"PM1\",\"process\":10.00,\"processing\":"})
        EXPECT_NE(json.find(member), std::string::npos) << member << " in " << json;
    EXPECT_EQ(std::count(json.begin(), json.end(), '{'), std::count(json.begin(), json.end(), '}'));
    EXPECT_EQ(std::count(json.begin(), json.end(), '['), std::count(json.begin(), json.end(), ']'));
}

// The timeline has a lane per robot and station, a bar per span with its times, and its
// axis covers the pass.
TEST(Cycle, TimelineDrawsEverySpan) {
    const layout::Layout l = layoutOf(kCell);
    const script::Script s = prepared(kThroughBoth, l);
    const CycleReport r = cycleReport(s, l);
    const std::string svg = timelineSvg(r);
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (auto at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1))
            ++n;
        return n;
    };
    for (const char* lane : {">robot TM<", ">station LL1<", ">station PM1<", ">station PM2<"})
        EXPECT_EQ(count(lane), 1u) << lane;
    const RobotCycle& tm = r.robots[0];
    EXPECT_EQ(count("<title>TM moving:"), tm.busy.size());
    EXPECT_EQ(count("<title>TM waiting for processing:"), tm.waiting.size());
    EXPECT_EQ(count("<title>wafer LL1.1 on arm 1"), tm.moves.size());
    EXPECT_EQ(count("<title>PM1 processing: "), 1u);
    char end[32];
    std::snprintf(end, sizeof end, "to %.2f s</title>",
                  spanSeconds(r.stations[0].occupied.back().to));
    EXPECT_NE(svg.find(end), std::string::npos);
    EXPECT_NE(svg.find(">0 s</text>"), std::string::npos);
}

// With processing far longer than a move, a chamber served by a dual-arm robot stands empty
// only while the arms trade places; a single-arm robot leaves it empty while it carries the
// processed wafer out and fetches the next, and needs about twice the speed to come close.
TEST(Cycle, ADualArmRobotKeepsItsChambersBusier) {
    const auto chamberPeriod = [](const std::string& name, double faster) {
        auto s = script::readScriptFile(kExamples + "/" + name);
        auto l = script::loadLayout(kExamples + "/" + s->layout);
        for (std::size_t axis = 0; axis < 5; ++axis) {
            l->robots[0].speed[axis] *= faster;
            l->robots[0].accel[axis] *= faster * faster;
        }
        EXPECT_EQ(script::prepareScript(*s, &l.value(), name), std::nullopt);
        const CycleReport r = cycleReport(*s, *l);
        const std::vector<Span>& pm1 = r.stations[2].processing;
        EXPECT_EQ(pm1.size(), 3u);
        // From one wafer's start to the next's, in the steady part of the pass.
        return spanSeconds(pm1[2].from - pm1[1].from);
    };
    const double dual = chamberPeriod("cell-dual-arm-run.yaml", 1);
    const double single = chamberPeriod("cell-single-arm-run.yaml", 1);
    EXPECT_GT(single - 60, 2 * (dual - 60)) << "the chamber stands empty over twice as long";
    const double twice = chamberPeriod("cell-single-arm-run.yaml", 2);
    EXPECT_LT(twice, dual * 1.03);
    EXPECT_GT(twice, dual);
}
