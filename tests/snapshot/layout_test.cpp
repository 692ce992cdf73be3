// The example layouts drawn by the tool, against reference pictures; its layout options and
// their errors; a layout's script exported frame by frame.
// After an intended change of the picture, regenerate the references with
//   KELVANE_UPDATE_REFERENCES=1 ctest -R snapshot_tests
#include "snapshot/Image.h"
#include "snapshot/SnapshotSupport.h"
#include "snapshot/ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace kelvane;
using namespace kelvane::snapshot;
using namespace kelvane::test;
using LayoutTool = SnapshotTool;

namespace {

// Every example path below is appended to this folder, which the build names in
// KELVANE_EXAMPLES_DIR, with a slash.
const std::string kExamples = KELVANE_EXAMPLES_DIR;

// Update mode is on only for a set, non-empty value other than "0": "1" or "yes" turn it on, while
// "" and "0" leave it off.
bool updating() {
    const char* v = std::getenv("KELVANE_UPDATE_REFERENCES");
    return v && *v && std::string(v) != "0";
}

} // namespace

TEST_F(LayoutTool, ExamplesMatchTheirReferencePictures) {
    // Each case gives the base name shared by the output picture and its reference, and the tool's
    // arguments before the size and output options.
    const struct {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"layout_cluster",
         {"--layout", kExamples + "/cluster.yaml", "TM.R1=1.0", "TM.wafer1=true", "TM.T=0",
          "Chk_DrawText=0"}},
        {"layout_front_end",
         {"--layout", kExamples + "/front-end.yaml", "EFEM.X=0.4", "EFEM.T=180", "EFEM.R1=1",
          "Chk_DrawText=0"}},
    };
    for (const auto& c : cases) {
        const std::string out = (dir / (std::string(c.name) + ".png")).string();
        std::vector<std::string> args = c.args;
        // The size is fixed here, so every rendered picture has the dimensions of the reference it
        // is compared with.
        args.insert(args.end(), {"--size", "340x152", "-o", out});
        const ToolRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string reference = std::string(KELVANE_REFERENCE_DIR) + "/" + c.name + ".png";
        // In update mode the reference is rewritten from this run's output and the comparison is
        // skipped, so an outdated reference cannot fail the run.
        if (updating()) {
            writePng(reference, readPng(out));
            continue;
        }
        const PixelDiff diff = compareImages(readPng(out), readPng(reference));
        EXPECT_TRUE(diff.matches()) << c.name << ": " << diff.describe();
    }
}

TEST_F(LayoutTool, LayoutMistakesAreReportedOnce) {
    const std::string bad = (dir / "bad.yaml").string();
    // The model value starts at column 23 of the file's second line, because "  - {name: TM,
    // model: " is 22 characters; the first expected message points there.
    std::ofstream(bad) << "robots:\n  - {name: TM, model: dual-scra, at: [0, 0]}\n";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--layout", bad}, bad + ":2:23: unknown model 'dual-scra'"},
        {{"--layout", kExamples + "/cluster.yaml", "TN.R1=1"},
         "no robot or station 'TN' in the layout; did you mean 'TM'?"},
        {{"--layout", kExamples + "/cluster.yaml", "TM.R1=2"},
         "value 2 out of range for TM.R1: expected -1.00 to 1.00"},
        {{"TM.R1=1"}, "a setting ROBOT.AXIS=VALUE needs a layout: give --layout FILE"},
        {{"--layout", (dir / "missing.yaml").string()}, "cannot open the layout"},
    };
    // Each mistake must end with status 2 and leave no x.png. The "-o" option is appended so that
    // the missing file is checked against a real output path.
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", (dir / "x.png").string()});
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, 2) << c.message;
        // The test uses find rather than equality, so the message may carry a prefix or further
        // text.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "x.png"));
    }
}

// Frames are numbered with three digits. frame-010 is compared with frame-000 to show that the
// picture changed as the robot moved.
TEST_F(LayoutTool, AScriptBringsItsLayoutAndMovesItsRobots) {
    // The script names its layout beside it; each tick that moves a robot draws a new frame.
    const ToolRun r = run({"--script", kExamples + "/front-end-transfer.yaml", "--sequence",
                           (dir / "frames").string(), "--size", "170x76"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Image first = readPng((dir / "frames" / "frame-000.png").string());
    const Image moved = readPng((dir / "frames" / "frame-010.png").string());
    EXPECT_FALSE(compareImages(first, moved).matches()) << "the robot travels to LP1";
}

// A transfer program plays to its end; one whose wafer cannot pass stops there with the place
// and the time, exit status 3, and writes nothing.
TEST_F(LayoutTool, TransferProgramsPlayToTheEndOrStopWhereAWaferCannotPass) {
    const ToolRun ok = run({"--script", kExamples + "/cluster-transfer.yaml", "--video",
                            (dir / "ok.gif").string(), "--size", "68x30"});
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(fs::exists(dir / "ok.gif"));

    const std::string bad = (dir / "bad.yaml").string();
    std::ofstream(bad) << "layout: " << kExamples << "/cluster.yaml\nsteps:\n"
                       << "  - pick: {robot: TM, arm: 1, station: LL1}\n"
                       << "  - place: {robot: TM, arm: 1, station: PM2}\n";
    const ToolRun r = run({"--script", bad, "--video", (dir / "bad.gif").string()});
    EXPECT_EQ(r.status, 3);
    // The whole text is compared, so the error must be exactly this one line, newline included,
    // giving 3.20 s as the time at which PM2's slot is found full.
    EXPECT_EQ(r.err, "kelvane-snapshot: " + bad +
                         ":4:12: at 3.20 s: PM2 slot 1 already holds a wafer\n");
    // Stopping at the failed place leaves no bad.gif at all.
    EXPECT_FALSE(fs::exists(dir / "bad.gif"));
}
