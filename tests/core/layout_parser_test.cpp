/*
 * Checks the layout reader: parseLayout turns YAML text and a file name into a Layout, or into a
 * message that starts with file:line:column, and loadLayout does the same from a path. errorOf and
 * layoutOf wrap parseLayout, one for the error side and one for the value side. The tests cover
 * fields and their defaults, headings derived from facing, each rejected input by the start of its
 * message, the caps on robot and station counts, and paths that are not readable files.
 */
#include "script/LayoutParser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>

using namespace kelvane;
using namespace kelvane::layout;
using namespace kelvane::script;

namespace {

// Gives a fixed text on success, so an input that wrongly parses shows up as a mismatch against
// its expected message.
std::string errorOf(const std::string& text) {
    auto parsed = parseLayout(text, "l.yaml");
    if (!parsed) return parsed.error();
    return "(no error)";
}

// On failure it records a non-fatal failure and returns an empty Layout, so the test goes on and
// its size assertions stop it.
Layout layoutOf(const std::string& text) {
    auto parsed = parseLayout(text, "l.yaml");
    if (!parsed) {
        ADD_FAILURE() << parsed.error();
        return {};
    }
    return std::move(parsed).value();
}

const char* const kRobot = "robots:\n  - {name: TM, model: dual-scara, at: [0, 0]}\n";

} // namespace

// Reads a layout that mixes block and flow style and sets most fields, then checks both the values
// given and the defaults taken.
TEST(LayoutParser, ReadsRobotsStationsAndDefaults) {
    const Layout l = layoutOf(R"(# a cluster
title: Etch cluster, 4 chambers
floor: false
robots:
  - name: TM
    model: dual-scara
    at: [0.5, -1]
    heading: 90
    axes: {R1: 0.5, R2: -0.2, Z: 0.012, T: 180, X: -0.25, wafer2: true}
  - {name: EFEM_2, model: frog-leg, at: [3, 3]}
stations:
  - name: PM1
    kind: chamber
    at: [0.5, -0.6]
    facing: TM
    process: 45.5
    slit: {width: 0.14, below: 0.06}
  - {name: LP-1, kind: load-port, at: [3, 4], heading: -90, height: 0.2, slots: 5,
     pitch: 0.02, wafers: [1, 3, 5]}
)");
    EXPECT_EQ(l.title, "Etch cluster, 4 chambers");
    EXPECT_FALSE(l.floor);
    ASSERT_EQ(l.robots.size(), 2u);
    const Robot& tm = l.robots[0];
    EXPECT_EQ(tm.name, "TM");
    EXPECT_EQ(tm.model, RobotModel::DualScara);
    EXPECT_FLOAT_EQ(tm.x, 0.5f);
    EXPECT_FLOAT_EQ(tm.y, -1.0f);
    EXPECT_FLOAT_EQ(tm.heading, 90.0f);
    // Track-bar positions, as the panel holds them.
    EXPECT_EQ(tm.axes, (Axes{50, -20, 12, 1800, -250, false, true}));
    EXPECT_EQ(l.robots[1].model, RobotModel::FrogLeg);
    // A robot without axes or heading keeps the default Axes and heading 0.
    EXPECT_EQ(l.robots[1].axes, Axes{});
    EXPECT_FLOAT_EQ(l.robots[1].heading, 0.0f);

    ASSERT_EQ(l.stations.size(), 2u);
    const Station& pm = l.stations[0];
    EXPECT_EQ(pm.kind, StationKind::Chamber);
    // Facing TM, which stands straight toward -y: the opening turns to 180 degrees.
    EXPECT_NEAR(pm.heading, 180.0f, 1e-4);
    // A chamber with no height, slots or wafers gets height 0.30 and one empty slot.
    EXPECT_FLOAT_EQ(pm.height, 0.30f);
    EXPECT_EQ(pm.slotCount, 1);
    EXPECT_EQ(pm.wafers, std::vector<bool>{false});
    EXPECT_EQ(pm.process, 45.5);
    // The slit keeps the given width and below, and the missing above falls back to kSlitAbove.
    EXPECT_EQ((std::array{pm.slitWidth, pm.slitBelow, pm.slitAbove}),
              (std::array{0.14f, 0.06f, layout::kSlitAbove}));
    const Station& lp = l.stations[1];
    EXPECT_EQ(lp.kind, StationKind::LoadPort);
    EXPECT_FLOAT_EQ(lp.heading, -90.0f);
    EXPECT_FLOAT_EQ(lp.height, 0.2f);
    EXPECT_FLOAT_EQ(lp.pitch, 0.02f);
    // wafers lists 1-based slot numbers, so [1, 3, 5] over five slots sets the first, third and
    // fifth flags.
    EXPECT_EQ(lp.wafers, (std::vector<bool>{true, false, true, false, true}));
    // Without process or slit, the load port gets 0 and the default slit width.
    EXPECT_EQ(lp.process, 0.0);
    EXPECT_EQ(lp.slitWidth, layout::kSlitWidth);
}

TEST(LayoutParser, FacingTurnsTheOpeningTowardTheRobot) {
    // Robot at the origin; stations on four sides face back toward it.
    const Layout l = layoutOf(std::string(kRobot) + R"(stations:
  - {name: N, kind: aligner, at: [0, 1], facing: TM}
  - {name: E, kind: aligner, at: [1, 0], facing: TM}
  - {name: S, kind: aligner, at: [0, -1], facing: TM}
  - {name: W, kind: aligner, at: [-1, 0], facing: TM}
)");
    ASSERT_EQ(l.stations.size(), 4u);
    // Heading 0 opens toward +y, 90 toward +x, 180 toward -y and 270 toward -x. The east station
    // gets 270 from facing, while an explicit heading of -90 stays -90, as the load port above
    // shows.
    EXPECT_NEAR(l.stations[0].heading, 180.0f, 1e-4);
    EXPECT_NEAR(l.stations[1].heading, 270.0f, 1e-4);
    EXPECT_NEAR(l.stations[2].heading, 0.0f, 1e-4);
    EXPECT_NEAR(l.stations[3].heading, 90.0f, 1e-4);
}

TEST(LayoutParser, EveryProblemIsLocatedAndExplained) {
    const std::string r = kRobot;
    const std::string st = r + "stations:\n";
    // Columns are 1-based and point at the offending token. In 'robots: []' the list starts at
    // column 9, and in '  - {name: TM, modle' the bad key starts at column 16. The size case
    // points at the first byte past kMaxLayoutBytes.
    const struct {
        std::string text;
        std::string error; // the message starts with this
    } cases[] = {
        {"", "l.yaml:1:1: the layout is empty"},
        {"[1, 2]", "l.yaml:1:1: expected a mapping with 'robots:'"},
        {"title: x\n", "l.yaml:1:1: no robots"},
        {"robots: []\n", "l.yaml:1:9: no robots: expected a list of at least one robot"},
        {"robot:\n  - {name: A}\n",
         "l.yaml:1:1: unknown key 'robot': expected title, floor, robots or stations; did you "
         "mean 'robots'?"},
        {r + "flor: true\n", "l.yaml:3:1: unknown key 'flor'"},
        {r + "floor: maybe\n", "l.yaml:3:8: expected true or false for floor, got 'maybe'"},
        {r + "title: [a]\n", "l.yaml:3:8: wrong type for title"},
        {r + "title: " + std::string(61, 'a') + "\n", "l.yaml:3:8: title too long"},
        {"robots:\n  - {name: TM, modle: dual-scara, at: [0, 0]}\n",
         "l.yaml:2:16: unknown key 'modle': expected name, model, at, heading, track, speed, accel or axes; did "
         "you "
         "mean 'model'?"},
        {"robots:\n  - {name: TM, model: dual-scra, at: [0, 0]}\n",
         "l.yaml:2:23: unknown model 'dual-scra': expected single-scara, dual-scara or frog-leg; "
         "did you mean 'dual-scara'?"},
        {"robots:\n  - {name: TM, at: [0, 0]}\n", "l.yaml:2:5: missing field 'model'"},
        {"robots:\n  - {model: frog-leg, at: [0, 0]}\n", "l.yaml:2:5: missing field 'name'"},
        {"robots:\n  - {name: TM, model: frog-leg}\n", "l.yaml:2:5: missing field 'at'"},
        {"robots:\n  - {name: T.M, model: frog-leg, at: [0, 0]}\n",
         "l.yaml:2:12: invalid name 'T.M': expected a name of letters, digits, - and _"},
        {"robots:\n  - {name: TM, model: frog-leg, at: [0, 0]}\n"
         "  - {name: TM, model: frog-leg, at: [1, 0]}\n",
         "l.yaml:3:12: duplicate name 'TM': already used on line 2"},
        {st + "  - {name: TM, kind: chamber, at: [1, 0]}\n",
         "l.yaml:4:12: duplicate name 'TM': already used on line 2"},
        {"robots:\n  - {name: TM, model: frog-leg, at: [8, 0]}\n",
         "l.yaml:2:38: place 8 outside the floor: expected -7.75 to 7.75"},
        {st + "  - {name: P, kind: chamber, at: [0, -7.8]}\n",
         "l.yaml:4:38: place -7.8 outside the floor"},
        {"robots:\n  - {name: TM, model: frog-leg, at: [0]}\n",
         "l.yaml:2:37: wrong type for at: expected a place [x, y] in scene units, got a list"},
        {"robots:\n  - {name: TM, model: frog-leg, at: [0, .nan]}\n",
         "l.yaml:2:41: wrong type for at"},
        {"robots:\n  - {name: TM, model: frog-leg, at: [0, 0], axes: {R1: 1.5}}\n",
         "l.yaml:2:56: value 1.5 out of range for R1: expected -1.00 to 1.00"},
        {"robots:\n  - {name: TM, model: frog-leg, at: [0, 0], axes: {R3: 0}}\n",
         "l.yaml:2:52: unknown key 'R3': expected R1, R2, Z, T, X, wafer1 or wafer2; did you "
         "mean 'R1'?"},
        {"robots:\n  - {name: TM, model: frog-leg, at: [0, 0], heading: 400}\n",
         "l.yaml:2:54: value 400 out of range for heading"},
        {st + "  - {name: P, kind: chambre, at: [1, 0]}\n",
         "l.yaml:4:21: unknown kind 'chambre': expected chamber, load-lock, load-port, aligner "
         "or buffer; did you mean 'chamber'?"},
        {st + "  - {name: P, kind: chamber, at: [1, 0], facing: TN}\n",
         "l.yaml:4:50: facing names no robot: 'TN'; did you mean 'TM'?"},
        {st + "  - {name: P, kind: chamber, at: [1, 0], facing: Q}\n"
              "  - {name: Q, kind: chamber, at: [2, 0]}\n",
         "l.yaml:4:50: facing names the station 'Q': expected a robot (TM)"},
        {st + "  - {name: P, kind: chamber, at: [1, 0], facing: TM, heading: 3}\n",
         "l.yaml:4:54: a station has facing or heading, not both"},
        {st + "  - {name: P, kind: chamber, at: [1, 0]}\n"
              "  - {name: Q, kind: load-lock, at: [1.1, 0.1]}\n",
         "l.yaml:5:5: station 'Q' overlaps 'P' (line 4)"},
        {st + "  - {name: P, kind: load-port, at: [1, 0], slots: 3, wafers: [4]}\n",
         "l.yaml:4:63: slot 4 out of range: expected a list of slot numbers from 1 to 3"},
        {st + "  - {name: P, kind: load-port, at: [1, 0], wafers: [0]}\n",
         "l.yaml:4:53: slot 0 out of range"},
        {st + "  - {name: P, kind: buffer, at: [1, 0], slots: 2, wafers: [2, 2]}\n",
         "l.yaml:4:63: slot 2 listed twice in wafers"},
        {st + "  - {name: P, kind: buffer, at: [1, 0], slots: 2.5}\n",
         "l.yaml:4:48: expected a whole number for slots, got '2.5'"},
        {st + "  - {name: P, kind: buffer, at: [1, 0], slots: 31}\n",
         "l.yaml:4:48: value 31 out of range for slots: expected a number from 1 to 30"},
        {st + "  - {name: P, kind: chamber, at: [1, 0], slots: 2}\n",
         "l.yaml:4:49: a chamber holds one wafer: only load ports and buffers have more slots"},
        {st + "  - {name: P, kind: chamber, at: [1, 0], height: -0.1}\n",
         "l.yaml:4:50: value -0.1 out of range for height"},
        {st + "  - {name: P, kind: buffer, at: [1, 0], pitch: 0.5}\n",
         "l.yaml:4:48: value 0.5 out of range for pitch"},
        {st + "  - {name: P, kind: buffer, at: [1, 0], lift: 0}\n",
         "l.yaml:4:47: value 0 out of range for lift"},
        {st + "  - {name: P, kind: chamber, at: [1, 0], process: 3601}\n",
         "l.yaml:4:51: value 3601 out of range for process: expected a number from 0 to 3600"},
        {st + "  - {name: P, kind: chamber, at: [1, 0], process: soon}\n",
         "l.yaml:4:51: wrong type for process"},
        {st + "  - {name: P, kind: buffer, at: [1, 0], slots: 2, pitch: 0.01, lift: 0.01}\n",
         "l.yaml:4:70: lift 0.01 reaches the slot above: stacked slots need a lift smaller than "
         "their pitch 0.01"},
        {st + "  - {name: P, kind: chamber, at: [1, 0], slit: {width: 0.2}}\n",
         "l.yaml:4:42: slit width 0.2 is wider than the chamber's inside 0.16"},
        {st + "  - {name: P, kind: buffer, at: [1, 0], slit: {below: 0.04}}\n",
         "l.yaml:4:41: a buffer has no slit: only chambers and load locks have one"},
        {st + "  - {name: P, kind: chamber, at: [1, 0], slit: 0.2}\n",
         "l.yaml:4:48: expected a mapping such as {width: 0.14, below: 0.04} for slit, got"},
        {st + "  - {name: P, kind: chamber, at: [1, 0], slit: {depth: 0.2}}\n",
         "l.yaml:4:49: unknown key 'depth': expected width, below or above"},
        {st + "  - [P]\n", "l.yaml:4:5: expected a station (a mapping with name: and its fields)"},
        {r + "---\nrobots: []\n", "l.yaml:3:1: a layout is one YAML document"},
        {"robots: [" + std::string(20, '[') + "\n", "l.yaml:1:16: nested deeper than a layout "
                                                    "needs (at most 8 levels)"},
        {std::string(kMaxLayoutBytes + 1, '#'), "l.yaml:1:262145: the layout is larger than "
                                                "256 KiB"},
        {"robots: \xff\n", "l.yaml:1:9: not UTF-8 text: byte 0xFF"},
        {"robots: [\n", "l.yaml:2:1: not valid YAML"},
    };
    // Only a prefix of each message is compared, so a case can leave out the hint that follows.
    // The input is echoed cut to 300 characters, because the size case is over 256 KiB long.
    for (const auto& c : cases) {
        const std::string e = errorOf(c.text);
        EXPECT_EQ(e.substr(0, c.error.size()), c.error) << "input:\n" << c.text.substr(0, 300);
    }
}

TEST(LayoutParser, CountsAreBounded) {
    std::string many = "robots:\n";
    for (int i = 0; i <= kMaxRobots; ++i)
        many += "  - {name: R" + std::to_string(i) + ", model: frog-leg, at: [" +
                std::to_string(i * 0.4) + ", 0]}\n";
    EXPECT_EQ(errorOf(many).substr(0, 42), "l.yaml:18:5: too many robots: at most 16 a");

    std::string stations = std::string(kRobot) + "stations:\n";
    for (int i = 0; i <= kMaxStations; ++i)
        stations += "  - {name: S" + std::to_string(i) + ", kind: aligner, at: [" +
                    std::to_string(-6 + (i % 10) * 0.5) + ", " + std::to_string(1 + i / 10) +
                    "]}\n";
    EXPECT_EQ(errorOf(stations).substr(0, 30), "l.yaml:68:5: too many stations");
}

TEST(LayoutParser, AFileThatCannotBeReadSaysWhy) {
    // A FIFO without a writer would wait for ever: it is refused at once, as a device is.
    const std::string fifo = testing::TempDir() + "/layout_parser_test.fifo";
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path, message;
    } cases[] = {
        {"/nonexistent/cluster.yaml",
         "/nonexistent/cluster.yaml: cannot open the layout: No such file or directory"},
        {fifo, fifo + ": cannot open the layout: it is a named pipe (FIFO), not a file"},
        {"/dev/null", "/dev/null: cannot open the layout: it is a device, not a file"},
        {"/", "/: cannot open the layout: it is a folder, not a file"},
    };
    // Each path fails before any parsing. A missing file gives the system's error text, and a
    // FIFO, a device or a folder each get their own reason.
    for (const auto& c : cases) {
        auto parsed = loadLayout(c.path);
        ASSERT_TRUE(!parsed.ok()) << c.path;
        // Unlike the parse cases, the whole message must match here.
        EXPECT_EQ(parsed.error(), c.message);
    }
    ::unlink(fifo.c_str());
}
