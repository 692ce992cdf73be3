/*
 * Turns a YAML layout document into a Layout of robots and stations, or into the message of the
 * first problem found. parseLayout reads the text within byte and depth limits and hands the root
 * to a Reader. Reader::read takes the top-level keys, builds each robot and then each station
 * through checked field readers, points stations that name a robot under facing toward it, and
 * finally rejects overlapping stations. The Reader keeps state across these calls: names_ gathers
 * every robot and station name so duplicates are caught across both lists, and stationNodes_ and
 * facing_ grow in step with out.stations so later passes can index all three by the same position.
 * Problems are thrown and become a failed Result only in parseLayout, prefixed with the file's
 * name and place.
 */
#include "script/LayoutParser.h"

#include "script/ScriptFile.h"
#include "script/YamlSupport.h"
#include "state/Messages.h"
#include "state/Settings.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace kelvane::script {
namespace {

// Formats with %g, so at most six significant digits and no trailing zeros: 0.14 prints as "0.14"
// and 0.123456789 as "0.123457". Used only to build messages.
std::string shortNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

using namespace detail;
using layout::Layout;
using layout::Robot;
using layout::Station;
using layout::StationKind;

// Copies a fixed table of C strings into strings, the form that choice and listed take.
template <std::size_t N> std::vector<std::string> names(const std::array<const char*, N>& a) {
    return {a.begin(), a.end()};
}

// True only for 1 to kMaxNameLength characters, each an ASCII letter, digit, '-' or '_'. The cast
// to unsigned char keeps bytes above 127 from reaching isalnum as negative values.
bool validName(const std::string& name) {
    if (name.empty() || name.size() > layout::kMaxNameLength) return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

// Builds the range text first so both the wrong-type and the out-of-range message name it, e.g.
// low 0 and high 1.5 give "a number from 0 to 1.5". Both bounds are inclusive.
double number(const YAML::Node& value, const YAML::Node& key, const std::string& what, double low,
              double high) {
    char range[64];
    std::snprintf(range, sizeof range, "a number from %g to %g", low, high);
    const std::string& text = scalar(value, key, what, range);
    const auto n = parseNumber(text);
    if (!n)
        throw problemAt(value,
                        "wrong type for " + what + ": expected " + range + ", got " + quoted(text));
    // The isfinite test catches NaN, which fails every comparison and would otherwise slip past
    // both bounds.
    if (!std::isfinite(*n) || *n < low || *n > high)
        throw problemAt(value, "value " + escaped(text) + " out of range for " + what +
                                   ": expected " + range);
    return *n;
}

// The range is checked as a double before the whole-number test, so "2.5" for slots passes the
// range and is then rejected as not whole; once in range the cast to int cannot overflow.
int integer(const YAML::Node& value, const YAML::Node& key, const std::string& what, int low,
            int high) {
    const double n = number(value, key, what, low, high);
    if (n != std::floor(n))
        throw problemAt(value, "expected a whole number for " + what + ", got " + describe(value));
    return static_cast<int>(n);
}

// Accepts only what parseBool recognises and quotes the offending text otherwise.
bool boolean(const YAML::Node& value, const YAML::Node& key, const std::string& what) {
    const std::string& text = scalar(value, key, what, "true or false");
    const auto b = parseBool(text);
    if (!b) throw problemAt(value, "expected true or false for " + what + ", got " + quoted(text));
    return *b;
}

// One of `options`, by its name.
int choice(const YAML::Node& value, const YAML::Node& key, const std::string& what,
           const std::vector<std::string>& options) {
    // Returns the option's position, which callers cast straight to an enum, so each option
    // table's order must match its enum's order. An unknown name is answered with the closest
    // option.
    const std::string& text = scalar(value, key, what, listed(options));
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i] == text) return static_cast<int>(i);
    throw problemAt(value, "unknown " + what + " " + quoted(text) + ": expected " +
                               listed(options) + "; did you mean " +
                               quoted(closest(text, options)) + "?");
}

// Collects the layout into out while checking it; one Reader is meant for one document, since
// names_ and the per-station vectors keep what earlier calls have seen.
class Reader {
  public:
    Layout out;

    // Title and floor are read as they come, but robots and stations are only held, so robots are
    // always read before stations whatever the key order; a name shared by a robot and a station
    // is then always reported on the station.
    void read(const YAML::Node& root) {
        // A null root is what an empty document gives.
        if (root.IsNull())
            throw problemAt(root, "the layout is empty: expected 'robots:' with a list of robots");
        if (!root.IsMap())
            throw problemAt(root, std::string("expected a mapping with 'robots:' (and optionally "
                                              "'title:', 'floor:' and 'stations:'), got ") +
                                      kindName(root));
        std::optional<YAML::Node> robots, stations;
        forEachKey(root, {"title", "floor", "robots", "stations"},
                   [&](const std::string& key, const YAML::Node& value) {
                       if (key == "title")
                           out.title = title(value, keyNode(root, key));
                       else if (key == "floor")
                           out.floor = boolean(value, keyNode(root, key), "floor");
                       else if (key == "robots")
                           robots.emplace(value);
                       else
                           stations.emplace(value);
                   });
        // Robots are required; stations may be left out entirely.
        if (!robots) throw problemAt(root, "no robots: expected 'robots:' with a list of robots");
        list(*robots, "robots", "robot", layout::kMaxRobots, true,
             [&](const YAML::Node& n) { out.robots.push_back(robot(n)); });
        if (stations)
            list(*stations, "stations", "station", layout::kMaxStations, false,
                 [&](const YAML::Node& n) { out.stations.push_back(station(n)); });
        // Facing is resolved only after every robot and station is read, so its headings are
        // already set when the overlap test runs.
        resolveFacing();
        // Each pair is tested once (j below i); the error points at the later station and names
        // the earlier one's line.
        for (std::size_t i = 0; i < out.stations.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (layout::overlaps(out.stations[i], out.stations[j]))
                    throw problemAt(stationNodes_[i],
                                    "station " + quoted(out.stations[i].name) + " overlaps " +
                                        quoted(out.stations[j].name) + " (line " +
                                        std::to_string(line(stationNodes_[j])) + ")");
    }

  private:
    // A name with the 1-based line where it appeared, for the duplicate-name message.
    struct Named {
        std::string name;
        int line;
    };
    // Shared by robots and stations, so one name cannot serve both.
    std::vector<Named> names_; // robots and stations so far
    // The node of each station in out.stations, same index, so the overlap error can point at it.
    std::vector<YAML::Node> stationNodes_;
    // One entry for each station, same index as out.stations; empty when the station has no facing
    // key.
    std::vector<std::optional<YAML::Node>> facing_; // per station

    // YAML marks count lines from 0; messages count from 1.
    static int line(const YAML::Node& n) { return n.Mark().line + 1; }

    // Counts code points, not bytes, against kMaxTitleLength: five two-byte characters are ten
    // bytes but count as five. Any code point below 0x20, including tab and newline, is refused; a
    // position decodeUtf8 gives no value for is still counted.
    static std::string title(const YAML::Node& value, const YAML::Node& key) {
        const std::string expected =
            "a text of at most " + std::to_string(kMaxTitleLength) + " characters";
        const std::string& text = scalar(value, key, "title", expected);
        std::size_t i = 0, count = 0;
        while (i < text.size()) {
            const auto c = decodeUtf8(text, i);
            if (c && *c < 0x20)
                throw problemAt(value, "the title is one line of text: no control characters");
            ++count;
        }
        if (count > kMaxTitleLength) throw problemAt(value, "title too long: expected " + expected);
        return text;
    }

    // A null value and an empty sequence both mean no entries, which is an error only when needOne
    // is set. The size is checked before any entry is read, and the error points at node[max], the
    // first entry past the limit: with max 8 and nine entries, the ninth.
    template <typename Each>
    static void list(const YAML::Node& node, const char* what, const char* one, int max,
                     bool needOne, Each&& each) {
        if (node.IsNull() || (node.IsSequence() && node.size() == 0)) {
            if (!needOne) return;
            throw problemAt(node,
                            std::string("no ") + what + ": expected a list of at least one " + one);
        }
        if (!node.IsSequence())
            throw problemAt(node,
                            std::string("expected a list of ") + what + ", got " + describe(node));
        if (node.size() > static_cast<std::size_t>(max))
            throw problemAt(node[max], std::string("too many ") + what + ": at most " +
                                           std::to_string(max) + " are allowed");
        for (const YAML::Node& n : node) {
            if (!n.IsMap())
                throw problemAt(n, std::string("expected a ") + one +
                                       " (a mapping with name: and its fields), got " +
                                       describe(n));
            each(n);
        }
    }

    // Checks the form, then the uniqueness against every robot and station read so far, and only
    // then records the name with its line.
    std::string name(const YAML::Node& value, const YAML::Node& key) {
        const std::string expected = "a name of letters, digits, - and _ (at most " +
                                     std::to_string(layout::kMaxNameLength) + ")";
        const std::string& text = scalar(value, key, "name", expected);
        if (!validName(text))
            throw problemAt(value, "invalid name " + quoted(text) + ": expected " + expected);
        for (const Named& n : names_)
            if (n.name == text)
                throw problemAt(value, "duplicate name " + quoted(text) +
                                           ": already used on line " + std::to_string(n.line));
        names_.push_back({text, line(value)});
        return text;
    }

    // Requires exactly two finite numbers, each within kFloorHalf of the centre on its own axis. A
    // missing value is reported at its key.
    static void place(const YAML::Node& value, const YAML::Node& key, float& x, float& y) {
        const char* expected = "a place [x, y] in scene units";
        if (value.IsNull())
            throw problemAt(key, std::string("missing value for at: expected ") + expected);
        if (!value.IsSequence() || value.size() != 2)
            throw problemAt(value, std::string("wrong type for at: expected ") + expected +
                                       ", got " + describe(value));
        // The first element goes to x and the second to y through the conditional reference.
        for (int i = 0; i < 2; ++i) {
            const YAML::Node v = value[i];
            if (!v.IsScalar() || !parseNumber(v.Scalar()) ||
                !std::isfinite(*parseNumber(v.Scalar())))
                throw problemAt(v, std::string("wrong type for at: expected ") + expected +
                                       ", got " + describe(v));
            const double n = *parseNumber(v.Scalar());
            if (std::fabs(n) > layout::kFloorHalf)
                throw problemAt(v, "place " + v.Scalar() +
                                       " outside the floor: expected -7.75 to "
                                       "7.75 on both axes");
            (i == 0 ? x : y) = static_cast<float>(n);
        }
    }

    // Accepts -360 to 360 inclusive; no wrapping is done here.
    static float heading(const YAML::Node& value, const YAML::Node& key) {
        return static_cast<float>(number(value, key, "heading", -360.0, 360.0));
    }

    // name, model and at are required and tracked with flags, since a default-built Robot cannot
    // show whether they were given; the other fields keep Robot's defaults when absent.
    Robot robot(const YAML::Node& node) {
        Robot r;
        bool hasName = false, hasModel = false, hasPlace = false;
        forEachKey(node, {"name", "model", "at", "heading", "track", "speed", "accel", "axes"},
                   [&](const std::string& key, const YAML::Node& value) {
                       const YAML::Node k = keyNode(node, key);
                       if (key == "name") {
                           r.name = name(value, k);
                           hasName = true;
                       } else if (key == "model") {
                           r.model = static_cast<layout::RobotModel>(
                               choice(value, k, "model", names(layout::kModelNames)));
                           hasModel = true;
                       } else if (key == "at") {
                           place(value, k, r.x, r.y);
                           hasPlace = true;
                       } else if (key == "heading") {
                           r.heading = heading(value, k);
                       } else if (key == "track") {
                           r.track = boolean(value, k, "track");
                       } else if (key == "speed" || key == "accel") {
                           // speed and accel share one reader; the key picks which array it fills.
                           limits(value, k, key, key == "speed" ? r.speed : r.accel);
                       } else {
                           r.axes = axes(value, k);
                       }
                   });
        if (!hasName) throw problemAt(node, "missing field 'name': a robot needs its name");
        if (!hasModel)
            throw problemAt(node, "missing field 'model': expected " +
                                      listed(names(layout::kModelNames)));
        if (!hasPlace) throw problemAt(node, "missing field 'at': a robot needs its place [x, y]");
        return r;
    }

    // speed or accel: a positive number per axis, in readout units per second (squared).
    static void limits(const YAML::Node& map, const YAML::Node& key, const std::string& what,
                       std::array<double, 5>& out) {
        // A null value has no mapping to point at, so the error points at the key instead.
        if (!map.IsMap())
            throw problemAt(map.IsNull() ? key : map, "expected a mapping of axes (R1, R2, Z, T, "
                                                      "X) to numbers for " +
                                                          what + ", got " + describe(map));
        const std::vector<std::string> known = {"R1", "R2", "Z", "T", "X"};
        forEachKey(map, known, [&](const std::string& axis, const YAML::Node& value) {
            // The axis's position in known gives its slot: R1 to 0, R2 to 1, Z to 2, T to 3 and X
            // to 4, so out follows that order.
            const auto i = std::find(known.begin(), known.end(), axis) - known.begin();
            out[std::size_t(i)] = number(value, keyNode(map, axis), what + " of " + axis, 1e-4, 1e5);
            if (out[std::size_t(i)] <= 0)
                throw problemAt(value, what + " of " + axis + " must be above 0");
        });
    }

    // wafer1 and wafer2 are read as booleans; each motion axis is read as a position on its robot
    // track bar through trackBarPosition. Axes not given keep the defaults of layout::Axes.
    static layout::Axes axes(const YAML::Node& map, const YAML::Node& key) {
        if (!map.IsMap())
            throw problemAt(map.IsNull() ? key : map,
                            "expected a mapping of axes for axes (R1, R2, Z, T, X), got " +
                                describe(map));
        layout::Axes a;
        const std::vector<std::string> known = {"R1", "R2", "Z", "T", "X", "wafer1", "wafer2"};
        forEachKey(map, known, [&](const std::string& axis, const YAML::Node& value) {
            const YAML::Node k = keyNode(map, axis);
            if (axis == "wafer1") {
                a.wafer1 = boolean(value, k, axis);
            } else if (axis == "wafer2") {
                a.wafer2 = boolean(value, k, axis);
            } else {
                const TrackBar t = robotAxisBar(axis);
                const int p = trackBarPosition(t, value, k, axis);
                (axis == "R1"   ? a.R1
                 : axis == "R2" ? a.R2
                 : axis == "Z"  ? a.Z
                 : axis == "T"  ? a.T
                                : a.X) = p;
            }
        });
        return a;
    }

    // Nodes for facing, heading, slots, lift, slit and wafers are held so the checks after the
    // loop, which depend on several fields at once, can point at the key or value that breaks
    // them. wafers is read last because its slot range depends on slots, which may come later in
    // the mapping.
    Station station(const YAML::Node& node) {
        Station s;
        bool hasName = false, hasKind = false, hasPlace = false;
        std::optional<YAML::Node> facing, headingKey, slotsNode, wafersNode, liftNode, slitNode;
        forEachKey(
            node,
            {"name", "kind", "at", "facing", "heading", "height", "slots", "pitch", "lift",
             "process", "slit", "wafers"},
            [&](const std::string& key, const YAML::Node& value) {
                const YAML::Node k = keyNode(node, key);
                if (key == "name") {
                    s.name = name(value, k);
                    hasName = true;
                } else if (key == "kind") {
                    s.kind = static_cast<StationKind>(
                        choice(value, k, "kind", names(layout::kKindNames)));
                    hasKind = true;
                } else if (key == "at") {
                    place(value, k, s.x, s.y);
                    hasPlace = true;
                } else if (key == "facing") {
                    // Only checks that facing is a scalar; the named robot is looked up in
                    // resolveFacing once every station is known, which the message for naming a
                    // station needs.
                    scalar(value, k, "facing", "the name of a robot");
                    facing.emplace(value);
                } else if (key == "heading") {
                    s.heading = heading(value, k);
                    // The key node is held so a facing-and-heading clash points at the heading
                    // key.
                    headingKey.emplace(k);
                } else if (key == "height") {
                    s.height = static_cast<float>(number(value, k, "height", 0.0, 1.5));
                } else if (key == "slots") {
                    s.slotCount = integer(value, k, "slots", 1, layout::kMaxSlots);
                    slotsNode.emplace(value);
                } else if (key == "pitch") {
                    s.pitch = static_cast<float>(number(value, k, "pitch", 0.005, 0.1));
                } else if (key == "lift") {
                    s.lift = static_cast<float>(number(value, k, "lift", 0.002, 0.1));
                    liftNode.emplace(value);
                } else if (key == "process") {
                    s.process = number(value, k, "process", 0.0, layout::kMaxProcessSeconds);
                } else if (key == "slit") {
                    slitNode.emplace(k);
                    slit(value, k, s);
                } else {
                    wafersNode.emplace(value);
                }
            });
        if (!hasName) throw problemAt(node, "missing field 'name': a station needs its name");
        if (!hasKind)
            throw problemAt(node,
                            "missing field 'kind': expected " + listed(names(layout::kKindNames)));
        if (!hasPlace)
            throw problemAt(node, "missing field 'at': a station needs the place [x, y] of its "
                                  "wafer");
        if (facing && headingKey)
            throw problemAt(*headingKey, "a station has facing or heading, not both");
        const bool stacks = s.kind == StationKind::LoadPort || s.kind == StationKind::Buffer;
        if (s.slotCount > 1 && !stacks)
            throw problemAt(*slotsNode, "a " + std::string(layout::kKindNames[int(s.kind)]) +
                                            " holds one wafer: only load ports and buffers have "
                                            "more slots");
        const bool housing = s.kind == StationKind::Chamber || s.kind == StationKind::LoadLock;
        if (slitNode && !housing)
            throw problemAt(*slitNode, "a " + std::string(layout::kKindNames[int(s.kind)]) +
                                           " has no slit: only chambers and load locks have one");
        if (slitNode) {
            // The slit may be as wide as the footprint's inside, 0.01 in from each side: a half of
            // 0.1 allows 0.18. The 1e-6 margin keeps float rounding of an exact fit from failing.
            const float widest = 2 * (layout::footprint(s.kind).half - 0.01f);
            if (s.slitWidth > widest + 1e-6f)
                throw problemAt(*slitNode, "slit width " + shortNumber(s.slitWidth) +
                                               " is wider than the " +
                                               layout::kKindNames[int(s.kind)] + "'s inside " +
                                               shortNumber(widest));
        }
        // A hand lifting a wafer off a stacked slot must stay below the slot above.
        if (s.slotCount > 1 && s.lift >= s.pitch)
            throw problemAt(liftNode ? *liftNode : node,
                            "lift " + shortNumber(s.lift) + " reaches the slot above: " +
                                "stacked slots need a lift smaller than their pitch " +
                                shortNumber(s.pitch));
        // One empty flag per slot, sized only now that slotCount is final; wafers then marks the
        // listed slots.
        s.wafers.assign(static_cast<std::size_t>(s.slotCount), false);
        if (wafersNode) wafers(*wafersNode, s);
        // Pushed together with the returned station, keeping stationNodes_, facing_ and
        // out.stations index-aligned.
        stationNodes_.push_back(node);
        facing_.push_back(facing);
        return s;
    }

    // slit: {width, below, above}, each optional.
    static void slit(const YAML::Node& map, const YAML::Node& key, Station& s) {
        // Each of width, below and above is optional; a part left out keeps the Station's default.
        // A null slit is reported at its key.
        if (!map.IsMap())
            throw problemAt(map.IsNull() ? key : map,
                            "expected a mapping such as {width: 0.14, below: 0.04} for slit, got " +
                                describe(map));
        forEachKey(map, {"width", "below", "above"},
                   [&](const std::string& part, const YAML::Node& value) {
                       const YAML::Node k = keyNode(map, part);
                       const std::string what = "slit " + part;
                       if (part == "width")
                           s.slitWidth = static_cast<float>(number(value, k, what, 0.02, 0.3));
                       else if (part == "below")
                           s.slitBelow = static_cast<float>(number(value, k, what, 0.0, 0.2));
                       else
                           s.slitAbove = static_cast<float>(number(value, k, what, 0.005, 0.3));
                   });
    }

    // A null list means no wafers. Entries are 1-based slot numbers, each whole, within 1 to
    // slotCount and listed once. The count is checked first, so with two slots the list [1, 2, 1]
    // is reported at its third entry as more wafers than slots, not as a duplicate.
    static void wafers(const YAML::Node& list, Station& s) {
        const std::string expected =
            "a list of slot numbers from 1 to " + std::to_string(s.slotCount) + ", such as [1]";
        if (list.IsNull()) return;
        if (!list.IsSequence())
            throw problemAt(list, "wrong type for wafers: expected " + expected + ", got " +
                                      describe(list));
        if (list.size() > static_cast<std::size_t>(s.slotCount))
            throw problemAt(list[s.slotCount], "more wafers than slots: " + expected);
        for (const YAML::Node& v : list) {
            if (!v.IsScalar())
                throw problemAt(v, "wrong type for wafers: expected " + expected + ", got " +
                                       describe(v));
            const auto n = parseNumber(v.Scalar());
            if (!n || *n != std::floor(*n))
                throw problemAt(v, "wrong type for wafers: expected " + expected + ", got " +
                                       quoted(v.Scalar()));
            if (*n < 1 || *n > s.slotCount)
                throw problemAt(v, "slot " + v.Scalar() + " out of range: expected " + expected);
            // Slot numbers count from 1; the flags count from 0.
            const auto slot = static_cast<std::size_t>(*n) - 1;
            if (s.wafers[slot])
                throw problemAt(v, "slot " + v.Scalar() + " listed twice in wafers");
            s.wafers[slot] = true;
        }
    }

    // For each station with facing, sets its heading toward the named robot with directionTo.
    // Because names are unique across robots and stations, at most one robot matches. If none
    // does, a target that names a station gets its own message; anything else is treated as a typo
    // and answered with the closest robot name.
    void resolveFacing() {
        std::vector<std::string> robotNames;
        for (const Robot& r : out.robots)
            robotNames.push_back(r.name);
        for (std::size_t i = 0; i < out.stations.size(); ++i) {
            if (!facing_[i]) continue;
            const YAML::Node& value = *facing_[i];
            const std::string& target = value.Scalar();
            Station& s = out.stations[i];
            bool found = false;
            for (const Robot& r : out.robots)
                if (r.name == target) {
                    s.heading = layout::directionTo(s.x, s.y, r.x, r.y);
                    found = true;
                }
            if (found) continue;
            for (const Station& other : out.stations)
                if (other.name == target)
                    throw problemAt(value, "facing names the station " + quoted(target) +
                                               ": expected a robot (" + listed(robotNames) + ")");
            throw problemAt(value, "facing names no robot: " + quoted(target) + "; did you mean " +
                                       quoted(closest(target, robotNames)) + "?");
        }
    }

    // Any name other than R1, R2, Z and T gives the X bar; axes calls this only for those five
    // names.
    static TrackBar robotAxisBar(const std::string& axis) {
        if (axis == "R1") return TrackBar::RBT_R1Axis;
        if (axis == "R2") return TrackBar::RBT_R2Axis;
        if (axis == "Z") return TrackBar::RBT_ZAxis;
        if (axis == "T") return TrackBar::RBT_TAxis;
        return TrackBar::RBT_XAxis;
    }
};

} // namespace

// Problems thrown while reading and YAML exceptions are both turned into a failed Result located
// in fileName.
Result<Layout> parseLayout(std::string_view text, const std::string& fileName) {
    try {
        const YAML::Node root = readDocument(text, kMaxLayoutBytes, kMaxLayoutDepth, "layout");
        Reader reader;
        reader.read(root);
        return std::move(reader.out);
    } catch (const Problem& p) {
        return fail(located(fileName, p));
    } catch (const YAML::Exception& e) {
        return fail(located(fileName, problemAt(e.mark, e.msg)));
    }
}

// A read failure is returned as readFile reports it; otherwise the path serves as the file's name
// in messages.
Result<Layout> loadLayout(const std::string& path) {
    const auto text = readFile(path, kMaxLayoutBytes, "layout");
    if (!text) return fail(text.error());
    return parseLayout(text->text, path);
}

} // namespace kelvane::script
