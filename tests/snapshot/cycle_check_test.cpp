// --check prints a script's cycle report; --timeline writes its timeline as SVG through the
// tool's safe output, never over the script or its layout.
#include "snapshot/ToolRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace kelvane::test;
using CycleCheck = SnapshotTool;

namespace {

const std::string kExamples = KELVANE_EXAMPLES_DIR;

} // namespace

TEST_F(CycleCheck, PrintsTheReportAndWritesTheTimeline) {
    const fs::path svg = dir / "lanes.svg";
    const ToolRun r = run({"--check", kExamples + "/cell-dual-arm-run.yaml", "--timeline",
                           svg.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("cycle: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" wafers an hour\nrobot TM: busy "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nstation PM4: processing 120.00 s"), std::string::npos) << r.out;
    const std::string picture = slurp(svg);
    EXPECT_EQ(picture.rfind("<svg ", 0), 0u);
    EXPECT_NE(picture.find(">robot TM</text>"), std::string::npos);
    // Only the timeline is left behind: no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(CycleCheck, MistakesAndMisuseExitWithTwoAndWriteNothing) {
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
        {{"--timeline", "t.svg"}, "--timeline draws the timeline of --check SCRIPT; give one"},
        {{"--check", script, "-o", "x.png"}, "--check plays its script without drawing"},
        {{"--check", noLayout}, "--check needs a layout"},
        {{"--check", "missing.yaml"}, "missing.yaml"},
        {{"--check", script, "--timeline", script}, "it is the script being played"},
        {{"--check", script, "--timeline", kExamples + "/cell-single-arm.yaml"},
         "it is the layout"},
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

// A wafer that cannot pass ends the report there, and the tool exits with 3.
TEST_F(CycleCheck, AWaferThatCannotPassEndsTheReportThere) {
    const std::string script = (dir / "run.yaml").string();
    std::ofstream(script) << "layout: " << kExamples << "/cell-single-arm.yaml\nsteps:\n"
                          << "  - pick: {robot: TM, station: IN, slot: 1}\n"
                          << "  - place: {robot: TM, station: PM1}\n"
                          << "  - place: {robot: TM, station: PM2}\n";
    const ToolRun r = run({"--check", script});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(":5:12: at "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("holds no wafer to place"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("1 wafer moved"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ncycle: the pass stops early: "), std::string::npos) << r.out;
}
