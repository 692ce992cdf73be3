#pragma once
// The robot test: an endless eight-phase wafer transfer. It drives controls, not settings:
// whoever owns the controls runs their change handlers (and so draws) as each one changes.
#include "Main/Controls.h"
#include "Main/ViewState.h"

namespace kelvane {

class RobotTestControls {
  public:
    virtual ~RobotTestControls() = default;
    virtual int position(TrackBar t) const = 0;
    virtual int minimum(TrackBar t) const = 0;
    virtual int maximum(TrackBar t) const = 0;
    // Both clamp like a track bar and act only on a real change.
    virtual void setPosition(TrackBar t, int position) = 0;
    virtual void setChecked(CheckBox c, bool checked) = 0;
};

namespace robot_test {

inline constexpr int kLastTick = 10; // a phase lasts ticks 0..10
inline constexpr int kLastPhase = 7; // phases 0..7
inline constexpr int kIntervalMs = 50;
inline constexpr int kTurnStep = 5; // view-turn track-bar steps per tick

// The start of a run: axes to 0, wafer boxes clear, phase and tick to 0.
void Start(ViewState& state, RobotTestControls& controls);
// One tick of the timer.
void Tick(ViewState& state, RobotTestControls& controls);

} // namespace robot_test
} // namespace kelvane
