// A layout in the window: the list that picks the robot the panel drives, the switches that
// mean nothing with a layout, the Color Set group, the caption, a script moving two robots.
#include "gui/GuiSupport.h"
#include "gui/Warnings.h"
#include "script/LayoutParser.h"
#include "script/ScriptParser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSlider>

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

// The form is built with its own GL here, so the test stops at once, with the form's GL error, if
// no context could be made. Warnings are cleared first so the check at the end sees only those
// raised by this test.
TEST(FormLayout, TheRobotListPicksWhichRobotThePanelDrives) {
    qtWarnings().clear();
    TForm1 form;
    ASSERT_TRUE(form.glReady()) << qPrintable(form.glError());
    ASSERT_TRUE(showAndSettle(form));
    // Any message the form would show while loading the layout fails the test with its text
    // instead of waiting on a dialog.
    form.messageBox = [](const QString& m, QWidget*) { ADD_FAILURE() << qPrintable(m); };
    ASSERT_TRUE(form.openLayout(QStringLiteral(KELVANE_EXAMPLES_DIR "/cluster.yaml")));
    // The title ends in text that comes from the loaded layout, after " - ".
    EXPECT_TRUE(form.windowTitle().endsWith(QStringLiteral(" - Etch cluster, 4 chambers")))
        << qPrintable(form.windowTitle());
    // Once a layout is open, Multi Draw and Dual Arm are disabled.
    EXPECT_FALSE(form.checkBox(CheckBox::RBT_MultiDraw)->isEnabled());
    EXPECT_FALSE(form.checkBox(CheckBox::RBT_DualArm)->isEnabled());
    form.checkBox(CheckBox::ShowDetail)->setChecked(true);
    // With a layout open, unfolding the panel shows the Color Set group, which an unfolded panel
    // without a layout passes over.
    EXPECT_TRUE(form.groupBoxes[static_cast<int>(Group::ColorSet)]->isVisible());

    // The panel shows TM, the only robot, at its start T of 330 degrees.
    ASSERT_NE(form.robotList(), nullptr);
    EXPECT_EQ(form.robotList()->count(), 1);
    // The T bar holds tenths of a degree, so a start of 330 degrees reads 3300.
    EXPECT_EQ(form.trackBar(TrackBar::RBT_TAxis)->value(), 3300);

    // A script moves TM's arm through the panel, and a station's wafer beside it.
    auto parsed = script::parseScript("steps:\n  - move: {TM.R1: 0.5}\n    seconds: 0.1\n"
                                      "  - set: {PM1.wafer1: true}\n",
                                      "s.yaml");
    ASSERT_TRUE(parsed.ok());
    // The frame count is taken after the script is loaded and before any step, so the check below
    // counts only the frames drawn by the three steps.
    form.playScript(std::move(parsed).value());
    const auto frames = form.frameCount();
    for (int t = 0; t < 3; ++t)
        form.stepScript(1);
    // The move of TM.R1 to 0.5 shows on the R1 bar as 50, a hundredth per step.
    EXPECT_EQ(form.trackBar(TrackBar::RBT_R1Axis)->value(), 50);
    // wafers(2)[0] is the flag that the set step turns on for PM1.wafer1.
    EXPECT_TRUE(form.equipment()->wafers(2)[0]);
    // The R1 move and the station's wafer each draw, so more than two frames must follow the
    // steps.
    EXPECT_GT(form.frameCount(), frames + 2) << "the station's change is drawn too";
    EXPECT_TRUE(qtWarnings().isEmpty()) << qPrintable(qtWarnings().join('\n'));
}

TEST(FormLayout, SelectingAnotherRobotKeepsBothPoses) {
    TForm1 form;
    ASSERT_TRUE(form.glReady()) << qPrintable(form.glError());
    ASSERT_TRUE(showAndSettle(form));
    auto parsed = script::parseLayout("robots:\n  - {name: A, model: dual-scara, at: [0, 0]}\n"
                                      "  - {name: B, model: frog-leg, at: [1, 0], "
                                      "axes: {R1: 0.3, wafer1: true}}\n",
                                      "l.yaml");
    ASSERT_TRUE(parsed.ok());
    form.openLayout(std::move(parsed).value());
    EXPECT_EQ(form.robotList()->count(), 2);
    // Robot A is selected at first, so this bar change goes to A's pose.
    form.trackBar(TrackBar::RBT_R1Axis)->setValue(80);
    form.robotList()->setCurrentIndex(1);
    // Selecting B loads B's axes into the panel: R1 0.3 reads 30, and its wafer1 switch is
    // checked.
    EXPECT_EQ(form.trackBar(TrackBar::RBT_R1Axis)->value(), 30);
    EXPECT_TRUE(form.checkBox(CheckBox::RBT_R1_Wafer)->isChecked());
    // A's pose, left at 80 by the bar, is kept in the equipment while B is selected.
    EXPECT_EQ(form.equipment()->held(0).R1, 80);
    form.robotList()->setCurrentIndex(0);
    // Going back to A puts A's kept pose on the panel again, with no wafer.
    EXPECT_EQ(form.trackBar(TrackBar::RBT_R1Axis)->value(), 80);
    EXPECT_FALSE(form.checkBox(CheckBox::RBT_R1_Wafer)->isChecked());
}

TEST(FormLayout, TheRobotTestRunsOnTheSelectedRobotOnly) {
    TForm1 form;
    ASSERT_TRUE(form.glReady()) << qPrintable(form.glError());
    ASSERT_TRUE(showAndSettle(form));
    auto parsed = script::parseLayout("robots:\n  - {name: A, model: dual-scara, at: [0, 0]}\n"
                                      "  - {name: B, model: single-scara, at: [1, 0]}\n",
                                      "l.yaml");
    ASSERT_TRUE(parsed.ok());
    form.openLayout(std::move(parsed).value());
    form.robotList()->setCurrentIndex(1);
    form.Btn_RBT_TestClick();
    // With its timer stopped, the robot test advances only through the direct calls to
    // Tim_RBT_TestTimer below.
    form.robotTestTimer().stop(); // ticked by hand
    int moved = 0;
    // A tick counts as moved when the sum of the R1 and X bars differs from its value before the
    // tick.
    for (int t = 0; t < 30; ++t) {
        const int before = form.trackBar(TrackBar::RBT_R1Axis)->value() +
                           form.trackBar(TrackBar::RBT_XAxis)->value();
        form.Tim_RBT_TestTimer();
        moved += form.trackBar(TrackBar::RBT_R1Axis)->value() +
                     form.trackBar(TrackBar::RBT_XAxis)->value() !=
                 before;
    }
    EXPECT_GT(moved, 0) << "B, on the bars, moves";
    // A was never selected during the test, so its held pose is still the default Axes.
    EXPECT_EQ(form.equipment()->held(0), layout::Axes{}) << "A holds its pose";
    form.Btn_RBT_TestClick();
}
