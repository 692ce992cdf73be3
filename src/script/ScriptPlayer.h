#pragma once
// Plays a script on the panel's controls, one 50 ms tick at a time, as the robot test does:
// the window's widgets, the snapshot tool's headless control set and the tests all drive it
// the same way.
#include "layout/Equipment.h"
#include "script/Script.h"
#include "state/ControlSet.h"

namespace kelvane::script {

// Sets one NAME.PART key on the layout's equipment: the selected robot's through the panel.
// A name the layout does not have is ignored (checkEquipment reports it beforehand).
void applyEquipment(const EquipmentValue& value, PanelControls& controls,
                    layout::Equipment& equipment);

class ScriptPlayer {
  public:
    explicit ScriptPlayer(Script script) : script_(std::move(script)) {}

    // Sets the script's start values and goes back to its first step. `equipment` is the
    // layout the script's NAME.PART keys act on (checked beforehand with checkEquipment);
    // without one those keys do nothing.
    void start(PanelControls& controls, layout::Equipment* equipment = nullptr);

    // One tick. A move's tick k of n puts each bar at start + (target - start) * k / n,
    // divided as integers toward zero (as the robot test computes its positions), so the
    // last tick lands exactly on the target; `start` is where the bar stood when the move
    // began. A set changes its controls in its one tick. With "Rotate" checked the view turns
    // as it does in the robot test. False once a script without loop has played its last
    // tick (then the tick does nothing).
    bool tick(PanelControls& controls, layout::Equipment* equipment = nullptr);

    bool finished() const { return finished_; }
    const Script& script() const { return script_; }

  private:
    Script script_;
    std::size_t step_ = 0;
    int tick_ = 0;          // ticks of the current step done
    std::vector<int> from_; // the bars' positions as the current move began
    std::vector<int> fromEquipment_;
    bool finished_ = false;
};

} // namespace kelvane::script
