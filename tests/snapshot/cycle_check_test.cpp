// --check reports a script's cycle time and writes it in the JSON report; --timeline writes the
// pass as SVG through the tool's safe output, never over the script or its layout.
#include "snapshot/ToolRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace kelvane::test;
using CycleCheck = SnapshotTool;

namespace {

const std::string kExamples = KELVANE_EXAMPLES_DIR;

} // namespace

TEST_F(CycleCheck, ReportsTheCycleAndWritesTheTimeline) {
    const fs::path svg = dir / "lanes.svg", json = dir / "report.json";
    const ToolRun r = run({"--check", kExamples + "/cell-dual-arm-run.yaml", "--timeline",
                           svg.string(), "--json", json.string()});
    // The comparison's examples pass their own check: their slits admit the lower arm.
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.err, "");
    // After the clearances, before the summary.
    const auto cycle = r.out.find("\ncycle: ");
    ASSERT_NE(cycle, std::string::npos) << r.out;
    EXPECT_LT(r.out.rfind("\nclearance "), cycle);
    EXPECT_GT(r.out.find("\ncheck: "), cycle);
    EXPECT_NE(r.out.find(" wafers an hour\nrobot TM: busy "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nstation PM2: processing 180.00 s"), std::string::npos) << r.out;
    const std::string report = slurp(json);
    EXPECT_NE(report.find("\n  \"cycle\": {\"seconds\":"), std::string::npos) << report;
    EXPECT_LT(report.find("\"cycle\""), report.find("\"summary\""));
    const std::string picture = slurp(svg);
    EXPECT_EQ(picture.rfind("<svg ", 0), 0u);
    EXPECT_NE(picture.find(">robot TM</text>"), std::string::npos);
    // Only the two outputs are left behind: no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(CycleCheck, MistakesAndMisuseWriteNoTimeline) {
    const std::string noLayout = (dir / "plain.yaml").string();
    std::ofstream(noLayout) << "steps:\n  - wait: 1\n";
    const std::string script = (dir / "run.yaml").string();
    std::ofstream(script) << "layout: " << kExamples << "/cell-single-arm.yaml\nsteps:\n"
                          << "  - pick: {robot: TM, station: IN, slot: 1}\n";
    const std::string before = slurp(script);
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"-o", "x.png", "--timeline", "t.svg"}, "--timeline belongs to --check SCRIPT; give one"},
        {{"--check", noLayout, "--timeline", "t.svg"}, "--check needs a layout"},
        {{"--check", "missing.yaml", "--timeline", "t.svg"}, "missing.yaml"},
        {{"--check", script, "--timeline", script}, "it is the script being played"},
        {{"--check", script, "--timeline", kExamples + "/cell-single-arm.yaml"},
         "it is the layout being checked"},
        {{"--check", script, "--timeline", ""}, "the timeline file name is empty"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.error;
    }
    EXPECT_EQ(slurp(script), before);
    EXPECT_FALSE(fs::exists(dir / "t.svg"));
}

// A program that stops where a wafer cannot pass is refused before anything is timed or drawn.
TEST_F(CycleCheck, AProgramThatStopsWritesNoTimeline) {
    const std::string script = (dir / "run.yaml").string();
    std::ofstream(script) << "layout: " << kExamples << "/cell-single-arm.yaml\nsteps:\n"
                          << "  - pick: {robot: TM, station: IN, slot: 1}\n"
                          << "  - place: {robot: TM, station: PM1}\n"
                          << "  - place: {robot: TM, station: PM2}\n";
    const ToolRun r = run({"--check", script, "--timeline", (dir / "t.svg").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(":5:12: at "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("holds no wafer to place"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "t.svg"));
}
