/*
 * Turns a script's transfer steps (goto, pick, place, swap, by, named poses) and its zero-second
 * robot moves into plain Move, Set, Wait and Fail steps for one layout. An Expander walks the
 * steps in order and keeps its own state: every robot's axes and hand wafers, every station slot's
 * wafer, when each slot's processing ends, and the running total of seconds. Each step updates
 * that state and emits the steps it becomes. expandTransfers drives the walk and stops at the
 * first Fail. It then puts start settings before the script's own, replaces the steps and gives
 * out ticks again. Mistakes in the script are thrown as Problems and come back as located
 * messages.
 */
#include "script/Transfer.h"

#include "check/Kinematics.h"
#include "layout/Equipment.h"
#include "script/ScriptParser.h"
#include "script/ScriptPlayer.h"
#include "script/YamlSupport.h"
#include "state/ControlCodec.h"
#include "state/Messages.h"
#include "state/Suggest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvane::script {
namespace {

using detail::Problem;

// The axes of a robot as indices. This order is the one used with layout::axisBar, kAxisNames and
// each robot's speed and accel arrays.
enum Axis { R1, R2, Z, T, X };
constexpr const char* kAxisNames[] = {"R1", "R2", "Z", "T", "X"};

// position() turns a readout value into a control position by dividing by the axis scale and
// rounding to nearest; with a scale of 0.01, 1.234 becomes 123.4 and then 123.
double scaleOf(int axis) { return controlInfo(layout::axisBar(axis)).scale; }
int position(int axis, double value) {
    return static_cast<int>(std::lround(value / scaleOf(axis)));
}

// Any layout model other than DualScara and FrogLeg is treated as a single-arm SCARA by the
// kinematics.
RobotModel sceneModel(layout::RobotModel m) {
    switch (m) {
    case layout::RobotModel::DualScara: return RobotModel::DualArmScara;
    case layout::RobotModel::FrogLeg: return RobotModel::FrogLeg;
    default: return RobotModel::SingleArmScara;
    }
}

// Formats into a 64-byte buffer; snprintf cuts off anything longer.
std::string decimals(double v, int places) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, v);
    return text;
}

// A transfer step, or a move of robot axes in their own time: worked out for the layout.
bool needsLayout(const Step& s) {
    return s.kind == Step::Kind::Transfer || (s.kind == Step::Kind::Move && s.seconds == 0);
}

// One axis of one robot going to a position.
struct Target {
    // robot indexes layout_.robots, axis is an Axis index, and position is in control units; a T
    // position is resolved against the current angle later, in motion.
    int robot, axis, position;
};

// Follows the robots' axes and the wafers through the script and writes the transfer steps
// out as moves and sets.
class Expander {
  public:
    // Starts from the layout's axes and wafers, then applies the script's equipmentSettings, so
    // the state followed here begins where the script begins. Every ready_ entry starts at 0, so
    // every wafer in a slot can be picked at once.
    Expander(const Script& script, const layout::Layout& layout)
        : script_(script), layout_(layout), driven_(layout.robots.size(), false) {
        for (const layout::Robot& r : layout.robots)
            robots_.push_back(r.axes);
        for (const layout::Station& s : layout.stations) {
            slots_.push_back(s.wafers);
            ready_.emplace_back(s.wafers.size(), 0.0);
        }
        for (const EquipmentValue& e : script.equipmentSettings)
            track(e);
    }

    std::vector<Step> steps;
    bool failed = false; // a Fail step ends `steps`
    const std::vector<bool>& driven() const { return driven_; }

    // line_ and at_ are set before any work, so emitted steps and thrown messages point at the
    // source step.
    void step(const Step& s) {
        if (s.kind == Step::Kind::Move && s.seconds == 0) {
            line_ = s.line;
            std::vector<Target> targets;
            for (const EquipmentValue& e : s.equipment) {
                // at_ moves to each key, so a wrong robot name is reported at that key.
                at_ = {e.key.line, e.key.column};
                targets.push_back({robotNamed(e.key.name), axisIndex(*e.key.axis), e.value});
            }
            motion(targets, s.turn);
            return;
        }
        // Other steps pass through unchanged, but their values still change the followed state, so
        // later transfers start from where those steps leave the robots and slots.
        if (s.kind != Step::Kind::Transfer) {
            for (const EquipmentValue& e : s.equipment)
                track(e);
            emit(s);
            return;
        }
        const Transfer& t = *s.transfer;
        line_ = s.line;
        at_ = {t.line, t.column};
        switch (t.kind) {
        case Transfer::Kind::Pose: pose(t, s.turn); break;
        case Transfer::Kind::By: by(t, s); break;
        case Transfer::Kind::Goto: {
            const int robot = robotOf(t);
            // Goto uses arm 1 when the step names none, and ends with the hand at the lower of the
            // two heights (over is false).
            goTo(robot, arm(robot, t, 1), t, false, s.turn);
            break;
        }
        case Transfer::Kind::Pick:
        case Transfer::Kind::Place: {
            const int robot = robotOf(t);
            // Pick and place share one path; only the pick flag and the height the hand goes in at
            // differ.
            transfer(robot, arm(robot, t, 1), t, t.kind == Transfer::Kind::Pick, s.turn);
            break;
        }
        case Transfer::Kind::Swap: swap(t, s.turn); break;
        }
    }

  private:
    const Script& script_;
    const layout::Layout& layout_;
    std::vector<layout::Axes> robots_;
    std::vector<std::vector<bool>> slots_;
    std::vector<bool> driven_;
    std::vector<std::vector<double>> ready_; // per slot: when its wafer's processing ends
    double seconds_ = 0;                     // the running total of the steps' seconds
    int line_ = 0;
    std::pair<int, int> at_; // the transfer's body, for messages

    // Every step goes out here, so the running total is the one the ticks are given from.
    void emit(Step s) {
        seconds_ += s.seconds;
        steps.push_back(std::move(s));
    }

    // Before a pick's arm goes in: the robot waits, ready in front of the station, until the
    // wafer there has finished processing.
    void awaitProcess(int robot, int arm, int station, int slot) {
        // Slots are numbered from 1. left is the time still needed from the running total; the
        // 1e-9 tolerance keeps rounding from emitting a zero-length wait. With ready at 12.0 s and
        // seconds_ at 9.5 s, a 2.5 s Wait goes out.
        const double left = ready_[std::size_t(station)][std::size_t(slot - 1)] - seconds_;
        if (left <= 1e-9) return;
        Step s;
        s.kind = Step::Kind::Wait;
        s.line = line_;
        s.seconds = left;
        s.handling = Handling{Handling::Kind::ProcessWait,
                              layout_.robots[std::size_t(robot)].name,
                              layout_.stations[std::size_t(station)].name,
                              arm,
                              slot,
                              false};
        emit(std::move(s));
    }

    Problem problem(std::string message) const {
        return {at_.first, at_.second, std::move(message)};
    }

    // A linear search by name; when names repeat, the first one wins.
    std::optional<int> robotIndex(const std::string& name) const {
        for (std::size_t i = 0; i < layout_.robots.size(); ++i)
            if (layout_.robots[i].name == name) return static_cast<int>(i);
        return std::nullopt;
    }
    std::optional<int> stationIndex(const std::string& name) const {
        for (std::size_t i = 0; i < layout_.stations.size(); ++i)
            if (layout_.stations[i].name == name) return static_cast<int>(i);
        return std::nullopt;
    }

    // true lists robot names and false lists station names; both feed closest() for the suggestion
    // in a message.
    std::vector<std::string> names(bool robots) const {
        std::vector<std::string> out;
        if (robots)
            for (const layout::Robot& r : layout_.robots)
                out.push_back(r.name);
        else
            for (const layout::Station& s : layout_.stations)
                out.push_back(s.name);
        return out;
    }

    int robotOf(const Transfer& t) const { return robotNamed(t.robot); }

    // An unknown name throws, naming the closest robot name in the layout.
    int robotNamed(const std::string& name) const {
        if (const auto r = robotIndex(name)) return *r;
        throw problem("no robot " + quoted(name) + " in the layout; did you mean " +
                      quoted(closest(name, names(true))) + "?");
    }

    // The arm count comes from the kinematics for the robot's model. An arm of 0 means the step
    // named none and `otherwise` is used; a number above the count throws.
    int arm(int robot, const Transfer& t, int otherwise) const {
        const int count =
            kinematics::armCount(sceneModel(layout_.robots[std::size_t(robot)].model));
        if (t.arm > count) throw problem(t.robot + " has no arm " + std::to_string(t.arm));
        return t.arm ? t.arm : otherwise;
    }

    // What the scripts's own keys do to the robots and wafers followed here.
    void track(const EquipmentValue& e) {
        // A robot key with an axis sets that axis; T is resolved with the value's turn and then
        // wrapped, as motion records it. A robot key without an axis sets a hand's wafer: 1 for
        // arm 1, any other number for arm 2. For a station, only wafer keys within its slots
        // count; anything else is ignored.
        if (const auto r = robotIndex(e.key.name)) {
            layout::Axes& a = robots_[std::size_t(*r)];
            if (e.key.axis) {
                int& v = layout::axisField(a, *e.key.axis);
                v = e.key.axis == TrackBar::RBT_TAxis ? wrapTurn(turnTarget(v, e.value, e.turn))
                                                      : e.value;
            } else {
                (e.key.wafer == 1 ? a.wafer1 : a.wafer2) = e.value != 0;
            }
        } else if (const auto s = stationIndex(e.key.name)) {
            if (!e.key.axis && e.key.wafer >= 1 &&
                e.key.wafer <= int(slots_[std::size_t(*s)].size())) {
                slots_[std::size_t(*s)][std::size_t(e.key.wafer - 1)] = e.value != 0;
                ready_[std::size_t(*s)][std::size_t(e.key.wafer - 1)] = 0; // set, not processed
            }
        }
    }

    // The key carries at_, so the emitted step refers back to the transfer it came from.
    EquipmentKey key(const std::string& name, int axis) const {
        EquipmentKey k;
        k.name = name;
        k.axis = layout::axisBar(axis);
        k.line = at_.first;
        k.column = at_.second;
        return k;
    }

    // One move of all the targets together; it takes the time of the slowest axis's profile,
    // or `seconds` when given.
    void motion(const std::vector<Target>& targets, Turn turn, double seconds = 0) {
        Step s;
        s.kind = Step::Kind::Move;
        s.line = line_;
        double needed = 0, ramp = 0;
        for (const Target& t : targets) {
            layout::Axes& a = robots_[std::size_t(t.robot)];
            int& now = layout::axisField(a, layout::axisBar(t.axis));
            // Only T is resolved through the turn; the other axes go straight to their position.
            const int to = t.axis == T ? turnTarget(now, t.position, turn) : t.position;
            // An axis already at its target adds nothing, and a robot counts as driven only when
            // one of its axes really moves.
            if (to == now) continue;
            driven_[std::size_t(t.robot)] = true;
            const layout::Robot& r = layout_.robots[std::size_t(t.robot)];
            const AxisSpeed limit{r.speed[std::size_t(t.axis)], r.accel[std::size_t(t.axis)]};
            // The distance is in readout units, the units the robot's speed and accel limits use.
            const double distance = std::abs(to - now) * scaleOf(t.axis);
            // The slowest axis sets both the time and the ramp; with axes needing 1.2 s and 0.8 s,
            // the move takes 1.2 s with the first axis's ramp.
            if (const double time = profileSeconds(distance, limit); time > needed) {
                needed = time;
                ramp = profileRamp(distance, limit);
            }
            // The step keeps the asked position and the turn (Direct for axes other than T), while
            // the followed state keeps the resolved value, with T wrapped.
            s.equipment.push_back({key(r.name, t.axis), t.position,
                                   t.axis == T ? turn : Turn::Direct});
            now = t.axis == T ? wrapTurn(to) : to;
        }
        // When nothing moves, no step is emitted, so no empty moves reach the player.
        if (s.equipment.empty()) return;
        // Given seconds move linearly; otherwise every axis follows the slowest one's profile.
        s.seconds = seconds > 0 ? seconds : needed;
        s.ramp = seconds > 0 ? 0 : ramp;
        emit(std::move(s));
    }

    // The wafer passes between a hand and a slot, in one tick.
    void handOver(int robot, int arm, int station, int slot, bool toHand) {
        Step s;
        s.kind = Step::Kind::Set;
        s.line = line_;
        // A hand-over lasts exactly one tick.
        s.seconds = 1.0 / kTicksPerSecond;
        EquipmentKey hand = key(layout_.robots[std::size_t(robot)].name, R1);
        // Dropping the axis makes the key name a wafer; R1 is only there to fill key().
        hand.axis.reset();
        hand.wafer = arm;
        EquipmentKey rest = key(layout_.stations[std::size_t(station)].name, R1);
        rest.axis.reset();
        rest.wafer = slot;
        // A pick gives the hand 1 and the slot 0; a place does the reverse.
        s.equipment = {{hand, toHand ? 1 : 0, Turn::Direct}, {rest, toHand ? 0 : 1, Turn::Direct}};
        s.handling = Handling{Handling::Kind::HandOver, hand.name, rest.name, arm, slot, toHand};
        // The two values are tracked before emitting, so the next transfer sees the wafer where it
        // now is.
        for (const EquipmentValue& e : s.equipment)
            track(e);
        emit(std::move(s));
        // A wafer put down starts processing as its hand-over ends.
        if (!toHand)
            ready_[std::size_t(station)][std::size_t(slot - 1)] =
                seconds_ + layout_.stations[std::size_t(station)].process;
    }

    // All fields are control positions: T angle, track X, extension of the arm's radial axis, and
    // the Z heights a hand passes under and over the slot.
    struct Reach {
        int t, x, radial, zUnder, zOver;
    };

    // The axes that put the wafer on `arm` on the station's slot, with the heights a hand
    // passes under and over it.
    Reach reach(int robot, int arm, const Transfer& t) {
        const auto station = stationIndex(t.station);
        if (!station)
            throw problem("no station " + quoted(t.station) + " in the layout; did you mean " +
                          quoted(closest(t.station, names(false))) + "?");
        const layout::Station& st = layout_.stations[std::size_t(*station)];
        // A slot above the station's count throws; the message uses "slot" or "slots" to match the
        // count.
        if (t.slot > st.slotCount)
            throw problem("slot " + std::to_string(t.slot) + " out of range: " + st.name + " has " +
                          std::to_string(st.slotCount) + (st.slotCount == 1 ? " slot" : " slots"));
        const layout::Robot& r = layout_.robots[std::size_t(robot)];
        const layout::Axes& a = robots_[std::size_t(robot)];
        // The kinematics robot is built from the followed axes, converted to readout units, so the
        // reach is worked out from where the robot is now.
        kinematics::Robot k{sceneModel(r.model),
                            r.x,
                            r.y,
                            r.heading,
                            r.track,
                            {a.R1 * scaleOf(R1), a.R2 * scaleOf(R2), a.Z * scaleOf(Z),
                             a.T * scaleOf(T), a.X * scaleOf(X)}};
        // A slot's height is the station height plus one pitch per slot below it; with height 100,
        // pitch 10 and slot 3, the rest is at 120.
        const kinematics::FloorPoint rest{st.x, st.y, st.height + (t.slot - 1) * double(st.pitch)};
        const auto found = kinematics::reach(k, arm, rest, {r.name, st.name});
        // An unreachable rest throws the kinematics' own message.
        if (!found) throw problem(found.error());
        const kinematics::Axes& to = found.value();
        // Only arm 2 of a dual-arm SCARA uses R2; every other case uses R1.
        const bool second = k.model == RobotModel::DualArmScara && arm == 2;
        const auto ranges = kinematics::AxisRanges::fromControls();
        // Z heights are clamped to the control range before conversion, so a lift past an end
        // stays at that end.
        const auto z = [&](double v) {
            return position(Z, std::clamp(v, ranges.Z.min, ranges.Z.max));
        };
        // T is reduced modulo 3600, as by() does. The two heights lie half the station's lift
        // below and above the reach height.
        return {position(T, to.T) % 3600, position(X, to.X),
                position(second ? R2 : R1, second ? to.R2 : to.R1), z(to.Z - st.lift / 2.0),
                z(to.Z + st.lift / 2.0)};
    }

    // Makes the same R1/R2 choice as reach, in layout terms.
    int radialAxis(int robot, int arm) const {
        return layout_.robots[std::size_t(robot)].model == layout::RobotModel::DualScara && arm == 2
                   ? R2
                   : R1;
    }

    // Arms in, turned (and travelled) to face the station, the hand at the height it goes in.
    Reach goTo(int robot, int arm, const Transfer& t, bool over, Turn turn) {
        const Reach r = reach(robot, arm, t);
        // Retracting the arms, turning, the height and the track (only on track robots) all go in
        // one motion; R2 is retracted too on a dual SCARA.
        std::vector<Target> ready = {
            {robot, R1, 0}, {robot, T, r.t}, {robot, Z, over ? r.zOver : r.zUnder}};
        if (layout_.robots[std::size_t(robot)].model == layout::RobotModel::DualScara)
            ready.push_back({robot, R2, 0});
        if (layout_.robots[std::size_t(robot)].track) ready.push_back({robot, X, r.x});
        motion(ready, turn);
        return r;
    }

    // Arm 1 reads wafer1; any other arm reads wafer2.
    bool handFull(int robot, int arm) const {
        const layout::Axes& a = robots_[std::size_t(robot)];
        return arm == 1 ? a.wafer1 : a.wafer2;
    }

    // Ends the steps with a stop: a wafer cannot pass as the step asks.
    void fail(std::string why) {
        Step s;
        s.kind = Step::Kind::Fail;
        s.line = at_.first;
        s.column = at_.second;
        s.failure = std::move(why);
        emit(std::move(s));
        // expandTransfers watches this flag and feeds no further steps.
        failed = true;
    }

    // Pick: in under the wafer, lift it off, out. Place: in over the rest, lower, out.
    void transfer(int robot, int arm, const Transfer& t, bool pick, Turn turn) {
        reach(robot, arm, t); // out of reach is a mistake in the script, found first
        // The station exists, since reach() would have thrown otherwise.
        const int station = *stationIndex(t.station);
        const bool full = slots_[std::size_t(station)][std::size_t(t.slot - 1)];
        const std::string hand = t.robot + "'s arm " + std::to_string(arm);
        const std::string slot = t.station + " slot " + std::to_string(t.slot);
        // These wafer-state checks end the script with a Fail step rather than throwing, since
        // they depend on where the wafers are at this point of the run. The first failing check
        // gives the reason.
        if (pick && handFull(robot, arm)) return fail(hand + " already holds a wafer");
        if (pick && !full) return fail(slot + " holds no wafer to pick");
        if (!pick && !handFull(robot, arm)) return fail(hand + " holds no wafer to place");
        if (!pick && full) return fail(slot + " already holds a wafer");
        // A pick goes in below the wafer and a place goes in above the rest.
        const Reach r = goTo(robot, arm, t, !pick, turn);
        // The process wait comes after the robot is in front of the station and before the arm
        // reaches in.
        if (pick) awaitProcess(robot, arm, station, t.slot);
        const int radial = radialAxis(robot, arm);
        // The arm extends, then Z crosses to the other height, which lifts the wafer off or lowers
        // it on. The hand-over takes one tick, then the arm retracts.
        motion({{robot, radial, r.radial}}, turn);
        motion({{robot, Z, pick ? r.zOver : r.zUnder}}, turn);
        handOver(robot, arm, *stationIndex(t.station), t.slot, pick);
        motion({{robot, radial, 0}}, turn);
    }

    void swap(const Transfer& t, Turn turn) {
        const int robot = robotOf(t);
        if (layout_.robots[std::size_t(robot)].model != layout::RobotModel::DualScara)
            throw problem("swap needs a dual-arm robot; " + t.robot +
                          " has one hand that reaches out: use pick and place");
        // The empty hand picks when one holds a wafer; else arm 1, or the one the step names.
        int picker = arm(robot, t, 1);
        // With arm 1 full and arm 2 empty, arm 2 picks and arm 1 then places. When both hands are
        // empty or both full, the named arm (or arm 1) picks, and the checks in transfer decide.
        if (!t.arm && handFull(robot, 1) != handFull(robot, 2)) picker = handFull(robot, 1) ? 2 : 1;
        transfer(robot, picker, t, true, turn);
        // 3 - picker is the other arm. It places only if the pick did not end the script.
        if (!failed) transfer(robot, 3 - picker, t, false, turn);
    }

    void pose(const Transfer& t, Turn turn) {
        const auto p = std::find_if(script_.poses.begin(), script_.poses.end(),
                                    [&](const Pose& pose) { return pose.name == t.pose; });
        std::vector<Target> targets;
        // Each of the pose's axis values becomes one target, and all of them move together in one
        // motion.
        for (const EquipmentValue& e : p->axes) {
            at_ = {e.key.line, e.key.column};
            const int robot = robotNamed(e.key.name);
            targets.push_back({robot, axisIndex(*e.key.axis), e.value});
        }
        motion(targets, turn);
    }

    // Maps a bar back to its Axis index; a bar that is not found falls back to R1.
    static int axisIndex(TrackBar bar) {
        for (int i = 0; i < 5; ++i)
            if (layout::axisBar(i) == bar) return i;
        return R1;
    }

    void by(const Transfer& t, const Step& s) {
        std::vector<Target> targets;
        // Without a T change the turn stays Short. The sign of a T change picks Up or Down, and
        // the last T entry decides.
        Turn turn = Turn::Short;
        for (const EquipmentValue& e : t.by) {
            at_ = {e.key.line, e.key.column};
            const int robot = robotNamed(e.key.name);
            const int axis = axisIndex(*e.key.axis);
            const int now = layout::axisField(robots_[std::size_t(robot)], *e.key.axis);
            if (axis == T) {
                // A change of T turns that way, by that much, within one turn.
                turn = e.value >= 0 ? Turn::Up : Turn::Down;
                // Wraps into 0..3599: 3500 + 200 gives 100, and 100 - 300 gives -200, then 3400.
                targets.push_back({robot, T, ((now + e.value) % 3600 + 3600) % 3600});
                continue;
            }
            const TrackBarInfo& info = controlInfo(*e.key.axis);
            const int to = now + e.value;
            // Other axes must stay within the control's limits; the message shows the readout with
            // 3 decimals for Z and X and 2 for the rest.
            if (to < info.minimum || to > info.maximum)
                throw problem("by takes " + e.key.name + "." + kAxisNames[axis] + " to " +
                              decimals(to * scaleOf(axis), axis == Z || axis == X ? 3 : 2) +
                              ", beyond its range " + readoutRange(*e.key.axis));
            targets.push_back({robot, axis, to});
        }
        // A step with its own seconds makes a linear move of that length; without them the profile
        // decides.
        motion(targets, turn, s.seconds);
    }
};

} // namespace

// The share of the time spent accelerating. With speed 100 and accel 200 the limit is 50: a
// distance of 200 takes 2.5 s, so the ramp is 0.5 / 2.5 = 0.2; up to 50 it is always 0.5.
double profileRamp(double distance, const AxisSpeed& limit) {
    if (distance <= limit.speed * limit.speed / limit.accel) return 0.5;
    return limit.speed / limit.accel / profileSeconds(distance, limit);
}

// Past the limit: reaching speed and braking take 2·speed/accel, and the cruise takes (distance −
// speed²/accel)/speed, which sums to distance/speed + speed/accel. A triangle over 32 with accel
// 200 takes 2·√0.16 = 0.8 s.
double profileSeconds(double distance, const AxisSpeed& limit) {
    if (distance <= 0) return 0;
    // Accelerating to full speed and braking from it cover speed^2 / accel together.
    if (distance <= limit.speed * limit.speed / limit.accel)
        return 2 * std::sqrt(distance / limit.accel);
    return distance / limit.speed + limit.speed / limit.accel;
}

std::optional<std::string> expandTransfers(Script& script, const layout::Layout* layout,
                                           const std::string& fileName) {
    const auto first = std::find_if(script.steps.begin(), script.steps.end(),
                                    [](const Step& s) { return needsLayout(s); });
    // A script with no transfers and no self-timed robot moves is left untouched and needs no
    // layout.
    if (first == script.steps.end()) return std::nullopt;
    // The message points at the transfer, or at the first key of a robot move.
    if (!layout)
        return detail::located(
            fileName, {first->transfer ? first->transfer->line : first->equipment.front().key.line,
                       first->transfer ? first->transfer->column
                                       : first->equipment.front().key.column,
                       "this step names robots and stations, but no layout is loaded: give the "
                       "script layout: FILE or open a layout first"});
    try {
        Expander expander(script, *layout);
        for (const Step& s : script.steps) {
            expander.step(s);
            if (expander.failed) break; // nothing after it plays
        }
        // The robots the transfers drive start every pass from the layout's start pose and
        // every wafer where the layout puts it; the script's own settings still win.
        std::vector<EquipmentValue> start;
        for (std::size_t i = 0; i < layout->robots.size(); ++i) {
            // Robots the walk never moved get no start settings.
            if (!expander.driven()[i]) continue;
            const layout::Robot& r = layout->robots[i];
            for (int axis = 0; axis < 5; ++axis) {
                EquipmentKey k;
                k.name = r.name;
                k.axis = layout::axisBar(axis);
                start.push_back({k, layout::axisField(r.axes, *k.axis), Turn::Direct});
            }
            for (int hand = 1; hand <= 2; ++hand) {
                EquipmentKey k;
                k.name = r.name;
                k.wafer = hand;
                start.push_back({k, hand == 1 ? r.axes.wafer1 : r.axes.wafer2, Turn::Direct});
            }
        }
        // Every station slot gets a start setting, whether or not anything touched it.
        for (const layout::Station& st : layout->stations)
            for (int slot = 1; slot <= st.slotCount; ++slot) {
                EquipmentKey k;
                k.name = st.name;
                k.wafer = slot;
                start.push_back({k, st.wafers[std::size_t(slot - 1)] ? 1 : 0, Turn::Direct});
            }
        script.equipmentSettings.insert(script.equipmentSettings.begin(), start.begin(),
                                        start.end());
        script.steps = std::move(expander.steps);
        // The new steps need their ticks again before the stop's time can be read.
        assignTicks(script);
        if (expander.failed) {
            Step& stop = script.steps.back();
            // The stop's start is the total minus its own ticks; with 500 ticks in all, a
            // zero-tick stop and kTicksPerSecond at 100, it reads "at 5.00 s".
            const int at = script.ticks() - stop.ticks;
            char when[32];
            std::snprintf(when, sizeof when, "at %.2f s: ", double(at) / kTicksPerSecond);
            stop.failure = detail::located(fileName, {stop.line, stop.column, when + stop.failure});
            // The located failure is kept on the script as well as on the stop step.
            script.failure = stop.failure;
        }
        if (script.ticks() > kMaxTicks)
            return detail::located(fileName, {1, 1, "the script's motion goes beyond one hour"});
        return std::nullopt;
    } catch (const Problem& p) {
        return detail::located(fileName, p);
    }
}

std::optional<std::string> prepareScript(Script& script, const layout::Layout* layout,
                                         const std::string& fileName) {
    // A problem with the equipment is reported before any expansion is tried.
    if (auto problem = checkEquipment(script, layout, fileName)) return problem;
    return expandTransfers(script, layout, fileName);
}

} // namespace kelvane::script
