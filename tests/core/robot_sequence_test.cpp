#include "state/RobotTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kelvane;

namespace {

// Controls as the form keeps them: track bars clamp, a real change runs the handler, which
// copies the controls into the state and draws one frame.
struct PanelModel : ControlSet {
    ViewState& state;
    int frames = 0;

    explicit PanelModel(ViewState& s) : state(s) {
        ReadControls(values, state);
        onChange = [this](const ControlId&) { draw(); };
    }
    void draw() {
        ReadControls(values, state);
        ++frames;
    }
};

struct Sequence : ::testing::Test {
    ViewState state;
    robot_test::Progress progress;
    PanelModel panel{state};

    void start() { robot_test::Start(progress, panel); }
    void tick() { robot_test::Tick(progress, state, panel); }
};

} // namespace

TEST_F(Sequence, EachPhaseDrivesItsControlsOverItsElevenTicks) {
    panel.values[CheckBox::RBT_Test_Rotate] = false;
    panel.draw();
    start();
    struct Phase {
        TrackBar bar;
        int first, last; // values at c = 0 and c = 10
        TrackBar second; // Count: none
        int secondFirst, secondLast;
        int wafer; // -1: untouched, else the box's state during the phase
    };
    const Phase phases[8] = {
        {TrackBar::RBT_R1Axis, 0, 100, TrackBar::Count, 0, 0, -1},
        {TrackBar::RBT_ZAxis, 0, 20, TrackBar::Count, 0, 0, -1},
        {TrackBar::RBT_R1Axis, 100, 0, TrackBar::Count, 0, 0, 1},
        {TrackBar::RBT_XAxis, 0, 200, TrackBar::RBT_TAxis, 0, 1800, -1},
        {TrackBar::RBT_R1Axis, 0, 100, TrackBar::Count, 0, 0, -1},
        {TrackBar::RBT_ZAxis, 20, 0, TrackBar::Count, 0, 0, -1},
        {TrackBar::RBT_R1Axis, 100, 0, TrackBar::Count, 0, 0, 0},
        {TrackBar::RBT_XAxis, 200, 0, TrackBar::RBT_TAxis, 1800, 0, -1},
    };
    for (int cycle = 0; cycle < 2; ++cycle)
        for (int phase = 0; phase < 8; ++phase) {
            const Phase& p = phases[phase];
            for (int c = 0; c <= 10; ++c) {
                ASSERT_EQ(progress.Step, phase);
                ASSERT_EQ(progress.Count, c);
                tick();
                const int expected = p.first + (p.last - p.first) * c / 10;
                EXPECT_EQ(panel.values[p.bar], expected) << "phase " << phase << " c " << c;
                if (p.second != TrackBar::Count) {
                    EXPECT_EQ(panel.values[p.second],
                              p.secondFirst + (p.secondLast - p.secondFirst) * c / 10);
                }
                if (p.wafer >= 0) {
                    EXPECT_EQ(panel.values[CheckBox::RBT_R1_Wafer], p.wafer == 1);
                }
                const double offset = std::sin(c * 36.0 * M_PI / 180.0) * 0.01;
                EXPECT_NEAR(state.TextVibrateOffset, offset, 1e-7);
                EXPECT_EQ(panel.values[TrackBar::RBT_R2Axis], 0) << "arm 2 is never driven";
                EXPECT_FALSE(panel.values[CheckBox::RBT_R2_Wafer]);
            }
        }
    EXPECT_EQ(progress.Step, 0);
    EXPECT_EQ(progress.Count, 0);
}

TEST_F(Sequence, FramesPerTick) {
    // With rotation off: no frame at the first tick of phases 0, 1, 3, 4, 5, 7 (c = 0 repeats
    // the last value), one at phases 2 and 6 (the wafer box changes); two in the body of 3, 7.
    panel.values[CheckBox::RBT_Test_Rotate] = false;
    panel.draw();
    start();
    const int firstTick[8] = {0, 0, 1, 0, 0, 0, 1, 0};
    const int laterTick[8] = {1, 1, 1, 2, 1, 1, 1, 2};
    for (int phase = 0; phase < 8; ++phase)
        for (int c = 0; c <= 10; ++c) {
            const int before = panel.frames;
            tick();
            EXPECT_EQ(panel.frames - before, c == 0 ? firstTick[phase] : laterTick[phase])
                << "phase " << phase << " c " << c;
        }
    // With rotation on, every tick draws one frame more for the view turn.
    panel.values[CheckBox::RBT_Test_Rotate] = true;
    panel.draw();
    for (int phase = 0; phase < 8; ++phase)
        for (int c = 0; c <= 10; ++c) {
            const int before = panel.frames;
            tick();
            EXPECT_EQ(panel.frames - before, (c == 0 ? firstTick[phase] : laterTick[phase]) + 1);
        }
}

TEST_F(Sequence, ViewTurnWrapsFromTheEndOfItsRange) {
    start();
    struct Case {
        int from, after;
    };
    for (const Case c : {Case{1790, 1795}, Case{1794, 1799}, Case{1798, -1800}, Case{1795, -1800},
                         Case{-1800, -1795}}) {
        panel.values[TrackBar::Z_Angle] = c.from;
        tick();
        EXPECT_EQ(panel.values[TrackBar::Z_Angle], c.after) << "from " << c.from;
    }
    // 1798 passes through the clamped 1800 and lands on -1800: two frames for the turn.
    panel.values[TrackBar::Z_Angle] = 1798;
    progress.Step = 0;
    progress.Count = 0;
    panel.values[TrackBar::RBT_R1Axis] = 0;
    const int before = panel.frames;
    tick();
    EXPECT_EQ(panel.frames - before, 2);
}

TEST_F(Sequence, StartSnapsTheAxesBackAndClearsBothWafers) {
    panel.values[TrackBar::RBT_R1Axis] = 55;
    panel.values[TrackBar::RBT_R2Axis] = 70;
    panel.values[TrackBar::RBT_ZAxis] = 12;
    panel.values[TrackBar::RBT_TAxis] = 900;
    panel.values[TrackBar::RBT_XAxis] = -300;
    panel.values[CheckBox::RBT_R1_Wafer] = true;
    panel.values[CheckBox::RBT_R2_Wafer] = true;
    progress.Step = 3;
    progress.Count = 6;
    start();
    for (TrackBar t : {TrackBar::RBT_R1Axis, TrackBar::RBT_R2Axis, TrackBar::RBT_ZAxis,
                       TrackBar::RBT_TAxis, TrackBar::RBT_XAxis})
        EXPECT_EQ(panel.values[t], 0) << controlInfo(t).name;
    EXPECT_FALSE(panel.values[CheckBox::RBT_R1_Wafer]);
    EXPECT_FALSE(panel.values[CheckBox::RBT_R2_Wafer]);
    EXPECT_EQ(progress.Step, 0);
    EXPECT_EQ(progress.Count, 0);
    EXPECT_EQ(panel.frames - 0, 7) << "one frame per control that really changed";

    // Starting from rest draws nothing.
    const int before = panel.frames;
    start();
    EXPECT_EQ(panel.frames, before);
}

TEST_F(Sequence, RotateTakesEffectAtTheFirstTickThatDraws) {
    panel.values[CheckBox::RBT_Test_Rotate] = false;
    panel.draw();
    start();
    for (int i = 0; i < 11; ++i)
        tick(); // phase 0 done; now at phase 1, tick 0
    const int angle = panel.values[TrackBar::Z_Angle];
    // The box is checked without a handler: the state does not see it yet.
    panel.values[CheckBox::RBT_Test_Rotate] = true;
    tick(); // phase 1, c = 0: nothing changes, nothing drawn, the old state says no turn
    EXPECT_EQ(panel.values[TrackBar::Z_Angle], angle);
    tick(); // c = 1: the lift draws a frame, which reads the box before the turn
    EXPECT_EQ(panel.values[TrackBar::Z_Angle], angle + 5);
}
