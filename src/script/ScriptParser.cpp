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
    Script script;

    void read(const YAML::Node& root) {
        if (root.IsNull())
            throw problemAt(root, "the script is empty: expected 'steps:' with a list of steps");
        if (!root.IsMap())
            throw problemAt(root, std::string("expected a mapping with 'steps:' (and optionally "
                                              "'settings:' and 'loop:'), got ") +
                                      kindName(root));
        std::optional<YAML::Node> steps;
        forEachKey(
            root, {"layout", "settings", "steps", "loop"},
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
                    script.layoutLine = value.Mark().line + 1;
                    script.layoutColumn = value.Mark().column + 1;
                } else if (key == "steps") {
                    steps.emplace(value);
                } else {
                    const auto loop = value.IsScalar() ? parseBool(value.Scalar()) : std::nullopt;
                    if (!loop)
                        throw problemAt(value,
                                        "expected true or false for loop, got " + describe(value));
                    script.loop = *loop;
                }
            });
        if (!steps) throw problemAt(root, "no steps: expected 'steps:' with a list of steps");
        readSteps(*steps);
    }

  private:
    long long ticks_ = 0;

    // A mapping of control names to values in readout units, as 'settings' and 'set' hold;
    // keys of a layout's robots and stations go to `equipment`.
    std::vector<Setting> settings(const YAML::Node& map, const char* what,
                                  std::vector<EquipmentValue>& equipment) {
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

    static Problem unknownControl(const YAML::Node& key, const std::string& name,
                                  bool trackBarsOnly) {
        return problemAt(key, "unknown control " + quoted(name) + "; " +
                                  didYouMean(suggestedControls(name, trackBarsOnly)));
    }

  public:
    // One NAME.PART key with its value, as 'set' has it.
    static EquipmentValue equipmentValue(const YAML::Node& key, const YAML::Node& value) {
        const std::string& name = key.Scalar();
        EquipmentValue e{equipmentKey(key, true), 0};
        if (e.key.axis) {
            e.value = trackBarPosition(*e.key.axis, value, key, name);
        } else {
            const std::string& text = scalar(value, key, name, "true or false");
            const auto on = parseBool(text);
            if (!on)
                throw problemAt(value, "wrong type for " + name + ": expected true or false, got " +
                                           quoted(text));
            e.value = *on;
        }
        return e;
    }

  private:
    static Setting setting(const YAML::Node& map, const std::string& name,
                           const YAML::Node& value) {
        const YAML::Node key = keyNode(map, name);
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
        const std::size_t dot = text.find('.');
        EquipmentKey k;
        k.name = text.substr(0, dot);
        const std::string part = text.substr(dot + 1);
        k.line = key.Mark().line + 1;
        k.column = key.Mark().column + 1;
        bool nameOk = !k.name.empty() && k.name.size() <= 32;
        for (const char c : k.name)
            nameOk =
                nameOk && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
        if (!nameOk)
            throw problemAt(key, "invalid key " + quoted(text) +
                                     ": expected ROBOT.AXIS or STATION.waferN with a robot's or "
                                     "station's name before the dot");
        const std::vector<std::string> axes = {"R1", "R2", "Z", "T", "X"};
        for (int i = 0; i < 5; ++i)
            if (part == axes[std::size_t(i)]) {
                k.axis = layout::axisBar(i);
                return k;
            }
        if (part.rfind("wafer", 0) == 0 && part.size() > 5 && part.size() <= 7 &&
            std::all_of(part.begin() + 5, part.end(),
                        [](char c) { return c >= '0' && c <= '9'; }) &&
            part[5] != '0') {
            if (!wafers)
                throw problemAt(key, text + " cannot move: a wafer is there or not; change it "
                                            "with set");
            k.wafer = std::stoi(part.substr(5));
            return k;
        }
        std::vector<std::string> known = axes;
        if (wafers) known.insert(known.end(), {"wafer1", "wafer2"});
        throw problemAt(key, "unknown part " + quoted(part) + " of " + quoted(text) +
                                 ": expected " + listed(known) + (wafers ? " or waferN" : "") +
                                 "; did you mean " + quoted(closest(part, known)) + "?");
    }

    // A duration in seconds as whole ticks, at least one.
    int ticks(const YAML::Node& value, const YAML::Node& key, const char* what) {
        const char* expected = "a number of seconds, at least 0.05 (one tick)";
        const std::string& text = scalar(value, key, what, expected);
        const auto seconds = parseNumber(text);
        if (!seconds)
            throw problemAt(value, std::string("wrong type for ") + what + ": expected " +
                                       expected + ", got " + quoted(text));
        if (!std::isfinite(*seconds) || *seconds < 0)
            throw problemAt(value, std::string("a duration must be a finite number of seconds "
                                               "of at least 0.05, got ") +
                                       quoted(text));
        const double n = std::round(*seconds * kTicksPerSecond);
        if (n < 1)
            throw problemAt(value, "duration " + escaped(text) +
                                       " too short: expected at least 0.05 "
                                       "seconds (one tick)");
        if (n > kMaxTicks || ticks_ + static_cast<long long>(n) > kMaxTicks)
            throw problemAt(value, "the script's motion goes beyond one hour here (at most " +
                                       std::to_string(kMaxTicks) + " ticks of 0.05 seconds)");
        return static_cast<int>(n);
    }

    std::vector<MoveTarget> targets(const YAML::Node& map, std::vector<EquipmentValue>& equipment) {
        if (!map.IsMap())
            throw problemAt(map, "expected a mapping of track bars to target values for move, "
                                 "got " +
                                     describe(map));
        std::vector<MoveTarget> out;
        forEachKey(map, {}, [&](const std::string& name, const YAML::Node& value) {
            if (name.find('.') != std::string::npos) {
                EquipmentKey k = equipmentKey(keyNode(map, name), false);
                const int p = trackBarPosition(*k.axis, value, keyNode(map, name), name);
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
            out.push_back({*t, trackBarPosition(*t, value, keyNode(map, name))});
        });
        if (out.empty() && equipment.empty())
            throw problemAt(map, "expected at least one track bar to move");
        return out;
    }

    void readSteps(const YAML::Node& steps) {
        if (steps.IsNull() || (steps.IsSequence() && steps.size() == 0))
            throw problemAt(steps, "no steps: expected a list of at least one step");
        if (!steps.IsSequence())
            throw problemAt(steps, "expected a list of steps, got " + describe(steps));
        if (steps.size() > static_cast<std::size_t>(kMaxSteps))
            throw problemAt(steps[kMaxSteps], "too many steps: at most " +
                                                  std::to_string(kMaxSteps) + " are allowed");
        for (const YAML::Node& s : steps)
            script.steps.push_back(step(s));
    }

    Step step(const YAML::Node& node) {
        if (!node.IsMap())
            throw problemAt(node, "expected a step (a mapping with move, set or wait), got " +
                                      describe(node));
        Step s;
        s.line = node.Mark().line + 1;
        const char* kind = nullptr;
        // Node handles are only ever constructed here: assigning to one that holds a node
        // would rewrite the document.
        std::optional<YAML::Node> body, seconds;
        const std::vector<std::string> keys = {"move", "set", "wait", "seconds"};
        forEachKey(node, keys, [&](const std::string& key, const YAML::Node& value) {
            if (key == "seconds") {
                seconds.emplace(value);
                return;
            }
            if (kind)
                throw problemAt(keyNode(node, key), "a step is one of move, set or wait: this "
                                                    "one has both " +
                                                        std::string(kind) + " and " + key);
            kind = key == "move" ? "move" : key == "set" ? "set" : "wait";
            body.emplace(value);
        });
        if (!kind) throw problemAt(node, "missing field: a step needs move, set or wait");
        const std::string k = kind;
        if (k != "move" && seconds)
            throw problemAt(
                keyNode(node, "seconds"),
                "seconds belongs to a move; a " + k + " step " +
                    (k == "wait" ? "gives its seconds as wait: SECONDS" : "takes one tick"));
        if (k == "move") {
            s.kind = Step::Kind::Move;
            s.targets = targets(*body, s.equipment);
            if (!seconds)
                throw problemAt(node, "missing field 'seconds': a move needs its duration");
            s.ticks = ticks(*seconds, keyNode(node, "seconds"), "seconds");
        } else if (k == "set") {
            s.kind = Step::Kind::Set;
            s.settings = settings(*body, "set", s.equipment);
            s.ticks = 1;
            if (ticks_ + 1 > kMaxTicks)
                throw problemAt(node, "the script's motion goes beyond one hour here");
        } else {
            s.kind = Step::Kind::Wait;
            s.ticks = ticks(*body, keyNode(node, "wait"), "wait");
        }
        ticks_ += s.ticks;
        return s;
    }
};

} // namespace

std::variant<Script, std::string> parseScript(std::string_view text, const std::string& fileName) {
    try {
        const YAML::Node root = readDocument(text, kMaxBytes, kMaxDepth, "script");
        Reader reader;
        reader.read(root);
        return std::move(reader.script);
    } catch (const Problem& p) {
        return located(fileName, p);
    } catch (const YAML::Exception& e) {
        return located(fileName, problemAt(e.mark, e.msg));
    }
}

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
        if (!k.axis && k.wafer > 2) return k.name + " is a robot: its wafers are wafer1 and wafer2";
    } else if (station) {
        if (k.axis) return k.name + " is a station: it has no axes, only its wafers";
        if (k.wafer > station->slotCount)
            return "slot " + std::to_string(k.wafer) + " out of range: " + k.name + " has " +
                   std::to_string(station->slotCount) + (station->slotCount == 1 ? " slot" : " slots");
    } else {
        return "no robot or station " + quoted(k.name) + " in the layout; did you mean " +
               quoted(closest(k.name, names)) + "?";
    }
    return std::nullopt;
}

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

std::variant<EquipmentValue, std::string> parseEquipmentSetting(std::string_view arg) {
    const std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos || arg.substr(0, eq).find('.') == std::string_view::npos)
        return "expected ROBOT.AXIS=VALUE, got " + quoted(arg);
    try {
        // Plain scalars, as YAML would read them: no parsing of the text as YAML.
        const YAML::Node key(std::string(arg.substr(0, eq)));
        const YAML::Node value(std::string(arg.substr(eq + 1)));
        if (value.Scalar().empty()) return "missing value in " + quoted(arg);
        return Reader::equipmentValue(key, value);
    } catch (const Problem& p) {
        return p.message;
    }
}

} // namespace kelvane::script
