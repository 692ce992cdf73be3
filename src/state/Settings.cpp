/*
 * Parses NAME=VALUE arguments into settings, applies them to a PanelControls, and prints settings
 * and the list of valid names back. Every argument is parsed before any is applied, so one bad
 * argument leaves the controls untouched. settingNames and settingTexts walk allControls, so their
 * order and grouping come from that list.
 */
#include "state/Settings.h"

#include "state/Messages.h"
#include "state/Suggest.h"

#include <charconv>
#include <cstdint>

namespace kelvane {
namespace {

std::optional<std::uint32_t> parseHex(std::string_view digits) {
    // At most six digits are allowed, so a value never exceeds 0xFFFFFF. from_chars takes no
    // prefix or sign here, and it must use every digit.
    if (digits.empty() || digits.size() > 6) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

} // namespace

std::optional<ColorValue> parseColor(std::string_view text) {
    // The 0x form is stored as written, blue in the high byte, and takes one to six digits.
    if (text.size() > 2 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X"))
        return parseHex(text.substr(2));
    if (text.size() == 7 && text.front() == '#') {
        const auto rgb = parseHex(text.substr(1));
        if (!rgb) return std::nullopt;
        const std::uint32_t r = (*rgb >> 16) & 0xFF, g = (*rgb >> 8) & 0xFF, b = *rgb & 0xFF;
        // A # value is swapped into the same order: #FF8000 gives r FF, g 80 and b 00, and so
        // 0x0080FF.
        return (b << 16) | (g << 8) | r;
    }
    return std::nullopt;
}

std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the sequence length; the smallest code point of each
    // length rules out overlong forms.
    struct Form {
        unsigned char mask, bits;
        std::size_t len;
        std::uint32_t least;
    };
    constexpr Form kForms[] = {{0x80, 0x00, 1, 0},
                               {0xE0, 0xC0, 2, 0x80},
                               {0xF0, 0xE0, 3, 0x800},
                               {0xF8, 0xF0, 4, 0x10000}};
    const Form* form = nullptr;
    // The lead-byte patterns of the four forms don't overlap, so at most one matches. A
    // continuation byte, or any byte from 0xF8 up, matches none.
    for (const Form& f : kForms)
        if ((lead & f.mask) == f.bits) form = &f;
    if (!form || i + form->len > text.size()) return std::nullopt;
    // Clearing the mask bits leaves the payload: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    std::uint32_t cp = lead & static_cast<unsigned char>(~form->mask);
    for (std::size_t k = 1; k < form->len; ++k) {
        const auto cont = static_cast<unsigned char>(text[i + k]);
        if ((cont & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (cont & 0x3F);
    }
    // An overlong C0 80 decodes to 0, which is below 0x80, so it fails. i moves only on success,
    // and the caller must keep i inside text.
    if (cp < form->least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += form->len;
    return static_cast<char32_t>(cp);
}

bool labelTextFromUtf8(std::string_view utf8, std::string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto cp = decodeUtf8(utf8, i);
        // The length check comes before each push, so exactly maxLength characters pass and one
        // more fails. On failure, out keeps what was converted so far.
        if (!cp || out.size() >= textFieldInfo().maxLength) return false;
        out.push_back(labelByte(*cp)); // as the edit field maps it
    }
    return true;
}

Result<Setting> parseSetting(std::string_view arg) {
    // Only the first = splits the argument, so a value may itself contain = signs.
    const std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos) return fail("expected a setting NAME=VALUE, got " + quoted(arg));
    const std::string_view name = arg.substr(0, eq), value = arg.substr(eq + 1);
    const auto control = controlByName(name);
    if (!control) {
        std::string hint = didYouMean(suggestedControls(name));
        hint[0] = 'D';
        return fail("unknown control " + quoted(name) + "; the valid names are:\n" + settingNames() +
               hint);
    }
    auto parsed = parseValue(*control, value, Notation::Setting);
    if (!parsed) return fail(parsed.error());
    return std::move(parsed).value();
}

void applySetting(PanelControls& controls, const Setting& s) {
    struct Apply {
        PanelControls& c;
        const Setting& s;
        void operator()(TrackBar t) const { c.setPosition(t, s.number); }
        // Any nonzero number checks the box.
        void operator()(CheckBox b) const { c.setChecked(b, s.number != 0); }
        void operator()(Swatch w) const { c.setColor(w, static_cast<ColorValue>(s.number)); }
        void operator()(ListBox l) const { c.setItem(l, s.number); }
        void operator()(TextField) const { c.setText(s.text); }
    };
    std::visit(Apply{controls, s}, s.control);
}

void applySettings(PanelControls& controls, const std::vector<Setting>& settings) {
    const auto isZoom = [](const Setting& s) {
        const auto* t = std::get_if<TrackBar>(&s.control);
        return t && *t == TrackBar::Zoom;
    };
    // Settings apply in argument order, so a control named twice keeps its last value. Zoom
    // settings wait until all the others are in, so any change another setting makes to the zoom
    // bar's range or start (the Ortho row's zoomRange) comes before them.
    for (const Setting& s : settings)
        if (!isZoom(s)) applySetting(controls, s);
    for (const Setting& s : settings)
        if (isZoom(s)) applySetting(controls, s);
}

std::string applySettings(PanelControls& controls, const std::vector<std::string>& nameValues) {
    std::vector<Setting> settings;
    for (const std::string& arg : nameValues) {
        auto parsed = parseSetting(arg);
        // The first bad argument ends the parse with its message, and nothing has been applied
        // yet. An empty string means success.
        if (!parsed) return std::move(parsed.error());
        settings.push_back(std::move(parsed).value());
    }
    applySettings(controls, settings);
    return {};
}

Result<ControlValues>
controlsFromSettings(const std::vector<std::string>& args) {
    // A fresh ControlSet, so controls that are not named keep its own starting values.
    ControlSet controls;
    if (std::string error = applySettings(controls, args); !error.empty()) return fail(error);
    return controls.values;
}

std::string settingText(const ControlValues& v, const ControlId& control) {
    return controlName(control) + "=" + printValue(control, v, Notation::Setting);
}

std::vector<std::string> settingTexts(const ControlValues& values, const ControlValues* base) {
    std::vector<std::string> out;
    for (const ControlId& id : allControls()) {
        std::string text = settingText(values, id);
        // With a base, only controls whose NAME=VALUE text differs from the base's are kept, in
        // allControls order.
        if (!base || text != settingText(*base, id)) out.push_back(std::move(text));
    }
    return out;
}

std::string settingNames() {
    // Headings by the kind's index in ControlId.
    const char* const headings[] = {
        "The label:\n",
        "Track bars (an integer position, clamped to the range; a script gives the value the "
        "readout shows):\n",
        "Check boxes (0 or 1; a script may also write true or false):\n",
        "Colour swatches (0xBBGGRR with red in the low byte, or #RRGGBB; a script writes "
        "\"#RRGGBB\"):\n",
        "Lists (one of their items):\n",
    };
    const ControlValues start = ControlValues::defaults();
    std::string out;
    // variant_npos matches no kind, so the first control always opens a heading; allControls must
    // list each kind together for each heading to appear once.
    std::size_t kind = std::variant_npos;
    for (const ControlId& c : allControls()) {
        // headings is indexed by the alternative's index in ControlId, so its order must follow
        // the variant's.
        if (c.index() != kind) out += headings[kind = c.index()];
        const std::string value = printValue(c, start, Notation::Setting);
        out += "  " + controlName(c) + " (";
        if (const auto* t = std::get_if<TrackBar>(&c)) {
            const TrackBarInfo& info = controlInfo(*t);
            out += std::to_string(info.minimum) + " to " + std::to_string(info.maximum) +
                   ", starts at " + value + "; readout " + readoutRange(*t) + ", starts at " +
                   printValue(c, start, Notation::Script);
        } else if (const auto* b = std::get_if<CheckBox>(&c)) {
            out += "\"" + std::string(controlInfo(*b).caption) + "\", starts at " + value;
        } else if (std::holds_alternative<Swatch>(c)) {
            out += "starts at " + value + ", " + printValue(c, start, Notation::Script);
        } else if (std::holds_alternative<ListBox>(c)) {
            out += expectedValue(c, Notation::Setting) + ", starts at " + value;
        } else {
            out += "its text, at most " + std::to_string(textFieldInfo().maxLength) +
                   " characters, starts as \"" + value + "\"";
        }
        out += ")\n";
    }
    return out;
}

} // namespace kelvane
