/*
 * Runs the robot test as a counter over phases and ticks. Start zeroes the axes, clears the wafer
 * boxes and resets Progress. Each Tick then sets the controls for the current phase and tick and
 * advances the counter, wrapping the last phase back to the first. Start must come first, since
 * later phases begin from positions that earlier phases leave behind.
 */
#include "state/RobotTest.h"

#include "render/Angles.h"

#include <cmath>

namespace kelvane::robot_test {

void Start(Progress& progress, PanelControls& controls) {
    for (TrackBar t : {TrackBar::RBT_R1Axis, TrackBar::RBT_R2Axis, TrackBar::RBT_ZAxis,
                       TrackBar::RBT_TAxis, TrackBar::RBT_XAxis})
        controls.setPosition(t, 0);
    controls.setChecked(CheckBox::RBT_R1_Wafer, false);
    controls.setChecked(CheckBox::RBT_R2_Wafer, false);
    progress.Step = 0;
    progress.Count = 0;
}

void Tick(Progress& progress, ViewState& state, PanelControls& controls) {
    const int c = progress.Count;
    constexpr int n = kLastTick;
    switch (progress.Step) {
    case 0: controls.setPosition(TrackBar::RBT_R1Axis, c * 100 / n); break;
    // Each position grows linearly with the tick, in integer steps: in phase 1 at tick 3, the Z
    // axis goes to 3 * 20 / 10 = 6.
    case 1: controls.setPosition(TrackBar::RBT_ZAxis, c * 20 / n); break;
    case 2:
        // The R1 wafer box is checked at every tick of this phase while R1 returns from 100 to 0;
        // phase 6 clears it during the same retraction.
        controls.setChecked(CheckBox::RBT_R1_Wafer, true);
        controls.setPosition(TrackBar::RBT_R1Axis, 100 - c * 100 / n);
        break;
    case 3:
        controls.setPosition(TrackBar::RBT_XAxis, c * 200 / n);
        controls.setPosition(TrackBar::RBT_TAxis, c * 1800 / n);
        break;
    case 4: controls.setPosition(TrackBar::RBT_R1Axis, c * 100 / n); break;
    case 5: controls.setPosition(TrackBar::RBT_ZAxis, 20 - c * 20 / n); break;
    case 6:
        controls.setChecked(CheckBox::RBT_R1_Wafer, false);
        controls.setPosition(TrackBar::RBT_R1Axis, 100 - c * 100 / n);
        break;
    case 7:
        controls.setPosition(TrackBar::RBT_XAxis, 200 - c * 200 / n);
        controls.setPosition(TrackBar::RBT_TAxis, 1800 - c * 1800 / n);
        break;
    default: break;
    }

    // One full sine period of label bobbing per phase.
    const double angle = radians(static_cast<long double>(c * 360 / n));
    state.TextVibrateOffset = static_cast<float>(std::sin(angle) * 0.01);

    // The counter moves only after the controls are set, so each phase runs 11 ticks, 0 to 10, and
    // a full cycle runs 88.
    if (++progress.Count > kLastTick) {
        progress.Count = 0;
        if (++progress.Step > kLastPhase) progress.Step = 0;
    }

    // RbtTestRotate is as fresh as the last frame drawn above made it.
    if (state.RbtTestRotate) TurnView(controls);
}

void TurnView(PanelControls& controls) {
    controls.setPosition(TrackBar::Z_Angle, controls.position(TrackBar::Z_Angle) + kTurnStep);
    if (controls.position(TrackBar::Z_Angle) >= controls.maximum(TrackBar::Z_Angle))
        controls.setPosition(TrackBar::Z_Angle, controls.minimum(TrackBar::Z_Angle));
}

} // namespace kelvane::robot_test
