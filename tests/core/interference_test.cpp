#include "check/Interference.h"
#include "check/ScriptCheck.h"
#include "layout/Equipment.h"
#include "layout/Framing.h"
#include "script/LayoutParser.h"
#include "script/ScriptFile.h"
#include "script/Transfer.h"
#include "support/Scene.h"
#include "support/ScriptText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

using namespace kelvane;
using namespace kelvane::interference;

namespace {

// A layout and a script played on it, checked frame by frame.
struct Checked {
    layout::Layout layout;
    std::unique_ptr<Checker> checker;
    ScriptReport report;
};

Checked checked(const std::string& layoutText, const std::string& scriptText,
                double threshold = kTouching) {
    Checked out;
    auto parsed = script::parseLayout(layoutText, "layout.yaml");
    if (!parsed) {
        ADD_FAILURE() << parsed.error();
        return out;
    }
    out.layout = parsed.value();
    script::Script s = test::scriptOf(scriptText);
    if (auto problem = script::prepareScript(s, &out.layout, "script.yaml")) {
        ADD_FAILURE() << *problem;
        return out;
    }
    layout::Equipment equipment(out.layout);
    ControlSet panel;
    layout::startLayout(equipment, panel, 681, 304);
    out.checker = std::make_unique<Checker>(out.layout);
    out.report = checkScript(s, equipment, panel.values, *out.checker, threshold);
    return out;
}

std::string exampleText(const char* name) {
    auto text = script::readFile(std::string(KELVANE_EXAMPLES_DIR) + "/" + name, 1 << 20, "file",
                                 script::Pipes::Refused);
    EXPECT_TRUE(text) << (text ? "" : text.error());
    return text ? text->text : std::string();
}

// R, a single-arm SCARA on a track, drives along +x with its arm out (R1 = 1) and pointing
// the way it goes, 0.001 a frame: frame k stands at X = 0.001 k. Ahead of its axis lead its
// hand's tip and a wafer's front edge (0.34), its links (0.23, 0.03 either side of the line)
// and its column (0.08). With Z = 0 the links lie at 0.2601 to 0.2902 above the floor, the
// hand at 0.2903 to 0.2953 and its wafer at 0.2955 to 0.3005. The station or the other robot
// stands at x = 0.5005, between two steps.
//
// A housing of height h has its stand's plate at h - 0.05 to h - 0.04, walls 0.01 thick from
// 0.09 before and behind its centre (0.08 for a load lock), a slit h - 0.02 to h + 0.05 high
// and 0.12 wide, and a rest of radius 0.03 up to h.
struct Case {
    const char* name;
    const char* robots;   // R, and the other robot if any
    const char* stations; // YAML list items
    int drive;            // R's X at the end, in thousandths
    double threshold;
    int frame; // the first frame with a contact, -1 for none
    const char* a;
    const char* b;
};

#define ROBOT(extra)                                                                               \
    "  - {name: R, model: single-scara, at: [0, 0], track: true, axes: {T: 90, R1: 1" extra "}}\n"
#define OTHER(model, axes)                                                                         \
    "  - {name: B, model: " model ", at: [1.0005, 0], axes: {T: 270" axes "}}\n"
#define STATION(kind, height, y)                                                                   \
    "  - {name: S, kind: " kind ", at: [0.5005, " y "], heading: 270, height: " height "}\n"

const Case kCases[] = {
    // Through the slit, its hand below the rest's top and along its line: the rest passes
    // between the prongs, past the seat, until the cut-out's centre (0.07 ahead of the
    // wrist) passes its centre (X + 0.27 > 0.5005); then the cut-out's arc meets it.
    {"hand through a slit, past the rest", ROBOT(""), STATION("chamber", "0.30", "0"), 330,
     kTouching, 231, "R hand 1", "S rest"},
    // A wafer at the rest's height runs into it: its edge reaches 0.5005 - 0.03.
    {"wafer into the rest", ROBOT(", wafer1: true"), STATION("chamber", "0.30", "0"), 330,
     kTouching, 131, "R wafer 1", "S rest"},
    // Below the slit, the tip meets the sill's face at 0.5005 - 0.09; above it, the lintel.
    {"hand into the sill", ROBOT(""), STATION("chamber", "0.33", "0"), 330, kTouching, 71,
     "R hand 1", "S slit"},
    {"wafer into the sill", ROBOT(", wafer1: true"), STATION("chamber", "0.33", "0"), 330,
     kTouching, 71, "R wafer 1", "S slit"},
    {"hand into the lintel", ROBOT(""), STATION("chamber", "0.22", "0"), 330, kTouching, 71,
     "R hand 1", "S slit"},
    // A layout's own slit: deeper, the hand passes where the plain one's sill stops it;
    // narrower than the hand, its jambs stop it.
    {"hand under a deeper slit's sill", ROBOT(""),
     "  - {name: S, kind: chamber, at: [0.5005, 0], heading: 270, height: 0.33, "
     "slit: {below: 0.05}}\n",
     150, kTouching, -1, "", ""},
    {"hand into a narrow slit's jamb", ROBOT(""),
     "  - {name: S, kind: chamber, at: [0.5005, 0], heading: 270, height: 0.30, "
     "slit: {width: 0.05}}\n",
     150, kTouching, 71, "R hand 1", "S housing"},
    // Links and hand through the slit, over the rest, to the back wall (0.5005 + 0.08).
    {"lifted over the rest to the back wall", ROBOT(", Z: 0.04"), STATION("chamber", "0.32", "0"),
     330, kTouching, 241, "R hand 1", "S housing"},
    {"low rest, to the back wall", ROBOT(""), STATION("chamber", "0.27", "0"), 330, kTouching, 241,
     "R hand 1", "S housing"},
    // Through a load lock's two slits, the links below its rest's top meet it (X + 0.13 >
    // 0.5005 - 0.03) as the column meets its front wall (X + 0.08 > 0.5005 - 0.08).
    {"links into a rest", ROBOT(""), STATION("load-lock", "0.27", "0"), 400, kTouching, 341,
     "R arm 1", "S rest"},
    // A load lock has a slit behind too: lifted so the links clear its rest, through both.
    {"through a load lock", ROBOT(", Z: 0.015"), STATION("load-lock", "0.27", "0"), 330, kTouching,
     -1, "", ""},
    {"through a load lock with a wafer", ROBOT(", Z: 0.015, wafer1: true"),
     STATION("load-lock", "0.27", "0"), 330, kTouching, -1, "", ""},
    // Its lintel lies 0.0097 over the hand: touching only when asked for 0.01.
    {"under a lintel, within 0.009", ROBOT(", Z: 0.015"), STATION("load-lock", "0.27", "0"), 330,
     0.009, -1, "", ""},
    {"under a lintel, within 0.01", ROBOT(", Z: 0.015"), STATION("load-lock", "0.27", "0"), 330,
     0.01, 79, "R hand 1", "S slit"},
    // A rack is open front and back: a wafer passes over its ledges, between its posts.
    {"through a buffer", ROBOT(", wafer1: true"), STATION("buffer", "0.28", "0"), 330, kTouching,
     -1, "", ""},
    // With its slot at the wafer's height the ledges (0.04 to 0.06 either side) meet the
    // wafer's edge when its centre is 0.03 before their front edge (0.5005 - 0.05).
    {"wafer into a buffer's ledges", ROBOT(", wafer1: true"), STATION("buffer", "0.298", "0"), 330,
     kTouching, 131, "R wafer 1", "S ledges"},
    // The station 0.07 aside: its jamb (0.02 to 0.01 from the line) enters between the
    // prongs and meets the cut-out's arc where it is 0.02 aside, 0.07 - sqrt(0.03^2 - 0.02^2)
    // ahead of the wrist (X + 0.2476 > 0.4105).
    {"jamb between the prongs", ROBOT(""), STATION("chamber", "0.30", "0.07"), 330, kTouching, 163,
     "R hand 1", "S housing"},
    // A carrier's back wall, 0.07 behind its centre.
    {"into a carrier's back", ROBOT(""), STATION("load-port", "0.28", "0"), 330, kTouching, 231,
     "R hand 1", "S carrier"},
    // An aligner's chuck (radius 0.02) 0.055 aside, at the hand's height: a prong (0.03 to
    // 0.04 aside) meets it 0.0132 before its centre.
    {"prong into a chuck", ROBOT(""), STATION("aligner", "0.305", "0.055"), 330, kTouching, 148,
     "R hand 1", "S chuck"},
    // The column meets the front wall of a load lock (0.5005 - 0.08) once R travels on.
    {"column into a wall", ROBOT(", Z: 0.015"), STATION("load-lock", "0.27", "0"), 400, kTouching,
     341, "R column", "S housing"},
    // Robots: B faces R, its hand at the same height: the tips meet at 1.0005 - 0.14.
    {"hand against hand", ROBOT("") OTHER("single-scara", ""), "[]\n", 800, kTouching, 521,
     "R hand 1", "B hand 1"},
    {"wafer against wafer", ROBOT(", wafer1: true") OTHER("single-scara", ", wafer1: true"), "[]\n",
     800, kTouching, 521, "R wafer 1", "B wafer 1"},
    // R stopping 0.0015 short: nothing touches, unless 0.002 is asked for.
    {"hand stops short", ROBOT("") OTHER("single-scara", ""), "[]\n", 519, kTouching, -1, "", ""},
    {"hand stops within 0.002", ROBOT("") OTHER("single-scara", ""), "[]\n", 519, 0.002, 519,
     "R hand 1", "B hand 1"},
    // B lifted: R's hand passes under B's and meets B's links, 0.03 before its axis.
    {"under a lifted hand", ROBOT("") OTHER("single-scara", ", Z: 0.0051"), "[]\n", 800, kTouching,
     631, "R hand 1", "B arm 1"},
    // A dual-arm robot's hand 1 is 0.0001 above R's: R's tip meets its arm 1's plate, 0.025
    // before its axis.
    {"under a dual-arm robot's hand", ROBOT("") OTHER("dual-scara", ""), "[]\n", 800, kTouching,
     636, "R hand 1", "B arm 1"},
};

Checked drive(const Case& c) {
    const std::string layoutText = std::string("robots:\n") + c.robots + "stations:\n" + c.stations;
    char script[128];
    std::snprintf(script, sizeof script, "steps:\n  - move: {R.X: %.3f}\n    seconds: %.2f\n",
                  c.drive / 1000.0, c.drive / 20.0);
    return checked(layoutText, script, c.threshold);
}

TEST(Interference, FindsTheFirstContactOfEachCase) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Checked run = drive(c);
        ASSERT_TRUE(run.checker);
        const auto& contacts = run.report.contacts;
        const auto pair = [&](const Interval& i) {
            return run.checker->name(i.a) + " - " + run.checker->name(i.b) + " at frame " +
                   std::to_string(i.start);
        };
        if (c.frame < 0) {
            EXPECT_TRUE(contacts.empty()) << pair(contacts[0]);
            continue;
        }
        ASSERT_FALSE(contacts.empty());
        EXPECT_EQ(contacts[0].start, c.frame) << pair(contacts[0]);
        bool found = false;
        for (const Interval& i : contacts)
            found = found || (i.start == contacts[0].start && run.checker->name(i.a) == c.a &&
                              run.checker->name(i.b) == c.b);
        EXPECT_TRUE(found) << "first: " << pair(contacts[0]);
    }
}

// The nearest approaches keep their value, their parts and their frame: R's hand stops
// 0.0015 short of B's at the last frame; the dual-arm robot's two arms (the cluster example)
// pass 0.0001 apart without touching.
TEST(Interference, NearestApproachesAreKeptWithTheirPartsAndFrame) {
    const auto stopsShort = std::find_if(std::begin(kCases), std::end(kCases), [](const Case& c) {
        return std::string(c.name) == "hand stops short";
    });
    ASSERT_NE(stopsShort, std::end(kCases));
    Checked run = drive(*stopsShort);
    ASSERT_EQ(run.report.robots.size(), 1u);
    const Nearest& n = run.report.robots[0];
    EXPECT_NEAR(n.closest.clearance, 0.0015, 1e-6);
    EXPECT_EQ(n.frame, 519);
    EXPECT_EQ(run.checker->name(n.closest.a), "R hand 1");
    EXPECT_EQ(run.checker->name(n.closest.b), "B hand 1");

    std::string scriptText = exampleText("cluster-transfer.yaml");
    scriptText.erase(scriptText.find("layout: cluster.yaml"), 20);
    Checked cluster = checked(exampleText("cluster.yaml"), scriptText);
    ASSERT_EQ(cluster.report.arms.size(), 1u);
    EXPECT_NEAR(cluster.report.arms[0].closest.clearance, 0.0001, 1e-6);
    for (const Interval& i : cluster.report.contacts)
        EXPECT_NE(cluster.checker->robotOf(i.b), 0) << "no contact between TM's own arms";
    EXPECT_EQ(cluster.report.stations.size(), 6u);
}

// The touching parts of a frame drawn in red, and the line that names them: R's hand meets
// the sill of a chamber at height 0.33 when R stands at X = 0.071.
struct TouchingParts : test::SceneFixture {};

TEST_F(TouchingParts, AreDrawnInRedAndNamed) {
    auto parsed = script::parseLayout(
        "robots:\n  - {name: R, model: single-scara, at: [0, 0], track: true, axes: {T: 90, R1: "
        "1, X: 0.071}}\nstations:\n" STATION("chamber", "0.33", "0"),
        "layout.yaml");
    ASSERT_TRUE(parsed) << parsed.error();
    layout::Equipment equipment(parsed.value());
    ControlSet panel;
    layout::startLayout(equipment, panel, 681, 304);
    ReadControls(panel.values, state);
    state.LightOn = false; // plain colours
    Scene scene;
    BuildLayoutScene(state, equipment, scene);
    Checker checker(equipment.layout());
    Frame frame;
    checker.check(scene.Robots, kTouching, frame);
    checker.mark(frame, scene);
    EXPECT_EQ(checker.contactLine(frame, 3.55), "R hand 1 \u2014 S slit, 3.55 s");
    EXPECT_EQ(checker.contactLine(frame, std::nullopt), "R hand 1 \u2014 S slit");

    renderer.DrawStations(scene, false);
    renderer.DrawRobots(scene);
    renderer.DrawStations(scene, true);
    float red[3];
    ColorToRGB3(kTouchingColor, red);
    double low = 1, high = 0, nearest = 1, farthest = 0;
    for (const auto& p : gl.primitives)
        for (const auto& v : p.vertices)
            if (v.color[0] == red[0] && v.color[1] == red[1] && v.color[2] == red[2]) {
                low = std::min(low, v.world.y);
                high = std::max(high, v.world.y);
                nearest = std::min(nearest, v.world.x);
                farthest = std::max(farthest, v.world.x);
            }
    // The hand (0.2903 to 0.2953, its back 0.17 from the axis) and the slit's sill and lintel
    // (0.29 to 0.31 and 0.38 to 0.41, 0.4105 to 0.4205 along x), nothing else.
    EXPECT_NEAR(low, 0.29, 1e-4);
    EXPECT_NEAR(high, 0.41, 1e-4);
    EXPECT_NEAR(nearest, 0.071 + 0.2 - 0.03, 1e-3);
    EXPECT_NEAR(farthest, 0.4205, 1e-3);

    // With nothing touching, nothing is red.
    frame.contacts.clear();
    checker.mark(frame, scene);
    gl.clearLog();
    renderer.DrawRobots(scene);
    renderer.DrawStations(scene, false);
    for (const auto& p : gl.primitives)
        for (const auto& v : p.vertices)
            EXPECT_FALSE(v.color[0] == red[0] && v.color[1] == red[1] && v.color[2] == red[2]);
}

} // namespace
