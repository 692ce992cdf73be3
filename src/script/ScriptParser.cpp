#include "script/ScriptParser.h"

#include "state/Messages.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>

namespace kelvane::script {
namespace {

// A problem at a place in the text; line and column count from 1.
struct Problem {
    int line, column;
    std::string message;
};

// Line and column (in characters) of a byte offset.
Problem problemAt(std::string_view text, std::size_t offset, std::string message) {
    offset = std::min(offset, text.size());
    int line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column, std::move(message)};
}

Problem problemAt(const YAML::Mark& mark, std::string message) {
    if (mark.is_null()) return {1, 1, std::move(message)};
    return {mark.line + 1, mark.column + 1, std::move(message)};
}

Problem problemAt(const YAML::Node& node, std::string message) {
    return problemAt(node.Mark(), std::move(message));
}

// The first byte that is not part of valid UTF-8, or npos.
std::size_t firstInvalidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        if (!decodeUtf8(text, i)) return at;
    }
    return std::string_view::npos;
}

// Where the nesting of the text first goes beyond kMaxDepth, or npos. Block levels are read
// from the indentation (and from "- " and "? ", which open one more level each), flow levels
// from brackets outside quotes and comments. It reads no further than needed and keeps only a
// stack of columns, so nothing deep ever reaches the YAML reader's recursion.
std::size_t deepNesting(std::string_view text) {
    constexpr std::size_t kMax = kMaxDepth;
    std::vector<std::size_t> columns; // open block levels, by their column
    std::size_t flow = 0;
    char quote = 0;
    std::size_t next = 0;
    while (next < text.size()) {
        const std::size_t lineStart = next;
        std::size_t end = text.find('\n', lineStart);
        if (end == std::string_view::npos) end = text.size();
        next = end + 1;
        const std::string_view line = text.substr(lineStart, end - lineStart);
        std::size_t p = 0;
        if (quote == 0 && flow == 0) {
            while (p < line.size() && line[p] == ' ')
                ++p;
            if (p == line.size() || line[p] == '#' || line[p] == '\r') continue;
            while (!columns.empty() && columns.back() > p)
                columns.pop_back();
            if (columns.empty() || columns.back() < p) columns.push_back(p);
            while (p < line.size() && (line[p] == '-' || line[p] == '?') &&
                   (p + 1 == line.size() || line[p + 1] == ' ')) {
                ++p;
                while (p < line.size() && line[p] == ' ')
                    ++p;
                columns.push_back(p);
                if (columns.size() > kMax) return lineStart + p;
            }
            if (columns.size() > kMax) return lineStart + p;
        }
        for (; p < line.size(); ++p) {
            const char c = line[p];
            if (quote == '"') {
                if (c == '\\')
                    ++p;
                else if (c == '"')
                    quote = 0;
                continue;
            }
            if (quote == '\'') {
                if (c == '\'' && p + 1 < line.size() && line[p + 1] == '\'')
                    ++p;
                else if (c == '\'')
                    quote = 0;
                continue;
            }
            const bool atStart = p == 0 || std::strchr(" \t[{,:", line[p - 1]) != nullptr;
            if (c == '#' && (p == 0 || line[p - 1] == ' ' || line[p - 1] == '\t')) break;
            if ((c == '"' || c == '\'') && atStart) {
                quote = c;
            } else if (c == '[' || c == '{') {
                if (++flow + columns.size() > kMax) return lineStart + p;
            } else if ((c == ']' || c == '}') && flow > 0) {
                --flow;
            }
        }
    }
    return std::string_view::npos;
}

// Counts the documents of a stream without building them. yaml-cpp reads a token that cannot
// begin a node (such as a ',' outside brackets) as an empty document and leaves it in place,
// so it would go on finding empty documents forever; reading at most two ends that.
class DocumentCounter : public YAML::EventHandler {
  public:
    int documents = 0;
    YAML::Mark second;

    void OnDocumentStart(const YAML::Mark& mark) override {
        if (++documents == 2) second = mark;
    }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t,
                  const std::string&) override {}
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value) override {}
    void OnSequenceEnd() override {}
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                    YAML::EmitterStyle::value) override {}
    void OnMapEnd() override {}
};

// The one document of the text; a second one, or a stray token that yaml-cpp would take for
// one, is a problem.
YAML::Node onlyDocument(std::string_view text) {
    const std::string copy(text);
    std::istringstream in(copy);
    YAML::Parser parser(in);
    DocumentCounter counter;
    for (int i = 0; i < 2 && parser.HandleNextDocument(counter); ++i) {
    }
    if (counter.documents > 1) {
        const std::size_t at = static_cast<std::size_t>(std::max(0, counter.second.pos));
        if (copy.compare(at, 3, "---") == 0)
            throw problemAt(counter.second, "a script is one YAML document; another begins here");
        const std::size_t end = std::min(copy.find_first_of(" \t\r\n", at), at + 20);
        throw problemAt(counter.second,
                        "not valid YAML: unexpected " + quoted(copy.substr(at, end - at)));
    }
    return YAML::Load(copy);
}

std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::string closest(std::string_view name, const std::vector<std::string>& candidates) {
    std::string best;
    std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
    for (const std::string& c : candidates)
        if (const std::size_t d = editDistance(name, c); d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    return best;
}

std::vector<std::string> trackBarNames() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kTrackBarCount; ++i)
        names.emplace_back(controlInfo(static_cast<TrackBar>(i)).name);
    return names;
}

std::vector<std::string> controlNames() {
    std::vector<std::string> names = trackBarNames();
    for (std::size_t i = 0; i < kCheckBoxCount; ++i)
        names.emplace_back(controlInfo(static_cast<CheckBox>(i)).name);
    for (std::size_t i = 0; i < kSwatchCount; ++i)
        names.emplace_back(controlInfo(static_cast<Swatch>(i)).name);
    for (std::size_t i = 0; i < kListCount; ++i)
        names.emplace_back(controlInfo(static_cast<ListBox>(i)).name);
    names.emplace_back(textFieldInfo().name);
    return names;
}

const char* kindName(const YAML::Node& node) {
    switch (node.Type()) {
    case YAML::NodeType::Sequence: return "a list";
    case YAML::NodeType::Map: return "a mapping";
    case YAML::NodeType::Null: return "nothing";
    default: return "a value";
    }
}

// A number as YAML writes it; non-finite values come back as such for their own message.
std::optional<double> parseNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == ".inf" || lower == "-.inf") return lower[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    if (lower == ".nan") return std::nan("");
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    if (ec != std::errc()) return std::nullopt;
    return value;
}

std::optional<bool> parseBool(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "1" || lower == "true") return true;
    if (lower == "0" || lower == "false") return false;
    return std::nullopt;
}

std::string rangeText(TrackBar t) {
    const TrackBarInfo& info = controlInfo(t);
    const int decimals = info.readout.precision == 0 ? 0 : info.readout.decimals;
    auto shown = [&](int position) {
        return formatReadout(static_cast<double>(position * info.scale), 15, decimals, ".");
    };
    return shown(info.minimum) + " to " + shown(info.maximum);
}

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
        forEachKey(root, {"settings", "steps", "loop"},
                   [&](const std::string& key, const YAML::Node& value) {
                       if (key == "settings") {
                           if (!value.IsNull()) script.settings = settings(value, "settings");
                       } else if (key == "steps") {
                           steps.emplace(value);
                       } else {
                           const auto loop =
                               value.IsScalar() ? parseBool(value.Scalar()) : std::nullopt;
                           if (!loop)
                               throw problemAt(value, "expected true or false for loop, got " +
                                                          describe(value));
                           script.loop = *loop;
                       }
                   });
        if (!steps) throw problemAt(root, "no steps: expected 'steps:' with a list of steps");
        readSteps(*steps);
    }

  private:
    long long ticks_ = 0;

    static std::string describe(const YAML::Node& node) {
        return node.IsScalar() ? quoted(node.Scalar()) : kindName(node);
    }

    // Calls `each` for every entry of a mapping whose keys are single words out of `known`
    // (any name when `known` is empty); refuses other and repeated keys.
    template <typename Each>
    void forEachKey(const YAML::Node& map, const std::vector<std::string>& known, Each&& each,
                    const std::vector<std::string>* suggestions = nullptr) {
        std::vector<std::string> seen;
        for (auto it = map.begin(); it != map.end(); ++it) {
            const YAML::Node key = it->first;
            if (!key.IsScalar()) throw problemAt(key, "expected a name, got " + describe(key));
            const std::string& name = key.Scalar();
            if (!known.empty() && std::find(known.begin(), known.end(), name) == known.end()) {
                std::string expected;
                for (std::size_t i = 0; i < known.size(); ++i)
                    expected += (i == 0 ? "" : i + 1 == known.size() ? " or " : ", ") + known[i];
                throw problemAt(key, "unknown key " + quoted(name) + ": expected " + expected +
                                         "; did you mean " +
                                         quoted(closest(name, suggestions ? *suggestions : known)) +
                                         "?");
            }
            if (std::find(seen.begin(), seen.end(), name) != seen.end())
                throw problemAt(key, "duplicate key " + quoted(name));
            seen.push_back(name);
            each(name, it->second);
        }
    }

    // A mapping of control names to values in readout units, as 'settings' and 'set' hold.
    std::vector<Setting> settings(const YAML::Node& map, const char* what) {
        if (!map.IsMap())
            throw problemAt(map, std::string("expected a mapping of control names to values for ") +
                                     what + ", got " + describe(map));
        std::vector<Setting> out;
        forEachKey(map, {}, [&](const std::string& name, const YAML::Node& value) {
            out.push_back(setting(map, name, value));
        });
        if (out.empty())
            throw problemAt(map, std::string("expected at least one control for ") + what);
        return out;
    }

    static YAML::Node keyNode(const YAML::Node& map, const std::string& name) {
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it->first.IsScalar() && it->first.Scalar() == name) return it->first;
        return map;
    }

    static Problem unknownControl(const YAML::Node& key, const std::string& name,
                                  const std::vector<std::string>& names) {
        return problemAt(key, "unknown control " + quoted(name) + "; did you mean " +
                                  quoted(closest(name, names)) + "?");
    }

    // The value's text, or a problem saying what was expected.
    // `key` is the name's node: where a missing value is reported.
    static const std::string& scalar(const YAML::Node& value, const YAML::Node& key,
                                     const std::string& name, const std::string& expected) {
        if (value.IsNull())
            throw problemAt(key, "missing value for " + name + ": expected " + expected);
        if (!value.IsScalar())
            throw problemAt(value, "wrong type for " + name + ": expected " + expected + ", got " +
                                       kindName(value));
        return value.Scalar();
    }

    static int position(TrackBar t, const YAML::Node& value, const YAML::Node& key) {
        const TrackBarInfo& info = controlInfo(t);
        const std::string expected = "a number from " + rangeText(t);
        const std::string& text = scalar(value, key, info.name, expected);
        const auto number = parseNumber(text);
        if (!number)
            throw problemAt(value, "wrong type for " + std::string(info.name) + ": expected " +
                                       expected + ", got " + quoted(text));
        const long double steps = static_cast<long double>(*number) / info.scale;
        if (!std::isfinite(*number) || std::fabs(steps) > 1e9 ||
            std::llround(steps) < info.minimum || std::llround(steps) > info.maximum)
            throw problemAt(value, "value " + text + " out of range for " + info.name +
                                       ": expected " + rangeText(t));
        return static_cast<int>(std::llround(steps));
    }

    static Setting setting(const YAML::Node& map, const std::string& name,
                           const YAML::Node& value) {
        const YAML::Node key = keyNode(map, name);
        Setting s;
        if (const auto t = trackBarByName(name)) {
            s.control = *t;
            s.number = position(*t, value, key);
        } else if (const auto c = checkBoxByName(name)) {
            const std::string& text = scalar(value, key, name, "0, 1, true or false");
            const auto on = parseBool(text);
            if (!on)
                throw problemAt(value, "wrong type for " + name +
                                           ": expected 0, 1, true or false, got " + quoted(text));
            s.control = *c;
            s.number = *on;
        } else if (const auto w = swatchByName(name)) {
            const char* expected = "a colour \"#RRGGBB\" (in quotes: # starts a comment)";
            const std::string& text = scalar(value, key, name, expected);
            const auto color = parseColor(text);
            if (!color)
                throw problemAt(value, "wrong type for " + name + ": expected " + expected +
                                           ", got " + quoted(text));
            s.control = *w;
            s.number = static_cast<int>(*color);
        } else if (const auto l = listByName(name)) {
            const ListInfo& info = controlInfo(*l);
            const std::string expected =
                std::string(info.items[0]) + ", " + info.items[1] + " or " + info.items[2];
            const std::string& text = scalar(value, key, name, expected);
            const auto it = std::find(info.items.begin(), info.items.end(), text);
            if (it == info.items.end())
                throw problemAt(value, "wrong type for " + name + ": expected " + expected +
                                           ", got " + quoted(text));
            s.control = *l;
            s.number = static_cast<int>(it - info.items.begin());
        } else if (name == textFieldInfo().name) {
            const std::string expected =
                "a text of at most " + std::to_string(textFieldInfo().maxLength) + " characters";
            if (!labelTextFromUtf8(scalar(value, key, name, expected), s.text))
                throw problemAt(value, "text too long for " + name + ": expected " + expected);
            s.control = TextField{};
        } else {
            throw unknownControl(key, name, controlNames());
        }
        return s;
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
            throw problemAt(value, "duration " + text +
                                       " too short: expected at least 0.05 "
                                       "seconds (one tick)");
        if (n > kMaxTicks || ticks_ + static_cast<long long>(n) > kMaxTicks)
            throw problemAt(value, "the script's motion goes beyond one hour here (at most " +
                                       std::to_string(kMaxTicks) + " ticks of 0.05 seconds)");
        return static_cast<int>(n);
    }

    std::vector<MoveTarget> targets(const YAML::Node& map) {
        if (!map.IsMap())
            throw problemAt(map, "expected a mapping of track bars to target values for move, "
                                 "got " +
                                     describe(map));
        std::vector<MoveTarget> out;
        forEachKey(map, {}, [&](const std::string& name, const YAML::Node& value) {
            const auto t = trackBarByName(name);
            if (!t) {
                if (checkBoxByName(name) || swatchByName(name) || listByName(name) ||
                    name == textFieldInfo().name)
                    throw problemAt(keyNode(map, name),
                                    name + " cannot move: only track bars (Tkb_...) move over "
                                           "time; change it with set");
                throw unknownControl(keyNode(map, name), name, trackBarNames());
            }
            out.push_back({*t, position(*t, value, keyNode(map, name))});
        });
        if (out.empty()) throw problemAt(map, "expected at least one track bar to move");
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
            s.targets = targets(*body);
            if (!seconds)
                throw problemAt(node, "missing field 'seconds': a move needs its duration");
            s.ticks = ticks(*seconds, keyNode(node, "seconds"), "seconds");
        } else if (k == "set") {
            s.kind = Step::Kind::Set;
            s.settings = settings(*body, "set");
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

std::string located(const std::string& fileName, const Problem& p) {
    return fileName + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) + ": " +
           p.message;
}

} // namespace

std::variant<Script, std::string> parseScript(std::string_view text, const std::string& fileName) {
    try {
        if (text.size() > kMaxBytes)
            throw problemAt(text, kMaxBytes,
                            "the script is larger than 1 MiB (" + std::to_string(kMaxBytes) +
                                " bytes); a script is meant to be written by hand");
        if (const std::size_t bad = firstInvalidUtf8(text); bad != std::string_view::npos) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[bad]));
            throw problemAt(
                text, bad, std::string("not UTF-8 text: byte ") + byte + " is no valid UTF-8 here");
        }
        if (const std::size_t deep = deepNesting(text); deep != std::string_view::npos)
            throw problemAt(text, deep,
                            "nested deeper than a script needs (at most " +
                                std::to_string(kMaxDepth) + " levels)");
        const YAML::Node root = [&] {
            try {
                return onlyDocument(text);
            } catch (const YAML::Exception& e) {
                throw problemAt(e.mark, "not valid YAML: " + e.msg);
            }
        }();
        Reader reader;
        reader.read(root);
        return std::move(reader.script);
    } catch (const Problem& p) {
        return located(fileName, p);
    } catch (const YAML::Exception& e) {
        return located(fileName, problemAt(e.mark, e.msg));
    }
}

std::variant<Script, std::string> loadScript(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) return path + ": cannot open the script: " + std::strerror(errno);
    // One byte beyond the limit is enough to know the file is too large.
    std::string text(kMaxBytes + 1, '\0');
    const std::size_t n = std::fread(text.data(), 1, text.size(), file.get());
    if (std::ferror(file.get())) return path + ": cannot read the script: " + std::strerror(errno);
    text.resize(n);
    return parseScript(text, path);
}

} // namespace kelvane::script
