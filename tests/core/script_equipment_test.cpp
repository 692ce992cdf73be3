// Scripts that name a layout's robots and stations: ROBOT.AXIS and STATION.waferN keys, their
// check against the layout, and two robots moved independently tick by tick.
#include "layout/Equipment.h"
#include "script/LayoutParser.h"
#include "script/ScriptParser.h"
#include "script/ScriptPlayer.h"
#include "script/Transfer.h"
#include "support/ScriptText.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::script;
using kelvane::test::scriptOf;

namespace {

// Builds the layout both tests share: TM with T at 90, EFEM with R1 at 0.5 and X at -1, and the
// load port LP1 with three slots and a wafer in slot 1. Index 0 is TM and index 1 is EFEM in the
// calls below.
layout::Layout twoRobots() {
    auto parsed = parseLayout(R"(robots:
  - {name: TM, model: dual-scara, at: [0, 0], axes: {T: 90}}
  - {name: EFEM, model: single-scara, at: [2, 0], axes: {R1: 0.5, X: -1}}
stations:
  - {name: LP1, kind: load-port, at: [2, 0.6], slots: 3, wafers: [1]}
)",
                              "l.yaml");
    // Calls value() without checking, so the layout text above must keep parsing.
    return parsed.value();
}

// Returns the parser's message, or '(no error)' so that a case that parses fails its comparison
// with a readable result.
std::string parseError(const std::string& text) {
    auto parsed = parseScript(text, "s.yaml");
    if (!parsed) return parsed.error();
    return "(no error)";
}

// Runs only the layout check on a script that already parses; a null layout means none is loaded,
// and an empty result becomes '(no error)'.
std::string checkError(const std::string& text, const layout::Layout* l) {
    return checkEquipment(scriptOf(text), l, "s.yaml").value_or("(no error)");
}

} // namespace

TEST(ScriptEquipment, KeysAreReadAndCheckedAgainstTheLayout) {
    // TM.T 180 is in degrees and lands as 1800 tenths; Tkb_Zoom is a panel control, not equipment,
    // so only one equipment setting results.
    const Script s = scriptOf(R"(layout: ../cluster.yaml
settings: {TM.T: 180, Tkb_Zoom: -3}
steps:
  - move: {TM.R1: 1.0, EFEM.X: 0.5, Tkb_RBT_ZAxis: 0.01}
    seconds: 0.2
  - set: {TM.wafer1: true, LP1.wafer3: true}
)");
    EXPECT_EQ(s.layout, "../cluster.yaml");
    ASSERT_EQ(s.equipmentSettings.size(), 1u);
    EXPECT_EQ(s.equipmentSettings[0].key.name, "TM");
    EXPECT_EQ(s.equipmentSettings[0].key.axis, TrackBar::RBT_TAxis);
    EXPECT_EQ(s.equipmentSettings[0].value, 1800);
    // TM.R1 and EFEM.X go to the equipment list, while the plain control Tkb_RBT_ZAxis stays among
    // the panel targets.
    ASSERT_EQ(s.steps[0].equipment.size(), 2u);
    EXPECT_EQ(s.steps[0].targets.size(), 1u);
    // EFEM.X 0.5 is stored in thousandths as 500.
    EXPECT_EQ(s.steps[0].equipment[1].value, 500);
    // LP1.wafer3 keeps its slot number, 3, and true becomes 1.
    EXPECT_EQ(s.steps[1].equipment[1].key.wafer, 3);
    EXPECT_EQ(s.steps[1].equipment[1].value, 1);

    const layout::Layout l = twoRobots();
    // TM.R1 passes although TM's layout entry lists only T, and LP1.wafer3 fits its three slots.
    EXPECT_EQ(checkEquipment(s, &l, "s.yaml"), std::nullopt);

    // These fail in the parser itself, before any layout is consulted: the column points at the
    // key, or at the value for range and type errors.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"steps: [{move: {TM.R3: 1}, seconds: 1}]",
         "s.yaml:1:17: unknown part 'R3' of 'TM.R3': expected R1, R2, Z, T or X; did you mean "
         "'R1'?"},
        {"steps: [{move: {TM.wafer1: 1}, seconds: 1}]",
         "s.yaml:1:17: TM.wafer1 cannot move: a wafer is there or not; change it with set"},
        {"steps: [{move: {TM.R1: 1.5}, seconds: 1}]",
         "s.yaml:1:24: value 1.5 out of range for TM.R1: expected -1.00 to 1.00"},
        {"steps: [{set: {TM.wafer1: maybe}}]",
         "s.yaml:1:27: wrong type for TM.wafer1: expected true or false, got 'maybe'"},
        {"steps: [{set: {T$M.R1: 0}}]", "s.yaml:1:16: invalid key 'T$M.R1'"},
        {"layout: [a]\nsteps: [{wait: 1}]", "s.yaml:1:9: wrong type for layout"},
        {"layot: a.yaml\nsteps: [{wait: 1}]", "s.yaml:1:1: unknown key 'layot': expected layout, "
                                              "settings, poses, steps or loop; did you "
                                              "mean 'layout'?"},
    };
    // Compares only the expected prefix, so a message may go on with more text.
    for (const auto& c : cases)
        EXPECT_EQ(parseError(c.text).substr(0, c.error.size()), c.error) << c.text;

    // These parse but fail against the layout, or for want of one; the last case shows that a
    // plain control name needs no layout.
    const struct {
        std::string text;
        bool withLayout;
        std::string error;
    } checks[] = {
        {"steps: [{move: {TN.R1: 1}, seconds: 1}]", true,
         "s.yaml:1:17: no robot or station 'TN' in the layout; did you mean 'TM'?"},
        {"steps: [{move: {LP1.T: 1}, seconds: 1}]", true,
         "s.yaml:1:17: LP1 is a station: it has no axes, only its wafers"},
        {"steps: [{set: {LP1.wafer4: true}}]", true,
         "s.yaml:1:16: slot 4 out of range: LP1 has 3 slots"},
        {"steps: [{set: {TM.wafer3: true}}]", true,
         "s.yaml:1:16: TM is a robot: its wafers are wafer1 and wafer2"},
        {"settings: {TM.R1: 1}\nsteps: [{wait: 1}]", false,
         "s.yaml:1:12: 'TM' names a robot or station, but no layout is loaded"},
        {"steps: [{set: {Chk_RBT_R1_Wafer: 1}}]", false, "(no error)"},
    };
    // withLayout false passes a null layout.
    for (const auto& c : checks)
        EXPECT_EQ(checkError(c.text, c.withLayout ? &l : nullptr).substr(0, c.error.size()),
                  c.error)
            << c.text;
}

TEST(ScriptEquipment, TwoRobotsMoveIndependentlyTickByTick) {
    // Equipment holds each robot's pose; select loads the chosen robot's pose onto the panel's
    // robot bars.
    layout::Equipment equipment(twoRobots());
    ControlSet panel;
    equipment.select(0, panel); // the panel shows TM
    // TM's T of 90 degrees reads as 900 tenths.
    EXPECT_EQ(panel.position(TrackBar::RBT_TAxis), 900);

    // The set step mixes robot and station keys with a plain control name.
    ScriptPlayer player(scriptOf(R"(steps:
  - move: {TM.R1: 1.0, EFEM.R1: -0.5, EFEM.X: 1.0}
    seconds: 0.2
  - set: {EFEM.wafer1: true, LP1.wafer1: false, Tkb_RBT_ZAxis: 0.02}
)"));
    // Passing the equipment lets ROBOT.AXIS and STATION.waferN keys act; 0.2 seconds is four
    // ticks.
    player.start(panel, &equipment);
    // Tick k of 4: start + (target - start) * k / 4, each robot from where it stood.
    const int tmR1[] = {25, 50, 75, 100};
    const int efemR1[] = {25, 0, -25, -50};
    // X runs from -1000 to 1000 thousandths: -1000 + 2000 * 1 / 4 = -500 at the first tick.
    const int efemX[] = {-500, 0, 500, 1000};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(player.tick(panel, &equipment));
        // TM is selected, so its R1 is read from the panel, while EFEM's pose is read from the
        // equipment.
        EXPECT_EQ(panel.position(TrackBar::RBT_R1Axis), tmR1[k]) << k;
        const layout::Axes efem = equipment.axes(1, panel);
        EXPECT_EQ(efem.R1, efemR1[k]) << k;
        EXPECT_EQ(efem.X, efemX[k]) << k;
        EXPECT_EQ(efem.T, 0) << "what the script does not name holds";
    }
    // T, not named by the script, keeps TM's 900.
    EXPECT_EQ(equipment.axes(0, panel).T, 900);
    // The fifth tick plays the set step, and changing wafers raises the revision.
    const unsigned before = equipment.revision();
    ASSERT_TRUE(player.tick(panel, &equipment));
    EXPECT_TRUE(player.finished());
    EXPECT_TRUE(equipment.axes(1, panel).wafer1);
    EXPECT_FALSE(equipment.wafers(0)[0]);
    EXPECT_GT(equipment.revision(), before);
    // A control name acts on the selected robot only.
    EXPECT_EQ(panel.position(TrackBar::RBT_ZAxis), 20);
    // EFEM's Z, never named, keeps 0 while TM's panel Z reads 0.02 as 20 thousandths.
    EXPECT_EQ(equipment.axes(1, panel).Z, 0);

    // Selecting the other robot keeps both poses: the panel now shows EFEM.
    equipment.select(1, panel);
    // EFEM's X of 1.0 now shows on the panel as 1000, and its wafer on the R1 wafer box.
    EXPECT_EQ(panel.position(TrackBar::RBT_XAxis), 1000);
    EXPECT_TRUE(panel.checked(CheckBox::RBT_R1_Wafer));
    // TM's pose left the panel but is kept: R1 100 from the move and Z 20 from the control name.
    EXPECT_EQ(equipment.axes(0, panel).R1, 100);
    EXPECT_EQ(equipment.axes(0, panel).Z, 20);
}

// Loads each example script, then the layout its layout key names relative to the examples folder,
// and prepares the script against it.
TEST(ScriptEquipment, TheExamplesReadAndFitTheirLayouts) {
    for (const char* name : {"cluster-transfer", "front-end-transfer"}) {
        const std::string dir = KELVANE_EXAMPLES_DIR;
        auto script = loadScript(dir + "/" + name + ".yaml");
        ASSERT_TRUE(script.ok()) << script.error();
        Script& s = script.value();
        auto layout = loadLayout(dir + "/" + s.layout);
        ASSERT_TRUE(layout.ok())
            << layout.error();
        // prepareScript works on s itself, so failure is read after it.
        EXPECT_EQ(prepareScript(s, &layout.value(), name), std::nullopt);
        EXPECT_EQ(s.failure, "") << "every wafer passes";
    }
}
