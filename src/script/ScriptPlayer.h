#pragma once
// Plays a script on the panel's controls, one 50 ms tick at a time, as the robot test does:
// the window's widgets, the snapshot tool's headless control set and the tests all drive it
// the same way.
#include "layout/Equipment.h"
#include "script/Script.h"
#include "state/ControlSet.h"

#include <memory>

namespace kelvane::script {

// Sets one NAME.PART key on the layout's equipment: the selected robot's through the panel.
// A name the layout does not have is ignored (checkEquipment reports it beforehand).
void applyEquipment(const EquipmentValue& value, PanelControls& controls,
                    layout::Equipment& equipment);

// Where T (in tenths of a degree) ends when it turns from `from` toward the angle `to` the way
// `turn` says: a position beyond 0 to 3600 when the turn passes 0; the shorter way goes the
// way the numbers go when both are half a turn.
int turnTarget(int from, int to, Turn turn);
// T's position for the panel: within 0 to 3600.
int wrapTurn(int position);

class ScriptPlayer {
  public:
    explicit ScriptPlayer(Script script)
        : script_(std::make_shared<const Script>(std::move(script))) {}
    // Copies share the script: a copy is a cheap bookmark of where playing stands.
    explicit ScriptPlayer(std::shared_ptr<const Script> script) : script_(std::move(script)) {}

    // Sets the script's start values and goes back to its first step; steps that take no tick
    // at its start land at once. `equipment` is the
    // layout the script's NAME.PART keys act on (checked beforehand with checkEquipment);
    // without one those keys do nothing.
    void start(PanelControls& controls, layout::Equipment* equipment = nullptr);

    // One tick. A move's tick k of n puts each bar at start + (target - start) * k / n,
    // divided as integers toward zero (as the robot test computes its positions), so the
    // last tick lands exactly on the target; `start` is where the bar stood when the move
    // began. A set changes its controls in its one tick. With "Rotate" checked the view turns
    // as it does in the robot test. Steps that take no tick land at the end of the tick
    // before them. Each pass of a loop starts from the script's start values again, in its
    // first tick. False once a script without loop has played its last tick (then the tick
    // does nothing).
    bool tick(PanelControls& controls, layout::Equipment* equipment = nullptr);

    bool finished() const { return finished_; }
    // Why playing stopped before its end (a wafer that could not pass), or empty.
    const std::string& failure() const { return failure_; }
    const Script& script() const { return *script_; }
    // The step whose tick played last (the first step before any tick), as an index into the
    // script's steps.
    std::size_t playedStep() const { return played_; }

  private:
    // The start values and the steps that take no tick before the first that does.
    void begin(PanelControls& controls, layout::Equipment* equipment);
    // Lands the steps that take no tick from step_ on; at the end of a pass goes back to the
    // first step (or finishes).
    void skipInstant(PanelControls& controls, layout::Equipment* equipment);

    std::shared_ptr<const Script> script_;
    bool restart_ = false; // the next tick starts a new pass
    int pass_ = 0;         // passes done
    std::size_t step_ = 0;
    std::size_t played_ = 0;
    int tick_ = 0;          // ticks of the current step done
    std::vector<int> from_; // the bars' positions as the current move began
    std::vector<int> fromEquipment_, toEquipment_;
    bool finished_ = false;
    std::string failure_;
};

} // namespace kelvane::script
