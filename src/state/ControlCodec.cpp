/*
 * Turns control values from text into Settings and back in two notations, and builds the names,
 * ranges and suggestions its messages use. parseValue builds a Codec over the value text and
 * visits the control with it, so each kind of control gets its own reader. printValue and
 * expectedValue are visitors of the same shape. allControls fixes the order every search over
 * controls follows, and parseNumber and parseBool are the readers the script notation relies on.
 */
#include "state/ControlCodec.h"

#include "state/Messages.h"
#include "state/Settings.h"
#include "state/Suggest.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace kelvane {
namespace {

// A whole decimal integer with an optional sign; values beyond any track bar's range
// saturate, as the track bar will clamp them anyway.
std::optional<int> parseInteger(std::string_view text) {
    // A leading '+' is removed because from_chars takes only '-'; "+-5" is then refused rather
    // than read as -5.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text such as "12a" or "1.5" fails the whole value. This test comes before the error
    // test because an out-of-range number still ends at its last digit.
    if (end != text.data() + text.size()) return std::nullopt;
    // A number too long for long long gives INT_MAX or INT_MIN by its sign. One that fits long
    // long but not int, such as 99999999999, is clamped to INT_MAX below.
    if (ec == std::errc::result_out_of_range) return text.front() == '-' ? INT_MIN : INT_MAX;
    if (ec != std::errc()) return std::nullopt;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The setting notation's form: the low 24 bits as they are stored, so 0x336699 prints as
// "0x336699".
std::string hexColor(ColorValue c) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return text;
}

// The script notation's form reads the low byte as red: 0x336699 becomes "#996633".
std::string rgbColor(ColorValue c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(c & 0xFF),
                  static_cast<unsigned>((c >> 8) & 0xFF), static_cast<unsigned>((c >> 16) & 0xFF));
    return text;
}

std::string itemList(const ListInfo& info) {
    // Names items 0, 1 and 2 as "a, b or c".
    return std::string(info.items[0]) + ", " + info.items[1] + " or " + info.items[2];
}

std::string lower(std::string_view text) {
    std::string out(text);
    // Each char goes through unsigned char, since tolower of a negative char is undefined.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A caption or name as a user might type it: any case, without spaces and the colon.
std::string folded(std::string_view text) {
    std::string out;
    // "Zoom:" and "zo om" both fold to "zoom".
    for (const char c : lower(text))
        if (c != ' ' && c != ':') out += c;
    return out;
}

// "0,5" read as the 0.5 its writer meant, or nullopt when the text has no decimal comma.
std::optional<double> decimalComma(std::string_view text) {
    // Only one comma becomes a dot. A second comma, a dot or an exponent fails the digit test
    // below, so "1,5" and "-0,5" qualify but "1,5,0" and "1.0,5" do not.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::string dotted(text);
    dotted[comma] = '.';
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t first = !dotted.empty() && (dotted[0] == '-' || dotted[0] == '+') ? 1 : 0;
    // The comma needs a digit on each side: ",5", "-,5" and "5," are refused.
    if (comma == first || comma + 1 == dotted.size()) return std::nullopt;
    for (std::size_t i = first; i < dotted.size(); ++i)
        if (i != comma && !digit(dotted[i])) return std::nullopt;
    return parseNumber(dotted);
}

// An integer colour as its writer most likely meant it, red first as in "#RRGGBB": a script
// value 0xFF0000 or 16711680.
std::optional<std::uint32_t> integerColor(std::string_view text) {
    int base = 10;
    // "0x" switches to base 16 only when digits follow it. A bare "0x" is read in base 10 and
    // fails at the 'x'.
    if (text.size() > 2 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars into an unsigned type refuses any sign, and a value above 0xFFFFFF is no colour.
    // So 16711680 passes as 0xFF0000, but 16777216 does not.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0xFFFFFF)
        return std::nullopt;
    return value;
}

std::string rgbHint(std::uint32_t rgb) {
    char text[16];
    // The integer is printed as it stands, red in its high byte: 16711680 gives "#FF0000".
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb));
    return std::string("; write \"") + text + "\" (red, green, blue, in quotes)";
}

// value_ only views the caller's text, so a Codec must not outlive it; parseValue builds and uses
// one within a single expression.
class Codec {
  public:
    Codec(std::string_view value, Notation notation, std::string shown)
        : value_(value), script_(notation == Notation::Script), shown_(std::move(shown)) {}

    Result<Setting> operator()(TrackBar t) const {
        const TrackBarInfo& info = controlInfo(t);
        const auto comma = decimalComma(value_);
        // The setting notation takes only an integer position, saturated here and not checked
        // against the range. The rest of this branch only builds a hint for a value that fails.
        if (!script_) {
            if (const auto p = parseInteger(value_)) return Setting{t, *p, {}};
            std::string hint;
            const auto number = comma ? comma : parseNumber(value_);
            if (comma) hint = "; " + quoted(value_) + " has a decimal comma";
            // The 1e9 bound keeps llround within range. With a scale of 0.01, a readout of "0.5"
            // would be hinted as position 50.
            if (number && std::isfinite(*number) && std::fabs(*number) < 1e9)
                hint += std::string(comma ? ", and" : ";") +
                        " a position is a whole number: " + formatNumber(*number) +
                        " on the readout is position " +
                        std::to_string(std::llround(*number / static_cast<double>(info.scale)));
            return wrong(t, hint);
        }
        // The script notation reads the readout value and divides it by the scale to find the
        // position.
        const auto number = parseNumber(value_);
        if (!number)
            return wrong(t, comma ? "; " + quoted(value_) + " has a decimal comma: write " +
                                        formatNumber(*comma)
                                  : std::string());
        const long double steps = static_cast<long double>(*number) / info.scale;
        // isfinite and the 1e9 bound are tested before llround, whose result is unspecified for
        // infinity, NaN or values beyond long long. Unlike the setting notation, a value outside
        // minimum..maximum is an error here; .inf and .nan from parseNumber end here too.
        if (!std::isfinite(*number) || std::fabs(steps) > 1e9 ||
            std::llround(steps) < info.minimum || std::llround(steps) > info.maximum)
            return fail("value " + escaped(value_) + " out of range for " + shown_ + ": expected " +
                        readoutRange(t));
        return Setting{t, static_cast<int>(std::llround(steps)), {}};
    }

    Result<Setting> operator()(CheckBox c) const {
        if (script_) {
            // parseBool takes 1, 0, true or false in any case. The setting notation takes only the
            // exact text "0" or "1".
            if (const auto on = parseBool(value_)) return Setting{c, *on, {}};
        } else if (value_ == "0" || value_ == "1") {
            return Setting{c, value_ == "1", {}};
        }
        return wrong(c);
    }

    Result<Setting> operator()(Swatch s) const {
        const std::string_view text = value_;
        const bool rgb = text.size() == 7 && text.front() == '#';
        // In a script, only a seven-character "#..." reaches parseColor, so an integer that YAML
        // read from 0xFF0000 falls through to the hint. The setting notation hands every text to
        // parseColor.
        if (script_ ? rgb : true)
            if (const auto color = parseColor(text))
                return Setting{s, static_cast<int>(*color), {}};
        std::string hint;
        if (script_) {
            // YAML reads 0xFF0000 as a number; as 0xBBGGRR it would be blue.
            if (const auto value = integerColor(text)) hint = rgbHint(*value);
        } else if (text.size() == 6 && integerColor("0x" + std::string(text))) {
            hint = "; write #" + std::string(text) + " (red, green, blue)";
        }
        return wrong(s, hint);
    }

    Result<Setting> operator()(ListBox l) const {
        const ListInfo& info = controlInfo(l);
        // The item must match exactly, case included; its index in the list is the number stored.
        const auto it = std::find(info.items.begin(), info.items.end(), value_);
        if (it == info.items.end()) return wrong(l);
        return Setting{l, static_cast<int>(it - info.items.begin()), {}};
    }

    Result<Setting> operator()(TextField f) const {
        Setting s{f, 0, {}};
        // labelTextFromUtf8 fills s.text. When it fails, the script notation reports the text as
        // too long and the setting notation reports it as malformed.
        if (labelTextFromUtf8(value_, s.text)) return s;
        if (script_)
            return fail("text too long for " + shown_ + ": expected " +
                        expectedValue(f, Notation::Script));
        return wrong(f);
    }

  private:
    std::string_view value_;
    bool script_;
    std::string shown_;

    // The same failure is worded for each notation: "wrong type for" in a script and "malformed
    // value" otherwise. Each is followed by the expected form and the hint.
    Error wrong(const ControlId& c, const std::string& hint = {}) const {
        const std::string expected =
            expectedValue(c, script_ ? Notation::Script : Notation::Setting);
        if (script_)
            return fail("wrong type for " + shown_ + ": expected " + expected + ", got " +
                        quoted(value_) + hint);
        return fail("malformed value " + quoted(value_) + " for " + shown_ + ": expected " +
                    expected + hint);
    }

    static std::string formatNumber(double value) {
        char text[32];
        // %g keeps six significant digits: 0.5 prints "0.5" and 1234567 prints "1.23457e+06".
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
};

} // namespace

const std::vector<ControlId>& allControls() {
    // Built on the first call and kept. Each enumeration is cast from every index 0 to its count
    // minus one, and the text field is added last.
    static const std::vector<ControlId> all = [] {
        std::vector<ControlId> ids;
        for (std::size_t i = 0; i < kTrackBarCount; ++i)
            ids.emplace_back(static_cast<TrackBar>(i));
        for (std::size_t i = 0; i < kCheckBoxCount; ++i)
            ids.emplace_back(static_cast<CheckBox>(i));
        for (std::size_t i = 0; i < kSwatchCount; ++i)
            ids.emplace_back(static_cast<Swatch>(i));
        for (std::size_t i = 0; i < kListCount; ++i)
            ids.emplace_back(static_cast<ListBox>(i));
        ids.emplace_back(TextField{});
        return ids;
    }();
    return all;
}

std::string controlName(const ControlId& control) {
    return std::visit(
        [](auto id) -> std::string {
            // The text field has no controlInfo entry, so its name comes from textFieldInfo.
            if constexpr (std::is_same_v<decltype(id), TextField>)
                return textFieldInfo().name;
            else
                return controlInfo(id).name;
        },
        control);
}

std::optional<ControlId> controlByName(std::string_view name) {
    // A linear, case-sensitive search that returns the first match in allControls order.
    for (const ControlId& c : allControls())
        if (controlName(c) == name) return c;
    return std::nullopt;
}

std::string expectedValue(const ControlId& control, Notation notation) {
    const bool script = notation == Notation::Script;
    struct Expected {
        bool script;
        std::string operator()(TrackBar t) const {
            return script ? "a number from " + readoutRange(t) : "an integer position";
        }
        std::string operator()(CheckBox) const { return script ? "0, 1, true or false" : "0 or 1"; }
        std::string operator()(Swatch) const {
            return script ? "a colour \"#RRGGBB\" (in quotes: # starts a comment)"
                          : "a colour 0xBBGGRR (red in the low byte) or #RRGGBB";
        }
        // A list names its items the same way in both notations.
        std::string operator()(ListBox l) const { return itemList(controlInfo(l)); }
        std::string operator()(TextField) const {
            return (script ? "a text of at most " : "UTF-8 text of at most ") +
                   std::to_string(textFieldInfo().maxLength) + " characters";
        }
    };
    return std::visit(Expected{script}, control);
}

Result<Setting> parseValue(const ControlId& control, std::string_view value, Notation notation,
                           std::string_view shown) {
    return std::visit(
        Codec(value, notation, shown.empty() ? controlName(control) : std::string(shown)), control);
}

std::string printValue(const ControlId& control, const ControlValues& v, Notation notation) {
    const bool script = notation == Notation::Script;
    struct Print {
        const ControlValues& v;
        bool script;
        std::string operator()(TrackBar t) const {
            // In a script, a track bar's value is its position times its scale. It is printed with
            // the readout's decimals (none when precision is 0), the same way readoutRange prints
            // the limits.
            if (!script) return std::to_string(v[t]);
            const TrackBarInfo& info = controlInfo(t);
            const int decimals = info.readout.precision == 0 ? 0 : info.readout.decimals;
            return formatReadout(static_cast<double>(v[t] * info.scale), 15, decimals, ".");
        }
        std::string operator()(CheckBox c) const {
            return script ? (v[c] ? "true" : "false") : (v[c] ? "1" : "0");
        }
        std::string operator()(Swatch s) const { return script ? rgbColor(v[s]) : hexColor(v[s]); }
        std::string operator()(ListBox l) const {
            // Index -1, meaning no item is chosen, prints as empty text.
            const int i = v[l];
            return i >= 0 ? controlInfo(l).items[static_cast<std::size_t>(i)] : "";
        }
        std::string operator()(TextField) const {
            // The label's 8-bit characters: printable ASCII, and 0x7F for a gap.
            std::string text;
            for (const char ch : v.textData)
                text += ch == 0x7F ? std::string("\xE2\x90\xA1") : std::string(1, ch); // U+2421
            return text;
        }
    };
    return std::visit(Print{v, script}, control);
}

std::string readoutRange(TrackBar t) {
    const TrackBarInfo& info = controlInfo(t);
    const int decimals = info.readout.precision == 0 ? 0 : info.readout.decimals;
    // Prints each limit the way printValue prints a position. The limits are the track bar's fixed
    // ones from controlInfo.
    auto shown = [&](int position) {
        return formatReadout(static_cast<double>(position * info.scale), 15, decimals, ".");
    };
    return shown(info.minimum) + " to " + shown(info.maximum);
}

std::vector<std::string> suggestedControls(std::string_view name, bool trackBarsOnly) {
    // The text field has no caption, so it can match only by its short name.
    const auto captionOf = [](auto id) -> const char* {
        if constexpr (std::is_same_v<decltype(id), TextField>)
            return nullptr;
        else
            return controlInfo(id).caption;
    };
    const std::string wanted = folded(name);
    std::vector<std::string> named, all;
    for (const ControlId& c : allControls()) {
        if (trackBarsOnly && !std::holds_alternative<TrackBar>(c)) continue;
        const std::string full = controlName(c);
        all.push_back(full);
        const char* caption = std::visit(captionOf, c);
        // The short name is the text after the first '_'. With no '_', npos + 1 wraps to 0 and the
        // whole name is used.
        const std::string shortName = full.substr(full.find('_') + 1);
        // An empty name matches nothing, so it falls through to the nearest name.
        if (!wanted.empty() &&
            ((caption && folded(caption) == wanted) || folded(shortName) == wanted))
            named.push_back(full);
    }
    // The result is never empty. Without a match, it holds the one name closest picks from the
    // same controls, which are only track bars when trackBarsOnly is set.
    if (named.empty()) named.push_back(closest(name, all));
    return named;
}

std::optional<double> parseNumber(std::string_view text) {
    // One '+' is dropped, since from_chars would refuse it. "+.inf" then reads as infinity, and a
    // second '+', as in "++1", is refused below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const std::string l = lower(text);
    // YAML's special forms are matched in any case: ".Inf", "-.INF", ".NaN".
    if (l == ".inf" || l == "-.inf") return l[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    if (l == ".nan") return std::nan("");
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
#if defined(__cpp_lib_to_chars)
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars refuses leading spaces and hexadecimal prefixes, and the number must span the
    // whole text.
    if (end != text.data() + text.size()) return std::nullopt;
    // An overflowing value such as "1e999" gives infinity with the sign of the text.
    if (ec == std::errc::result_out_of_range) return text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    if (ec != std::errc()) return std::nullopt;
#else
    // A library without from_chars for floating point (the web edition's): strtod reads the
    // same decimal forms in the "C" locale, which the page never changes; what only strtod
    // takes (spaces, hexadecimal) is refused first.
    for (const char c : text)
        if (std::isspace(static_cast<unsigned char>(c)) || c == 'x' || c == 'X')
            return std::nullopt;
    // strtod needs a terminated string, so the view is copied.
    const std::string copy(text);
    char* end = nullptr;
    // errno is cleared so that ERANGE speaks of this call only.
    errno = 0;
    value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    if (errno == ERANGE) return text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
#endif
    return value;
}

std::optional<bool> parseBool(std::string_view text) {
    // Case is ignored, so "TRUE" and "False" count.
    const std::string l = lower(text);
    if (l == "1" || l == "true") return true;
    if (l == "0" || l == "false") return false;
    return std::nullopt;
}

} // namespace kelvane
