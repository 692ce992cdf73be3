/*
 * Plays a script tick by tick. start resets the counters and hands over to begin, which applies
 * the script's start values and lands the zero-tick steps through skipInstant. Each tick then
 * advances the current step, moving bars and equipment axes from the positions captured when a
 * move began. skipInstant runs after every step's last tick, so steps that take no tick land in
 * the same call; at a pass's end it decides whether the next tick restarts through begin or
 * playing finishes. Turn axes go through turnTarget to pick a direction and through wrapTurn to
 * bring each value back into the panel's range.
 */
#include "script/ScriptPlayer.h"

#include "state/RobotTest.h"

namespace kelvane::script {
namespace {

// A robot axis's position now, or nothing when the key names no robot of the layout.
std::optional<int> equipmentAxis(const EquipmentKey& k, const PanelControls& controls,
                                 const layout::Equipment& equipment) {
    // Only robots have axes, so a station name or a wafer key gives nothing here.
    const auto robot = equipment.robot(k.name);
    if (!robot || !k.axis) return std::nullopt;
    return layout::axisField(equipment.axes(*robot, controls), *k.axis);
}

constexpr int kFullTurn = 3600;

bool isTurn(const EquipmentKey& k) { return k.axis == TrackBar::RBT_TAxis; }

// Tick k of n along a profile that speeds up evenly for the part `ramp` of the time, runs at
// its speed and brakes as it sped up; toward zero as the linear moves, landing on `to`.
int profiled(long long from, long long to, int k, int n, double ramp) {
    // The last tick, and any beyond it, lands exactly on `to`, with nothing left over from the
    // double arithmetic.
    if (k >= n) return static_cast<int>(to);
    const double u = double(k) / n, top = 1 / (1 - ramp);
    // The pieces meet: at u = ramp both give top * ramp / 2, and at u = 1 the last gives 1.
    // Example: ramp 0.25, n 4, from 0 to 600 gives top 4/3, so ticks 1, 2 and 3 give f = 1/6, 1/2
    // and 5/6 and positions 100, 300 and 500, then 600.
    const double f = u < ramp       ? top * u * u / (2 * ramp)
                     : u > 1 - ramp ? 1 - top * (1 - u) * (1 - u) / (2 * ramp)
                                    : top * (u - ramp / 2);
    // Converting to long long drops the fraction toward zero, as the linear case's integer
    // division does.
    return static_cast<int>(from + static_cast<long long>((to - from) * f));
}

} // namespace

int wrapTurn(int position) {
    // Values from 0 to 3600 inclusive pass unchanged; anything else folds into 0 to 3599, e.g.
    // -100 gives 3500 and 3700 gives 100.
    if (position >= 0 && position <= kFullTurn) return position;
    return (position % kFullTurn + kFullTurn) % kFullTurn;
}

int turnTarget(int from, int to, Turn turn) {
    if (turn == Turn::Direct) return to;
    // up is the distance the way the numbers grow; down reaches the same angle the other way, as a
    // negative distance. Example: from 3500 to 100 gives up 200 and down -3400, so the shorter way
    // ends at 3700 and Down ends at 100.
    const int up = ((to - from) % kFullTurn + kFullTurn) % kFullTurn; // 0 to 3599
    const int down = up == 0 ? 0 : up - kFullTurn;
    switch (turn) {
    case Turn::Up: return from + up;
    case Turn::Down: return from + down;
    // When from and to already match, the axis stays; at exactly half a turn it goes down.
    case Turn::Long: return from + (up == 0 ? 0 : up > kFullTurn / 2 ? up : down);
    default:
        // `to` itself: from 3500 to 1700 goes down, from 100 to 1900 goes up.
        if (up == kFullTurn / 2) return to; // half a turn: the way the numbers go
        return from + (up < kFullTurn / 2 ? up : down);
    }
}

void applyEquipment(const EquipmentValue& e, PanelControls& controls,
                    layout::Equipment& equipment) {
    // A name that is both a robot and a station acts as the robot; a station takes only wafer
    // keys, so an axis key on a station is dropped.
    if (const auto robot = equipment.robot(e.key.name)) {
        if (e.key.axis)
            equipment.setAxis(*robot, *e.key.axis, e.value, controls);
        else
            equipment.setRobotWafer(*robot, e.key.wafer, e.value != 0, controls);
    } else if (const auto station = equipment.station(e.key.name)) {
        if (!e.key.axis) equipment.setStationWafer(*station, e.key.wafer, e.value != 0);
    }
}

void ScriptPlayer::start(PanelControls& controls, layout::Equipment* equipment) {
    pass_ = 0;
    played_ = 0;
    failure_.clear();
    // A script without steps is finished at once, before any of its settings are applied.
    finished_ = script_->steps.empty();
    if (!finished_) begin(controls, equipment);
}

void ScriptPlayer::begin(PanelControls& controls, layout::Equipment* equipment) {
    // Runs again at the start of each pass, so every pass begins from the script's settings
    // whatever the previous pass left.
    applySettings(controls, script_->settings);
    if (equipment)
        for (const EquipmentValue& e : script_->equipmentSettings)
            applyEquipment(e, controls, *equipment);
    step_ = 0;
    tick_ = 0;
    restart_ = false;
    skipInstant(controls, equipment);
}

void ScriptPlayer::skipInstant(PanelControls& controls, layout::Equipment* equipment) {
    while (step_ < script_->steps.size() && script_->steps[step_].ticks == 0) {
        const Step& step = script_->steps[step_++];
        if (step.kind == Step::Kind::Fail) {
            // Points at the failing step itself, since step_ has already moved past it.
            played_ = step_ - 1;
            failure_ = step.failure;
            finished_ = true;
            return;
        }
        if (step.kind != Step::Kind::Move) continue; // a set always takes its tick
        // A zero-tick move jumps straight to its targets; a turn's value is only wrapped, with no
        // turnTarget, since there is no path to choose.
        for (const MoveTarget& t : step.targets)
            controls.setPosition(t.bar, t.position);
        for (std::size_t i = 0; equipment && i < step.equipment.size(); ++i) {
            EquipmentValue at = step.equipment[i];
            if (isTurn(at.key)) at.value = wrapTurn(at.value);
            applyEquipment(at, controls, *equipment);
        }
    }
    if (step_ < script_->steps.size()) return;
    step_ = 0;
    ++pass_;
    // With passes 3 the count reads 1, 2, then 3 after each pass: restart after the first two,
    // finish after the third.
    restart_ = script_->loop || pass_ < script_->passes;
    // A pass takes at least one tick (the reader sees to that); without one nothing plays.
    finished_ = !restart_ || script_->ticks() == 0;
}

bool ScriptPlayer::tick(PanelControls& controls, layout::Equipment* equipment) {
    if (finished_) return false;
    // A pending restart is taken up here, not at the pass's end, so the start values land in the
    // new pass's first tick.
    if (restart_) begin(controls, equipment);
    const Step& step = script_->steps[step_];
    played_ = step_;
    if (step.kind == Step::Kind::Fail) { // the only step of its pass takes its one tick
        failure_ = step.failure;
        finished_ = true;
        return false;
    }
    // Starting points are captured once, on a move's first tick, so every later tick interpolates
    // from the same origin.
    if (tick_ == 0 && step.kind == Step::Kind::Move) {
        from_.clear();
        for (const MoveTarget& t : step.targets)
            from_.push_back(controls.position(t.bar));
        fromEquipment_.clear();
        toEquipment_.clear();
        for (const EquipmentValue& e : step.equipment) {
            // Without a matching robot axis (a wafer key or an unknown name), the value starts at
            // its target and so stays put; without equipment nothing is applied, so the 0 is never
            // used.
            const int from =
                equipment ? equipmentAxis(e.key, controls, *equipment).value_or(e.value) : 0;
            fromEquipment_.push_back(from);
            toEquipment_.push_back(isTurn(e.key) ? turnTarget(from, e.value, e.turn) : e.value);
        }
    }
    // tick_ runs from 1 to step.ticks in the switch below, so the final tick covers the full
    // distance.
    ++tick_;
    switch (step.kind) {
    case Step::Kind::Move:
        for (std::size_t i = 0; i < step.targets.size(); ++i) {
            const long long from = from_[i], to = step.targets[i].position;
            controls.setPosition(step.targets[i].bar,
                                 static_cast<int>(from + (to - from) * tick_ / step.ticks));
        }
        for (std::size_t i = 0; equipment && i < step.equipment.size(); ++i) {
            const long long from = fromEquipment_[i], to = toEquipment_[i];
            EquipmentValue at = step.equipment[i];
            at.value = step.ramp > 0 ? profiled(from, to, tick_, step.ticks, step.ramp)
                                     : static_cast<int>(from + (to - from) * tick_ / step.ticks);
            // A turn's path may pass 3600 or go below 0 (e.g. 3500 toward 3700); wrapping each
            // tick's value keeps the panel in range.
            if (isTurn(at.key)) at.value = wrapTurn(at.value);
            applyEquipment(at, controls, *equipment);
        }
        break;
    case Step::Kind::Set:
        // A set acts on its first tick only; its remaining ticks hold the controls.
        if (tick_ == 1) {
            applySettings(controls, step.settings);
            if (equipment)
                for (const EquipmentValue& e : step.equipment)
                    applyEquipment(e, controls, *equipment);
        }
        break;
    case Step::Kind::Wait:
    case Step::Kind::Transfer:    // expanded to moves before it plays
    case Step::Kind::Fail: break; // takes no tick
    }
    // Turns the view on every tick that plays, whatever the step.
    if (controls.checked(CheckBox::RBT_Test_Rotate)) robot_test::TurnView(controls);
    // After a step's last tick the following zero-tick steps land at once; this tick still returns
    // true even when that finished playing.
    if (tick_ >= step.ticks) {
        tick_ = 0;
        ++step_;
        skipInstant(controls, equipment);
    }
    return true;
}

} // namespace kelvane::script
