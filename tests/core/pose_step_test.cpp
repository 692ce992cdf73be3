// The pose as a script step: what is copied plays back to the very same pose.
#include "script/LayoutParser.h"
#include "script/PoseStep.h"
#include "script/ScriptParser.h"
#include "script/ScriptPlayer.h"
#include "script/Transfer.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelvane;
using namespace kelvane::script;

namespace {

layout::Equipment twoRobots() {
    auto parsed = parseLayout("robots:\n  - {name: TM, model: dual-scara, at: [0, 0]}\n"
                              "  - {name: EFEM, model: single-scara, at: [1, 0], track: true}\n",
                              "l.yaml");
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    return layout::Equipment(std::move(parsed).value());
}

// Plays `step` from fresh controls (and a fresh copy of the layout) and gives the controls.
ControlSet played(const std::string& step, const layout::Equipment* equipment,
                  layout::Equipment* replayed) {
    auto parsed = parseScript("steps:\n  - " + step + "\n    seconds: 0.05\n", "pose.yaml");
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    Script s = std::move(parsed).value();
    EXPECT_FALSE(prepareScript(s, equipment ? &equipment->layout() : nullptr, "pose.yaml"));
    ControlSet panel;
    if (replayed) replayed->select(0, panel);
    ScriptPlayer player(std::move(s));
    player.start(panel, replayed);
    while (player.tick(panel, replayed)) {
    }
    return panel;
}

} // namespace

TEST(PoseStep, WithoutALayoutNamesTheRobotBarsInReadoutUnits) {
    ControlSet panel;
    panel.setPosition(TrackBar::RBT_R1Axis, 50);
    panel.setPosition(TrackBar::RBT_TAxis, 905);
    panel.setPosition(TrackBar::RBT_ZAxis, 3);
    const std::string step = poseStep(panel, nullptr);
    EXPECT_EQ(step.substr(0, 29), "move: {Tkb_RBT_R1Axis: 0.50, ");
    EXPECT_NE(step.find("Tkb_RBT_TAxis: 90.5"), std::string::npos) << step;

    // Played back, every robot bar lands where it was.
    const ControlSet back = played(step, nullptr, nullptr);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(back.position(layout::axisBar(k)), panel.position(layout::axisBar(k))) << step;
}

TEST(PoseStep, WithALayoutTakesTheSelectedRobotsAxesByName) {
    layout::Equipment equipment = twoRobots();
    ControlSet panel;
    equipment.select(0, panel);
    panel.setPosition(TrackBar::RBT_R1Axis, 40); // TM's, through the panel
    equipment.select(1, panel);                  // now EFEM's on the panel
    panel.setPosition(TrackBar::RBT_R2Axis, 70);
    panel.setPosition(TrackBar::RBT_TAxis, 2700);
    panel.setPosition(TrackBar::RBT_XAxis, 30);
    const std::string step = poseStep(panel, &equipment);
    EXPECT_EQ(step, "move: {EFEM.R1: 0.00, EFEM.R2: 0.70, EFEM.Z: 0.000, EFEM.T: 270.0, "
                    "EFEM.X: 0.030}");

    // Played back on the layout as it starts, EFEM takes the pose and TM keeps its own.
    layout::Equipment fresh = twoRobots();
    const ControlSet back = played(step, &equipment, &fresh);
    const layout::Axes efem = fresh.axes(1, back);
    EXPECT_EQ(efem.R2, 70);
    EXPECT_EQ(efem.T, 2700);
    EXPECT_EQ(efem.X, 30);
    EXPECT_EQ(fresh.axes(0, back).R1, 0);
}
