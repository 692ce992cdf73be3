#pragma once
// A loaded script as a timeline to scrub: the state at any tick, exactly as playing up to it
// gives, found from the nearest state kept on the way rather than by replaying from the
// start. The states live on a headless control set and a copy of the layout's equipment;
// a front end copies the one it shows onto its own panel.
//
// Tick 0 is the script's start (its settings applied and the steps that take no tick landed);
// tick n is the state after n ticks of playing. A script that plays several passes has them
// all on its timeline; a looping script has one pass, and playing past its end starts it
// again at tick 0. A script that stops at a wafer that could not pass ends at that tick.
#include "layout/Equipment.h"
#include "script/Script.h"
#include "script/ScriptPlayer.h"
#include "state/ControlSet.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::script {

class Timeline {
  public:
    // Ticks between kept states: a seek replays fewer than this many ticks.
    static constexpr int kKeepEvery = 40;

    // `start`: the controls before the script's settings (the start values, then the
    // layout's); `equipment`: the layout's equipment as it starts, if the script plays on one,
    // with its selected robot's axes in `start` (the first robot is selected when none is).
    // Plays the whole timeline once, keeping a state every kKeepEvery ticks.
    Timeline(Script script, const ControlSet& start, std::optional<layout::Equipment> equipment);

    // The last tick: the timeline runs from 0 to length().
    int length() const { return length_; }
    bool loops() const { return script_->loop; }
    int at() const { return at_; }
    double seconds() const { return double(at_) / kTicksPerSecond; }
    double totalSeconds() const { return double(length_) / kTicksPerSecond; }

    // Moves to `tick` (held within 0 to length()).
    void seek(int tick);
    // One tick on; at the end a looping script goes back to tick 0 and anything else stays
    // (false then).
    bool advance();
    // One tick back, or stays at 0 (false then).
    bool back();

    // Where playing has got to when tick `due` is due, counted on from tick 0 without
    // wrapping: a looping script starts again at tick 0 one tick after its last; another
    // stops at its last, and playing ends there.
    struct PlayedTo {
        int tick;
        bool ended;
    };
    PlayedTo playedTo(std::int64_t due) const;

    // The state at the present tick.
    const ControlSet& controls() const { return now_.controls; }
    const layout::Equipment* equipment() const {
        return now_.equipment ? &*now_.equipment : nullptr;
    }
    // The line in the script of the step playing at the present tick (the last step's at the
    // end), or 0 for a script without steps.
    int line() const;
    // Why the script stops at its end (a wafer that could not pass), or empty; said once the
    // present tick is the end.
    std::string failure() const;

    const Script& script() const { return *script_; }

  private:
    struct State {
        ControlSet controls;
        std::optional<layout::Equipment> equipment;
        ScriptPlayer player;
        int tick = 0;
    };
    void step(State& state) const;

    std::shared_ptr<const Script> script_;
    std::vector<State> kept_; // kept_[i] is the state at tick i * kKeepEvery
    State now_;
    int at_ = 0;
    int length_ = 0;
    std::string failure_;
    int failureLine_ = 0;
};

} // namespace kelvane::script
