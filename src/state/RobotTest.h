#pragma once
// The robot test: an endless eight-phase wafer transfer. It drives controls, not settings:
// whoever owns the controls runs their change handlers (and so draws) as each one changes.
#include "state/ControlSet.h"
#include "state/ViewState.h"

#include <cstdint>

namespace kelvane {

namespace robot_test {

// Where a run stands; the frame never reads it.
struct Progress {
    bool On = false;
    std::int32_t Step = 0;  // phase 0..kLastPhase
    std::int32_t Count = 0; // tick 0..kLastTick within the phase
};

inline constexpr int kLastTick = 10; // a phase lasts ticks 0..10
inline constexpr int kLastPhase = 7; // phases 0..7
inline constexpr int kIntervalMs = 50;
inline constexpr int kTurnStep = 5; // view-turn track-bar steps per tick

// The start of a run: axes to 0, wafer boxes clear, phase and tick to 0.
void Start(Progress& progress, PanelControls& controls);
// One tick of the timer: drives the controls, bobs the label (state.TextVibrateOffset) and,
// with state.RbtTestRotate, turns the view.
void Tick(Progress& progress, ViewState& state, PanelControls& controls);
// The view's turn of one tick while "Rotate" is checked: kTurnStep further, and from the end
// of the range back to its start.
void TurnView(PanelControls& controls);

} // namespace robot_test
} // namespace kelvane
