/*
 * Parses a YAML motion script into a Script. A Reader walks the top-level mapping, reads poses
 * before steps so that goto can name them, and turns each step into a Move, Set, Wait or Transfer
 * step. Once all steps are read, it assigns their ticks. Problems are thrown as a Problem at a
 * YAML node's mark; parseScript catches the first and returns it located in the file. ROBOT.AXIS
 * and waferN keys are only checked for their form here; checkEquipment later checks their names
 * against a layout.
 */
#include "script/ScriptParser.h"

#include "layout/Equipment.h"
#include "script/YamlSupport.h"
#include "state/Messages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace kelvane::script {
namespace {

using namespace detail;

class Reader {
  public:
    // Filled in as read() walks the document; parseScript moves it out once read() returns without
    // throwing.
    Script script;

    // A null root means an empty document, and any root that is not a mapping is refused with its
    // kind named.
    void read(const YAML::Node& root) {
        if (root.IsNull())
            throw problemAt(root, "the script is empty: expected 'steps:' with a list of steps");
        if (!root.IsMap())
            throw problemAt(root, std::string("expected a mapping with 'steps:' (and optionally "
                                              "'settings:' and 'loop:'), got ") +
                                      kindName(root));
        std::optional<YAML::Node> steps, poses;
        // Keys are handled in the document's order, but steps and poses are only kept here and
        // read after the loop, so a pose written after the steps is still found.
        forEachKey(
            root, {"layout", "settings", "poses", "steps", "loop"},
            [&](const std::string& key, const YAML::Node& value) {
                if (key == "settings") {
                    if (!value.IsNull())
                        script.settings = settings(value, "settings", script.equipmentSettings);
                } else if (key == "layout") {
                    const YAML::Node k = keyNode(root, key);
                    script.layout = scalar(value, k, "layout", "a layout file's name");
                    if (script.layout.empty() || script.layout.size() > 4096 ||
                        script.layout.find('\0') != std::string::npos)
                        throw problemAt(value, "expected a layout file's name for layout");
                    // YAML marks count from 0; the stored line and column count from 1, as
                    // messages show them.
                    script.layoutLine = value.Mark().line + 1;
                    script.layoutColumn = value.Mark().column + 1;
                } else if (key == "steps") {
                    steps.emplace(value);
                } else if (key == "poses") {
                    poses.emplace(value);
                } else {
                    // A number is a count of passes (1 plays once), true is endless.
                    const auto n = value.IsScalar() ? parseNumber(value.Scalar()) : std::nullopt;
                    const auto loop =
                        value.IsScalar() && !n ? parseBool(value.Scalar()) : std::nullopt;
                    // A whole number from 0 to 1000 sets passes, with 0 counted as 1. For example,
                    // loop: 3 plays three passes and leaves loop false. Any scalar that is not a
                    // number must read as a boolean.
                    if (n && *n == std::floor(*n) && *n >= 0 && *n <= 1000) {
                        script.passes = std::max(1, static_cast<int>(*n));
                        return;
                    }
                    if (!loop)
                        throw problemAt(value, "expected true, false or a number of passes from "
                                               "1 to 1000 for loop, got " +
                                                   describe(value));
                    script.loop = *loop;
                }
            });
        // A missing steps key fails here; a steps key with no value, or an empty list, fails in
        // readSteps.
        if (!steps) throw problemAt(root, "no steps: expected 'steps:' with a list of steps");
        // Poses must exist before steps are read, because transfer() checks a goto's pose name
        // against script.poses.
        if (poses && !poses->IsNull()) readPoses(*poses);
        readSteps(*steps);
    }

  private:
    // addTime adds to it for each timed step in document order, so the one-hour check at a step
    // counts every step before it.
    double total_ = 0; // the running total of the steps' durations, in ticks

    // A mapping of control names to values in readout units, as 'settings' and 'set' hold;
    // keys of a layout's robots and stations go to `equipment`.
    std::vector<Setting> settings(const YAML::Node& map, const char* what,
                                  std::vector<EquipmentValue>& equipment) {
        // Keys holding a dot go to `equipment` with only their form checked; every other key must
        // name a panel control. A mapping that yields neither is refused, so set: {} fails.
        if (!map.IsMap())
            throw problemAt(map, std::string("expected a mapping of control names to values for ") +
                                     what + ", got " + describe(map));
        std::vector<Setting> out;
        forEachKey(map, {}, [&](const std::string& name, const YAML::Node& value) {
            const YAML::Node key = keyNode(map, name);
            if (name.find('.') != std::string::npos) {
                equipment.push_back(equipmentValue(key, value));
                return;
            }
            out.push_back(setting(map, name, value));
        });
        if (out.empty() && equipment.empty())
            throw problemAt(map, std::string("expected at least one control for ") + what);
        return out;
    }

    // trackBarsOnly narrows the suggestions to track bars, since a move accepts only those.
    static Problem unknownControl(const YAML::Node& key, const std::string& name,
                                  bool trackBarsOnly) {
        return problemAt(key, "unknown control " + quoted(name) + "; " +
                                  didYouMean(suggestedControls(name, trackBarsOnly)));
    }

  public:
    // A robot axis's position; T takes any angle and comes within a turn (0 to 359.9).
    static int axisPosition(TrackBar axis, const YAML::Node& value, const YAML::Node& key,
                            const std::string& name) {
        // Every other axis is read by trackBarPosition in its bar's own units; only T is wrapped
        // into one turn.
        if (axis != TrackBar::RBT_TAxis) return trackBarPosition(axis, value, key, name);
        const std::string& text = scalar(value, key, name, "an angle in degrees");
        const auto degrees = parseNumber(text);
        if (!degrees || !std::isfinite(*degrees) || std::fabs(*degrees) > 3600)
            throw problemAt(value, "wrong value for " + name +
                                       ": expected an angle in degrees (-3600 to 3600), got " +
                                       quoted(text));
        // Degrees become tenths and wrap into 0 to 3599. For example, -90 gives -900, and (-900 %
        // 3600 + 3600) % 3600 = 2700, which is 270.0 degrees; 450 gives 4500, which wraps to 900.
        const long position = std::lround(*degrees * 10);
        return static_cast<int>((position % 3600 + 3600) % 3600);
    }

    // One NAME.PART key with its value, as 'set' has it.
    static EquipmentValue equipmentValue(const YAML::Node& key, const YAML::Node& value) {
        const std::string& name = key.Scalar();
        // Wafer keys are allowed here, so a set or a start value can put a wafer in place or take
        // it away.
        EquipmentValue e{equipmentKey(key, true), 0};
        if (e.key.axis) {
            e.value = axisPosition(*e.key.axis, value, key, name);
        } else {
            const std::string& text = scalar(value, key, name, "true or false");
            const auto on = parseBool(text);
            if (!on)
                throw problemAt(value, "wrong type for " + name + ": expected true or false, got " +
                                           quoted(text));
            // A wafer holds 1 when present (true) and 0 when absent (false).
            e.value = *on;
        }
        return e;
    }

  private:
    static Setting setting(const YAML::Node& map, const std::string& name,
                           const YAML::Node& value) {
        const YAML::Node key = keyNode(map, name);
        // The name must match a panel control. Its value is then parsed in script notation for
        // that control, and parseValue's own message is reported at the value node.
        const auto control = controlByName(name);
        if (!control) throw unknownControl(key, name, false);
        const std::string& text =
            scalar(value, key, name, expectedValue(*control, Notation::Script));
        auto parsed = parseValue(*control, text, Notation::Script);
        if (!parsed) throw problemAt(value, parsed.error());
        return std::move(parsed).value();
    }

    // "NAME.PART": an axis, or with `wafers` a wafer too.
    static EquipmentKey equipmentKey(const YAML::Node& key, bool wafers) {
        const std::string& text = key.Scalar();
        // Every caller passes a key holding a dot, so the name is what precedes the first dot and
        // the part is everything after it. For example, TM.R1 gives name TM and part R1.
        const std::size_t dot = text.find('.');
        EquipmentKey k;
        k.name = text.substr(0, dot);
        const std::string part = text.substr(dot + 1);
        k.line = key.Mark().line + 1;
        k.column = key.Mark().column + 1;
        // A name has 1 to 32 characters, each a letter, a digit, '-' or '_'.
        bool nameOk = !k.name.empty() && k.name.size() <= 32;
        for (const char c : k.name)
            nameOk =
                nameOk && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
        if (!nameOk)
            throw problemAt(key, "invalid key " + quoted(text) +
                                     ": expected ROBOT.AXIS or STATION.waferN with a robot's or "
                                     "station's name before the dot");
        const std::vector<std::string> axes = {"R1", "R2", "Z", "T", "X"};
        // The index of the matched part goes to layout::axisBar: R1 is 0 and X is 4.
        for (int i = 0; i < 5; ++i)
            if (part == axes[std::size_t(i)]) {
                k.axis = layout::axisBar(i);
                return k;
            }
        // waferN takes one or two digits with no leading zero: wafer1 and wafer12 pass, while
        // wafer0, wafer05 and wafer123 do not. Whether the number fits a robot or a station is
        // checked only against a layout.
        if (part.rfind("wafer", 0) == 0 && part.size() > 5 && part.size() <= 7 &&
            std::all_of(part.begin() + 5, part.end(),
                        [](char c) { return c >= '0' && c <= '9'; }) &&
            part[5] != '0') {
            // Moves and poses pass wafers as false, since a wafer cannot travel over time.
            if (!wafers)
                throw problemAt(key, text + " cannot move: a wafer is there or not; change it "
                                            "with set");
            k.wafer = std::stoi(part.substr(5));
            return k;
        }
        std::vector<std::string> known = axes;
        // Suggestions offer the robot wafers wafer1 and wafer2 besides the axes; the message adds
        // waferN for station slots.
        if (wafers) known.insert(known.end(), {"wafer1", "wafer2"});
        throw problemAt(key, "unknown part " + quoted(part) + " of " + quoted(text) +
                                 ": expected " + listed(known) + (wafers ? " or waferN" : "") +
                                 "; did you mean " + quoted(closest(part, known)) + "?");
    }

    // A duration in seconds, any above 0; the script's whole motion stays within an hour.
    double seconds(const YAML::Node& value, const YAML::Node& key, const char* what) {
        const char* expected = "a number of seconds above 0";
        const std::string& text = scalar(value, key, what, expected);
        const auto seconds = parseNumber(text);
        if (!seconds)
            throw problemAt(value, std::string("wrong type for ") + what + ": expected " +
                                       expected + ", got " + quoted(text));
        if (!std::isfinite(*seconds) || *seconds <= 0)
            throw problemAt(value, std::string("a duration must be a finite number of "
                                               "seconds above 0, got ") +
                                       quoted(text));
        // Each accepted duration joins the running total at once, so a later step's check includes
        // it.
        addTime(*seconds, value);
        return *seconds;
    }

    void addTime(double seconds, const YAML::Node& where) {
        // Both the step alone and the rounded running total are checked; the first check catches a
        // single huge value before it is summed. At 20 ticks a second, kMaxTicks is 72000, so
        // wait: 3601 (72020 ticks) fails here.
        if (seconds * kTicksPerSecond > kMaxTicks ||
            tickBoundary(total_ + seconds * kTicksPerSecond) > kMaxTicks)
            throw problemAt(where, "the script's motion goes beyond one hour here (at most " +
                                       std::to_string(kMaxTicks) + " ticks of 0.05 seconds)");
        // The total only grows once the check has passed, so a refused step never counts.
        total_ += seconds * kTicksPerSecond;
    }

    // Dotted keys become robot axes in `equipment`, with wafers refused; every other key must be a
    // panel track bar. A known control that is not a track bar gets its own message pointing to
    // set.
    std::vector<MoveTarget> targets(const YAML::Node& map, std::vector<EquipmentValue>& equipment) {
        if (!map.IsMap())
            throw problemAt(map, "expected a mapping of track bars to target values for move, "
                                 "got " +
                                     describe(map));
        std::vector<MoveTarget> out;
        forEachKey(map, {}, [&](const std::string& name, const YAML::Node& value) {
            if (name.find('.') != std::string::npos) {
                EquipmentKey k = equipmentKey(keyNode(map, name), false);
                const int p = axisPosition(*k.axis, value, keyNode(map, name), name);
                equipment.push_back({std::move(k), p});
                return;
            }
            const auto t = trackBarByName(name);
            if (!t) {
                if (controlByName(name))
                    throw problemAt(keyNode(map, name),
                                    name + " cannot move: only track bars (Tkb_...) move over "
                                           "time; change it with set");
                throw unknownControl(keyNode(map, name), name, true);
            }
            // The target is held in the bar's own position units, as trackBarPosition converts it
            // from the readout value.
            out.push_back({*t, trackBarPosition(*t, value, keyNode(map, name))});
        });
        if (out.empty() && equipment.empty())
            throw problemAt(map, "expected at least one track bar to move");
        return out;
    }

    void readSteps(const YAML::Node& steps) {
        // A null value and an empty list both count as no steps.
        if (steps.IsNull() || (steps.IsSequence() && steps.size() == 0))
            throw problemAt(steps, "no steps: expected a list of at least one step");
        if (!steps.IsSequence())
            throw problemAt(steps, "expected a list of steps, got " + describe(steps));
        // When there are too many steps, the problem points at the first step past the limit,
        // steps[kMaxSteps].
        if (steps.size() > static_cast<std::size_t>(kMaxSteps))
            throw problemAt(steps[kMaxSteps], "too many steps: at most " +
                                                  std::to_string(kMaxSteps) + " are allowed");
        for (const YAML::Node& s : steps)
            script.steps.push_back(step(s));
        // Ticks can only be assigned once every step is read, since each step's count depends on
        // the running total of the steps before it.
        assignTicks(script);
    }

    // A whole number from `lo` to `hi` for a transfer's field.
    static int count(const YAML::Node& value, const YAML::Node& key, const std::string& name,
                     int lo, int hi) {
        // Fractions and values outside lo..hi are refused: arm takes 1 or 2, and slot takes 1 to
        // layout::kMaxSlots.
        const std::string expected =
            "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        const std::string& text = scalar(value, key, name, expected);
        const auto n = parseNumber(text);
        if (!n || *n != std::floor(*n) || *n < lo || *n > hi)
            throw problemAt(value, "wrong value for " + name + ": expected " + expected + ", got " +
                                       quoted(text));
        return static_cast<int>(*n);
    }

    static std::string name(const YAML::Node& value, const YAML::Node& key,
                            const std::string& what) {
        const std::string& text = scalar(value, key, what, "a name");
        // A name must have 1 to 32 bytes; it is not checked against a layout here.
        if (text.empty() || text.size() > 32)
            throw problemAt(value, "expected a name for " + what + ", got " + quoted(text));
        return text;
    }

    // goto, pick, place and swap: which robot, arm and station (or pose).
    Transfer transfer(const std::string& kind, const YAML::Node& body) {
        Transfer t;
        // Any kind other than goto, pick or place becomes Swap; step() only calls this for those
        // four keys.
        t.kind = kind == "goto"    ? Transfer::Kind::Goto
                 : kind == "pick"  ? Transfer::Kind::Pick
                 : kind == "place" ? Transfer::Kind::Place
                                   : Transfer::Kind::Swap;
        t.line = body.Mark().line + 1;
        t.column = body.Mark().column + 1;
        if (!body.IsMap())
            throw problemAt(body, "expected a mapping with robot, arm and station for " + kind +
                                      ", got " + describe(body));
        // Arm stays 0 unless given, which means the step's default; slot stays 1 unless given.
        forEachKey(body, {"robot", "arm", "station", "slot", "pose"},
                   [&](const std::string& key, const YAML::Node& value) {
                       const YAML::Node k = keyNode(body, key);
                       if (key == "robot")
                           t.robot = name(value, k, key);
                       else if (key == "station")
                           t.station = name(value, k, key);
                       else if (key == "pose")
                           t.pose = name(value, k, key);
                       else if (key == "arm")
                           t.arm = count(value, k, key, 1, 2);
                       else
                           t.slot = count(value, k, key, 1, layout::kMaxSlots);
                   });
        if (!t.pose.empty()) {
            // A pose only stands under goto, with no robot, station or arm beside it. Its name
            // must already be among the poses, which are read before the steps, and the kind
            // becomes Pose.
            if (t.kind != Transfer::Kind::Goto || !t.robot.empty() || !t.station.empty() || t.arm)
                throw problemAt(body, "a pose goes alone, as goto: {pose: NAME}");
            t.kind = Transfer::Kind::Pose;
            if (std::none_of(script.poses.begin(), script.poses.end(),
                             [&](const Pose& p) { return p.name == t.pose; }))
                throw problemAt(keyNode(body, "pose"),
                                "no pose " + quoted(t.pose) + " in poses: give it there first");
            return t;
        }
        // Without a pose, goto, pick, place and swap each need both a robot and a station.
        if (t.robot.empty() || t.station.empty())
            throw problemAt(body, "missing field: " + kind + " needs robot and station" +
                                      (t.kind == Transfer::Kind::Swap ? "" : " (and arm)"));
        return t;
    }

    void readPoses(const YAML::Node& map) {
        if (!map.IsMap())
            throw problemAt(map, "expected a mapping of pose names to axes for poses, got " +
                                     describe(map));
        // Each pose maps ROBOT.AXIS keys (wafers refused) to positions and needs at least one
        // axis.
        forEachKey(map, {}, [&](const std::string& poseName, const YAML::Node& axes) {
            Pose pose{poseName, {}};
            if (!axes.IsMap())
                throw problemAt(axes, "expected a mapping of ROBOT.AXIS to values for pose " +
                                          quoted(poseName) + ", got " + describe(axes));
            forEachKey(axes, {}, [&](const std::string& key, const YAML::Node& value) {
                const YAML::Node k = keyNode(axes, key);
                if (key.find('.') == std::string::npos)
                    throw problemAt(k, "a pose names robot axes as ROBOT.AXIS, got " + quoted(key));
                EquipmentKey ek = equipmentKey(k, false);
                // A pose's T always takes the short way round.
                pose.axes.push_back({ek, axisPosition(*ek.axis, value, k, key), Turn::Short});
            });
            if (pose.axes.empty()) throw problemAt(axes, "a pose needs at least one axis");
            script.poses.push_back(std::move(pose));
        });
    }

    // by: changes of robot axes, in readout units.
    std::vector<EquipmentValue> changes(const YAML::Node& map) {
        if (!map.IsMap())
            throw problemAt(map, "expected a mapping of ROBOT.AXIS to changes for by, got " +
                                     describe(map));
        std::vector<EquipmentValue> out;
        forEachKey(map, {}, [&](const std::string& key, const YAML::Node& value) {
            const YAML::Node k = keyNode(map, key);
            if (key.find('.') == std::string::npos)
                throw problemAt(k, "by moves robot axes, named ROBOT.AXIS; got " + quoted(key));
            EquipmentKey ek = equipmentKey(k, false);
            const TrackBarInfo& info = controlInfo(*ek.axis);
            const std::string& text = scalar(value, k, key, "a number");
            const auto n = parseNumber(text);
            // The limit is the axis's whole range in readout units. For example, a bar from 0 to
            // 1000 at scale 0.001 allows up to 1.0 either way, and a change of 0.25 is stored as
            // 250 bar steps.
            const double span = (info.maximum - info.minimum) * info.scale;
            if (!n || !std::isfinite(*n) || std::fabs(*n) > span)
                throw problemAt(value, "wrong value for " + key +
                                           ": expected a change of at "
                                           "most " +
                                           std::to_string(static_cast<int>(std::lround(span))) +
                                           " either way, got " + quoted(text));
            // A change keeps T's direction as given, since Turn::Direct follows the numbers.
            out.push_back({ek, static_cast<int>(std::lround(*n / info.scale)), Turn::Direct});
        });
        if (out.empty()) throw problemAt(map, "expected at least one axis to change");
        return out;
    }

    // A step mapping holds exactly one kind key, plus optional seconds and turn. Those two are
    // gathered first and checked against the kind once it is known.
    Step step(const YAML::Node& node) {
        if (!node.IsMap())
            throw problemAt(node, "expected a step (a mapping with move, set or wait), got " +
                                      describe(node));
        Step s;
        s.line = node.Mark().line + 1;
        std::optional<std::string> kind;
        // Node handles are only ever constructed here: assigning to one that holds a node
        // would rewrite the document.
        std::optional<YAML::Node> body, seconds, turn;
        const std::vector<std::string> keys = {"move",  "set",  "wait", "goto",    "pick",
                                               "place", "swap", "by",   "seconds", "turn"};
        forEachKey(node, keys, [&](const std::string& key, const YAML::Node& value) {
            if (key == "seconds") {
                seconds.emplace(value);
                return;
            }
            if (key == "turn") {
                turn.emplace(value);
                return;
            }
            // A second kind key is refused, and the message names both.
            if (kind)
                throw problemAt(keyNode(node, key), "a step is one of move, set, wait, goto, "
                                                    "pick, place, swap or by: this one has both " +
                                                        *kind + " and " + key);
            kind = key;
            body.emplace(value);
        });
        if (!kind)
            throw problemAt(node, "missing field: a step needs move, set or wait (or goto, pick, "
                                  "place, swap, by)");
        const std::string k = *kind;
        // Only move and by may take seconds. Turn is refused only on set and wait, so goto, pick,
        // place and swap may carry it too.
        const bool moves = k == "move" || k == "by";
        if (turn) {
            if (k == "set" || k == "wait")
                throw problemAt(keyNode(node, "turn"), "turn belongs to a step that moves T");
            const std::string& text =
                scalar(*turn, keyNode(node, "turn"), "turn", "short, long, cw or ccw");
            // Names map by position: cw is Turn::Down (T falling), and ccw is Turn::Up (T rising).
            const Turn ways[] = {Turn::Short, Turn::Long, Turn::Down, Turn::Up};
            const std::vector<std::string> names = {"short", "long", "cw", "ccw"};
            const auto it = std::find(names.begin(), names.end(), text);
            if (it == names.end())
                throw problemAt(*turn, "wrong value for turn: expected short, long, cw or ccw, "
                                       "got " +
                                           quoted(text));
            s.turn = ways[it - names.begin()];
        }
        if (!moves && seconds)
            throw problemAt(keyNode(node, "seconds"),
                            "seconds belongs to a move; a " + k + " step " +
                                (k == "wait"  ? "gives its seconds as wait: SECONDS"
                                 : k == "set" ? "takes one tick"
                                              : "takes the time its axes' speeds give"));
        if (k == "move") {
            s.kind = Step::Kind::Move;
            s.targets = targets(*body, s.equipment);
            // Every ROBOT.AXIS target of the move takes the step's turn, which stays Short unless
            // turn is given.
            for (EquipmentValue& e : s.equipment)
                e.turn = s.turn;
            // Seconds may only be left out when the move has robot axes alone; s.seconds then
            // stays 0, which means the axes' own time.
            if (seconds)
                s.seconds = this->seconds(*seconds, keyNode(node, "seconds"), "seconds");
            else if (!s.targets.empty()) // the panel's bars have no speeds of their own
                throw problemAt(node, "missing field 'seconds': a move of the panel's track bars "
                                      "needs its duration (only ROBOT.AXIS moves take their "
                                      "axes' time)");
        } else if (k == "set") {
            s.kind = Step::Kind::Set;
            s.settings = settings(*body, "set", s.equipment);
            // A set counts one tick, 0.05 seconds, toward the one-hour total.
            s.seconds = 1.0 / kTicksPerSecond;
            addTime(s.seconds, node);
        } else if (k == "wait") {
            s.kind = Step::Kind::Wait;
            s.seconds = this->seconds(*body, keyNode(node, "wait"), "wait");
        } else if (k == "by") {
            s.kind = Step::Kind::Transfer;
            Transfer t;
            t.kind = Transfer::Kind::By;
            t.line = body->Mark().line + 1;
            t.column = body->Mark().column + 1;
            t.by = changes(*body);
            s.transfer = std::move(t);
            // Without seconds, a by step keeps 0 and takes the time its axes' speeds give.
            if (seconds) s.seconds = this->seconds(*seconds, keyNode(node, "seconds"), "seconds");
        } else {
            s.kind = Step::Kind::Transfer;
            // Seconds were already refused for these kinds, so their duration stays 0.
            s.transfer = transfer(k, *body);
        }
        return s;
    }
};

} // namespace

// Rounds half up with a small allowance: 2.4 gives 2, 2.5 gives 3, and 2.49999999 also gives 3,
// since 2.99999999 + 1e-7 passes 3.
long long tickBoundary(double ticks) {
    // Sums of decimal seconds land a rounding error either side of a half; they count as it.
    return static_cast<long long>(std::floor(ticks + 0.5 + 1e-7));
}

// For example, steps of 0.03 s, 0.03 s and 0.04 s make running totals of 0.6, 1.2 and 2.0 ticks.
// Their boundaries are 1, 1 and 2, so the steps get 1, 0 and 1 ticks.
void assignTicks(Script& script) {
    double total = 0;
    long long before = 0;
    for (Step& s : script.steps) {
        total += s.seconds * kTicksPerSecond;
        const long long after = tickBoundary(total);
        s.ticks = static_cast<int>(after - before);
        before = after;
    }
    // A pass shows at least one picture: one shorter than half a tick ends in one.
    if (before == 0 && !script.steps.empty()) script.steps.back().ticks = 1;
}

// readDocument bounds the text's size and nesting depth before the Reader walks it. A Problem
// carries its own position, while a YAML exception's mark is turned into one, and either is
// returned located with the file name.
Result<Script> parseScript(std::string_view text, const std::string& fileName) {
    try {
        const YAML::Node root = readDocument(text, kMaxBytes, kMaxDepth, "script");
        Reader reader;
        reader.read(root);
        return std::move(reader.script);
    } catch (const Problem& p) {
        return fail(located(fileName, p));
    } catch (const YAML::Exception& e) {
        return fail(located(fileName, problemAt(e.mark, e.msg)));
    }
}

// Robots are searched as well as stations, and a name matching a robot is checked as a robot. An
// unknown name gets the closest of all robot and station names as a suggestion.
std::optional<std::string> equipmentProblem(const EquipmentKey& k, const layout::Layout* layout) {
    if (!layout)
        return quoted(k.name) + " names a robot or station, but no layout is loaded: give the "
                                "script layout: FILE or open a layout first";
    std::vector<std::string> names;
    const layout::Robot* robot = nullptr;
    const layout::Station* station = nullptr;
    for (const layout::Robot& r : layout->robots) {
        names.push_back(r.name);
        if (r.name == k.name) robot = &r;
    }
    for (const layout::Station& s : layout->stations) {
        names.push_back(s.name);
        if (s.name == k.name) station = &s;
    }
    if (robot) {
        // A robot accepts any axis, and only wafer1 or wafer2.
        if (!k.axis && k.wafer > 2) return k.name + " is a robot: its wafers are wafer1 and wafer2";
    } else if (station) {
        if (k.axis) return k.name + " is a station: it has no axes, only its wafers";
        // A station has no axes, and its wafer number may go up to its slotCount.
        if (k.wafer > station->slotCount)
            return "slot " + std::to_string(k.wafer) + " out of range: " + k.name + " has " +
                   std::to_string(station->slotCount) +
                   (station->slotCount == 1 ? " slot" : " slots");
    } else {
        return "no robot or station " + quoted(k.name) + " in the layout; did you mean " +
               quoted(closest(k.name, names)) + "?";
    }
    return std::nullopt;
}

// Start values are checked before each step's keys, in step order. Only the first problem is
// returned, located at that key's line and column.
std::optional<std::string> checkEquipment(const Script& script, const layout::Layout* layout,
                                          const std::string& fileName) {
    std::vector<const EquipmentValue*> all;
    for (const EquipmentValue& e : script.equipmentSettings)
        all.push_back(&e);
    for (const Step& step : script.steps)
        for (const EquipmentValue& e : step.equipment)
            all.push_back(&e);
    for (const EquipmentValue* e : all)
        if (auto problem = equipmentProblem(e->key, layout))
            return located(fileName, {e->key.line, e->key.column, std::move(*problem)});
    return std::nullopt;
}

// Reads one ROBOT.AXIS=VALUE text, splitting at the first '='. The part before it must hold a dot,
// and the rest is read like a set entry, wafers included. For example, TM.T=-90 stores T at 2700.
Result<EquipmentValue> parseEquipmentSetting(std::string_view arg) {
    const std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos || arg.substr(0, eq).find('.') == std::string_view::npos)
        return fail("expected ROBOT.AXIS=VALUE, got " + quoted(arg));
    try {
        // Plain scalars, as YAML would read them: no parsing of the text as YAML.
        const YAML::Node key(std::string(arg.substr(0, eq)));
        const YAML::Node value(std::string(arg.substr(eq + 1)));
        // An empty value is refused before any parsing, with the whole argument quoted.
        if (value.Scalar().empty()) return fail("missing value in " + quoted(arg));
        return Reader::equipmentValue(key, value);
    } catch (const Problem& p) {
        // The Problem's line and column are dropped; only its message is returned.
        return fail(p.message);
    }
}

} // namespace kelvane::script
