#include "script/ScriptParser.h"
#include "script/ScriptPlayer.h"
#include "state/RobotTest.h"
#include "support/ScriptText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::script;
using kelvane::test::scriptOf;

namespace {

// A headless panel that logs every real change.
struct LoggedPanel : ControlSet {
    std::vector<std::string> changes;
    LoggedPanel() {
        onChange = [this](const ControlId& id) { changes.push_back(settingText(values, id)); };
    }
    std::vector<std::string> take() { return std::exchange(changes, {}); }
};

} // namespace

TEST(ScriptPlayer, MovesLinearlyFromWhereTheBarStoodAndLandsOnTheTarget) {
    ScriptPlayer player(scriptOf(R"(
settings: {Chk_RBT_Test_Rotate: false, Tkb_RBT_XAxis: 0.001}
steps:
  - move: {Tkb_RBT_R1Axis: 1.0, Tkb_RBT_XAxis: -0.1}
    seconds: 0.15
)"));
    LoggedPanel panel;
    player.start(panel);
    EXPECT_EQ(panel.values[TrackBar::RBT_XAxis], 1);
    const int r1[] = {33, 66, 100};
    const int x[] = {1 - 101 / 3, 1 - 202 / 3, -100}; // divided toward zero
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(player.tick(panel));
        EXPECT_EQ(panel.values[TrackBar::RBT_R1Axis], r1[k]) << "tick " << k;
        EXPECT_EQ(panel.values[TrackBar::RBT_XAxis], x[k]) << "tick " << k;
    }
    EXPECT_TRUE(player.finished());
    panel.take();
    EXPECT_FALSE(player.tick(panel));
    EXPECT_TRUE(panel.take().empty()) << "a finished script changes nothing";
}

TEST(ScriptPlayer, SetsTakeOneTickWaitsChangeNothingLoopsRepeat) {
    ScriptPlayer player(scriptOf(R"(
settings: {Chk_RBT_Test_Rotate: 0}
steps:
  - set: {Chk_RBT_R1_Wafer: 1, Shp_Color_Back: "#203040", Cmb_TextDir: Z, Edt_TextData: Hi}
  - wait: 0.1
  - set: {Chk_RBT_R1_Wafer: 0}
loop: true
)"));
    LoggedPanel panel;
    player.start(panel);
    panel.take();
    const std::vector<std::vector<std::string>> expected = {
        {"Chk_RBT_R1_Wafer=1", "Shp_Color_Back=0x403020", "Cmb_TextDir=Z", "Edt_TextData=Hi"},
        {},
        {},
        {"Chk_RBT_R1_Wafer=0"},
        {"Chk_RBT_R1_Wafer=1"}, // the loop starts again; the others are as the set left them
        {},
    };
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_TRUE(player.tick(panel));
        EXPECT_EQ(panel.take(), expected[k]) << "tick " << k;
    }
    EXPECT_FALSE(player.finished());
}

// A step that takes no tick lands at the end of the tick before it (or as the script starts);
// each pass of a loop starts from the start values again.
TEST(ScriptPlayer, InstantStepsLandBetweenTicksAndEachPassStartsFromTheSettings) {
    ScriptPlayer player(scriptOf(R"(
settings: {Chk_RBT_Test_Rotate: 0, Tkb_RBT_R1Axis: 0, Tkb_RBT_ZAxis: 0}
steps:
  - move: {Tkb_RBT_ZAxis: 0.01}
    seconds: 0.02
  - move: {Tkb_RBT_R1Axis: 1.0}
    seconds: 0.12
  - move: {Tkb_RBT_ZAxis: 0.03}
    seconds: 0.01
  - wait: 0.05
loop: true
)"));
    LoggedPanel panel;
    player.start(panel);
    EXPECT_EQ(panel.values[TrackBar::RBT_ZAxis], 10) << "0.4 of a tick lands at the start";
    struct At {
        int r1, z;
    };
    // 0.4, 2.8, 3.0 and 4.0 ticks: boundaries at 0, 3, 3 and 4.
    const At pass[] = {{33, 10}, {66, 10}, {100, 30}, {100, 30}};
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < std::size(pass); ++k) {
            EXPECT_TRUE(player.tick(panel));
            EXPECT_EQ(panel.values[TrackBar::RBT_R1Axis], pass[k].r1) << round << ":" << k;
            EXPECT_EQ(panel.values[TrackBar::RBT_ZAxis], pass[k].z) << round << ":" << k;
        }
    EXPECT_FALSE(player.finished());
}

TEST(ScriptPlayer, StartValuesFollowThePanelsRules) {
    // The zoom is set after the projection switch that gives it its range, whatever the order.
    ScriptPlayer player(scriptOf(R"(
settings: {Tkb_Zoom: 4.0, Chk_Ortho: 1}
steps: [wait: 1]
)"));
    LoggedPanel panel;
    player.start(panel);
    EXPECT_TRUE(panel.values[CheckBox::Ortho]);
    EXPECT_EQ(panel.values[TrackBar::Zoom], 400);
}

TEST(ScriptPlayer, RotateTurnsTheViewAsTheRobotTestDoes) {
    ScriptPlayer player(scriptOf("steps: [wait: 1]\n"));
    LoggedPanel panel;
    panel.values[TrackBar::Z_Angle] = 1790;
    player.start(panel);
    const int expected[] = {1795, -1800, -1795};
    for (const int angle : expected) {
        player.tick(panel);
        EXPECT_EQ(panel.values[TrackBar::Z_Angle], angle);
    }
    panel.setChecked(CheckBox::RBT_Test_Rotate, false);
    player.tick(panel);
    EXPECT_EQ(panel.values[TrackBar::Z_Angle], -1795);
}

// The robot test written as a script moves the same controls to the same values, with the
// same changes in each tick, as the built-in robot test.
TEST(ScriptPlayer, RobotTestScriptMatchesTheRobotTestTickForTick) {
    const auto parsed = loadScript(std::string(KELVANE_EXAMPLES_DIR) + "/robot-test.yaml");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value().ticks(), 88);

    struct Case {
        const char* what;
        bool rotate;
        int zAngle;
        int r1, t;
        bool wafer;
    };
    for (const Case& c : {Case{"from the start values", true, -300, 0, 0, false},
                          Case{"the view turn wraps round", true, 1700, 40, 900, true},
                          Case{"without Rotate", false, 0, -60, 3600, true}}) {
        SCOPED_TRACE(c.what);
        LoggedPanel builtIn, scripted;
        ViewState state;
        for (LoggedPanel* p : {&builtIn, &scripted}) {
            p->values[CheckBox::RBT_Test_Rotate] = c.rotate;
            p->values[TrackBar::Z_Angle] = c.zAngle;
            p->values[TrackBar::RBT_R1Axis] = c.r1;
            p->values[TrackBar::RBT_TAxis] = c.t;
            p->values[CheckBox::RBT_R1_Wafer] = c.wafer;
        }
        // The robot test reads Rotate from the state of the last frame, as the form does.
        builtIn.onChange = [&](const ControlId& id) {
            ReadControls(builtIn.values, state);
            builtIn.changes.push_back(settingText(builtIn.values, id));
        };
        ReadControls(builtIn.values, state);
        ScriptPlayer player(parsed.value());

        robot_test::Progress progress;
        robot_test::Start(progress, builtIn);
        player.start(scripted);
        EXPECT_EQ(scripted.take(), builtIn.take());
        for (int tick = 0; tick < 2 * 88; ++tick) {
            robot_test::Tick(progress, state, builtIn);
            ASSERT_TRUE(player.tick(scripted));
            ASSERT_EQ(scripted.take(), builtIn.take()) << "tick " << tick;
            ASSERT_EQ(settingTexts(scripted.values), settingTexts(builtIn.values))
                << "tick " << tick;
        }
    }
}
