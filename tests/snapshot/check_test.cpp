// kelvane-snapshot --check: a script played on its layout without drawing, reported as text
// and JSON, with its exit status: 0 when nothing touches, 3 when something does, 2 on a bad
// file or option.
#include "snapshot/ToolRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace kelvane::test;
using CheckTool = SnapshotTool;

namespace {

// Path of the examples directory, fixed when the tests are built; the example scripts and layouts
// named below are read from there.
const std::string kExamples = KELVANE_EXAMPLES_DIR;

// A single-arm robot on a track drives its outstretched hand toward a chamber, 0.001 a tick:
// at height 0.33 the chamber's sill stands in its way at 3.55 s; at 0.27, lifted by
// 0.015, the hand passes through both slits of a load lock 0.0097 under their lintels.
struct Drive {
    // Each field is spliced as text into the layout that drive() writes: kind as the station's
    // kind, height as the station's height, lift as the robot's Z axis.
    const char* kind;
    const char* height;
    const char* lift;
};

} // namespace

// Adds helpers that write input files into the scratch directory of the fixture, so each test
// builds its own layout and script beside the tool's working directory.
class CheckRun : public CheckTool {
  protected:
    // The temporary ofstream is flushed and closed at the end of the statement, so the file is
    // complete before its full path is returned and handed to the tool.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    }
    // Writes layout.yaml from the Drive, then a script that names it as layout.yaml and moves R.X
    // to 0.33 over 16.5 s; returns the script's path.
    std::string drive(const Drive& d) {
        write("layout.yaml",
              std::string("robots:\n  - {name: R, model: single-scara, at: [0, 0], track: true, "
                          "axes: {T: 90, R1: 1, Z: ") +
                  d.lift + "}}\nstations:\n  - {name: S, kind: " + d.kind +
                  ", at: [0.5005, 0], heading: 270, height: " + d.height + "}\n");
        return write("drive.yaml",
                     "layout: layout.yaml\nsteps:\n  - move: {R.X: 0.33}\n    seconds: 16.5\n");
    }
};

// The front-end-transfer example runs clear of every station, so the check exits 0, prints no
// contact and reports an empty contacts list.
TEST_F(CheckRun, AProgramThatTouchesNothingPasses) {
    const std::string json = (dir / "report.json").string();
    const ToolRun r = run({"--check", kExamples + "/front-end-transfer.yaml", "--json", json});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // A line for each station, then the summary.
    for (const char* station : {"LP1", "LP2", "LP3", "AL", "LL1", "LL2"})
        EXPECT_NE(("\n" + r.out).find(std::string("\nclearance ") + station + ": "),
                  std::string::npos)
            << station << " in\n"
            << r.out;
    EXPECT_EQ(r.out.find("contact "), std::string::npos) << r.out;
    // The frame counts here and below are seconds × 20 + 1: 25.85 × 20 + 1 = 518, and 16.50 × 20 +
    // 1 = 331 in the next test.
    EXPECT_NE(r.out.find("check: nothing touches in 25.85 s (518 frames); smallest clearance "),
              std::string::npos)
        << r.out;
    // The JSON report holds the same result: an empty contacts array, one clearance entry for each
    // station and a touching flag.
    const std::string report = slurp(json);
    EXPECT_NE(report.find("\"contacts\": [],"), std::string::npos) << report;
    EXPECT_NE(report.find("{\"station\": \"LP1\", \"clearance\": "), std::string::npos) << report;
    EXPECT_NE(report.find("\"touching\": false}"), std::string::npos) << report;
}

TEST_F(CheckRun, EachContactIsReportedWithItsTimesAndParts) {
    const std::string json = (dir / "report.json").string();
    // Drive at height 0.33 with no lift, so the hand meets the chamber's sill; any contact turns
    // the exit status to 3.
    const ToolRun r = run({"--check", drive({"chamber", "0.33", "0"}), "--json", json});
    ASSERT_EQ(r.status, 3) << r.err;
    // The hand meets the sill and, passing through it as nothing stops it, more beyond.
    EXPECT_EQ(
        r.out.rfind("contact 3.55 s to 12.50 s: R hand 1 \u2014 S slit (overlap 0.0053)\n", 0), 0u)
        << r.out;
    // A negative clearance is an overlap; the smallest one, -0.0098 between arm and housing, is
    // also the figure in the summary line.
    EXPECT_NE(r.out.find("\nclearance S: -0.0098 (R arm 1 \u2014 S housing, 9.55 s)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\ncheck: 6 contacts in 16.50 s (331 frames); smallest clearance "
                         "-0.0098\n"),
              std::string::npos)
        << r.out;
    const std::string report = slurp(json);
    // The JSON gives the contact's overlap of 0.0053 as a clearance of -0.0053, with the same
    // start and end times as the text line.
    EXPECT_NE(report.find("{\"start\": 3.55, \"end\": 12.50, \"parts\": [\"R hand 1\", \"S "
                          "slit\"], \"clearance\": -0.0053}"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\"touching\": true}"), std::string::npos) << report;
}

// The hand passes 0.0097 under the lintels: a required clearance of 0.009 lets it pass with status
// 0, while 0.01 counts it as a contact from 3.95 s and gives status 3.
TEST_F(CheckRun, AClearanceBelowTheOneAskedForCounts) {
    const std::string script = drive({"load-lock", "0.27", "0.015"});
    const ToolRun free = run({"--check", script, "--clearance", "0.009"});
    EXPECT_EQ(free.status, 0) << free.out << free.err;
    EXPECT_NE(free.out.find("clearance S: 0.0097 (R hand 1 \u2014 S slit, "), std::string::npos)
        << free.out;
    // Gives the option as --clearance=VALUE where the first run used two arguments; both forms
    // must be accepted.
    const ToolRun tight = run({"--check", script, "--clearance=0.01"});
    EXPECT_EQ(tight.status, 3) << tight.err;
    EXPECT_EQ(tight.out.rfind("contact 3.95 s to ", 0), 0u) << tight.out;
    EXPECT_NE(tight.out.find(", clearance below 0.0100 touches)"), std::string::npos) << tight.out;
}

TEST_F(CheckRun, BadFilesAndOptionsAreRefused) {
    const std::string noLayout = write("plain.yaml", "steps:\n  - wait: 1\n");
    const std::string broken = write("broken.yaml", "steps: [\n");
    const std::string stuck =
        write("stuck.yaml", "layout: " + kExamples +
                                "/cluster.yaml\nsteps:\n  - pick: {robot: TM, arm: 1, station: "
                                "LL1}\n  - place: {robot: TM, arm: 1, station: PM2}\n");
    const std::string script = drive({"chamber", "0.33", "0"});
    // Each message is the start of standard error after "kelvane-snapshot: "; the empty one for
    // missing.yaml checks only that prefix.
    const struct {
        std::vector<std::string> args;
        std::string message; // the start of what the tool says
    } cases[] = {
        {{"--check", noLayout}, "--check needs a layout: the script names none"},
        {{"--check", broken}, broken + ":"},
        {{"--check", (dir / "missing.yaml").string()}, ""},
        {{"--check", stuck}, stuck + ":4:12: at 3.20 s: PM2 slot 1 already holds a wafer"},
        {{"--check", script, "--json", script}, "cannot write"},
        {{"--check", script, "--json", (dir / "layout.yaml").string()}, "cannot write"},
        {{"--check", script, "--clearance", "x"}, "malformed clearance 'x'"},
        {{"--check", script, "--clearance", "-1"}, "clearance '-1' out of range: expected 0 to 1"},
        {{"--check", script, "-o", (dir / "a.png").string()}, "give only one of"},
        {{"--json", (dir / "a.json").string(), "-o", (dir / "a.png").string()},
         "--json belongs to --check SCRIPT"},
        {{"--check", script, "--script", script}, "--check names the script to check"},
    };
    // Every case has at least two arguments, so c.args[1] is there to label the trace; each case
    // must exit 2, print nothing on standard output and start its one message with the expected
    // words.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_EQ(r.err.rfind("kelvane-snapshot: " + c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Nothing was written over an input.
    EXPECT_EQ(slurp(script).rfind("layout: layout.yaml", 0), 0u);
    EXPECT_EQ(slurp(dir / "layout.yaml").rfind("robots:", 0), 0u);
}
