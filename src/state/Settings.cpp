#include "state/Settings.h"

#include "state/Messages.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace kelvane {
namespace {

// A whole decimal integer with an optional sign; values beyond any track bar's range
// saturate, as the track bar will clamp them anyway.
std::optional<int> parseInteger(std::string_view text) {
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return text.front() == '-' ? INT_MIN : INT_MAX;
    if (ec != std::errc()) return std::nullopt;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::optional<std::uint32_t> parseHex(std::string_view digits) {
    if (digits.empty() || digits.size() > 6) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::string hexColor(ColorValue c) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return text;
}

std::string itemList(const ListInfo& info) {
    return std::string(info.items[0]) + ", " + info.items[1] + " or " + info.items[2];
}

} // namespace

std::optional<ColorValue> parseColor(std::string_view text) {
    if (text.size() > 2 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X"))
        return parseHex(text.substr(2));
    if (text.size() == 7 && text.front() == '#') {
        const auto rgb = parseHex(text.substr(1));
        if (!rgb) return std::nullopt;
        const std::uint32_t r = (*rgb >> 16) & 0xFF, g = (*rgb >> 8) & 0xFF, b = *rgb & 0xFF;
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
    for (const Form& f : kForms)
        if ((lead & f.mask) == f.bits) form = &f;
    if (!form || i + form->len > text.size()) return std::nullopt;
    std::uint32_t cp = lead & static_cast<unsigned char>(~form->mask);
    for (std::size_t k = 1; k < form->len; ++k) {
        const auto cont = static_cast<unsigned char>(text[i + k]);
        if ((cont & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (cont & 0x3F);
    }
    if (cp < form->least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += form->len;
    return static_cast<char32_t>(cp);
}

bool labelTextFromUtf8(std::string_view utf8, std::string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto cp = decodeUtf8(utf8, i);
        if (!cp || out.size() >= textFieldInfo().maxLength) return false;
        out.push_back(labelByte(*cp)); // as the edit field maps it
    }
    return true;
}

std::variant<Setting, std::string> parseSetting(std::string_view arg) {
    const std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos) return "expected a setting NAME=VALUE, got " + quoted(arg);
    const std::string_view name = arg.substr(0, eq), value = arg.substr(eq + 1);
    auto malformed = [&](const std::string& expected) {
        return "malformed value " + quoted(value) + " for " + std::string(name) + ": expected " +
               expected;
    };
    Setting s;
    if (const auto t = trackBarByName(name)) {
        const auto v = parseInteger(value);
        if (!v) return malformed("an integer position");
        s.control = *t;
        s.number = *v;
    } else if (const auto c = checkBoxByName(name)) {
        if (value != "0" && value != "1") return malformed("0 or 1");
        s.control = *c;
        s.number = value == "1";
    } else if (const auto w = swatchByName(name)) {
        const auto v = parseColor(value);
        if (!v) return malformed("a colour 0xBBGGRR (red in the low byte) or #RRGGBB");
        s.control = *w;
        s.number = static_cast<int>(*v);
    } else if (const auto l = listByName(name)) {
        const ListInfo& info = controlInfo(*l);
        const auto it = std::find(info.items.begin(), info.items.end(), value);
        if (it == info.items.end()) return malformed(itemList(info));
        s.control = *l;
        s.number = static_cast<int>(it - info.items.begin());
    } else if (name == textFieldInfo().name) {
        if (!labelTextFromUtf8(value, s.text))
            return malformed("UTF-8 text of at most " + std::to_string(textFieldInfo().maxLength) +
                             " characters");
        s.control = TextField{};
    } else {
        return "unknown control " + quoted(name) + "; the valid names are:\n" + settingNames();
    }
    return s;
}

void applySetting(PanelControls& controls, const Setting& s) {
    struct Apply {
        PanelControls& c;
        const Setting& s;
        void operator()(TrackBar t) const { c.setPosition(t, s.number); }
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
    for (const Setting& s : settings)
        if (!isZoom(s)) applySetting(controls, s);
    for (const Setting& s : settings)
        if (isZoom(s)) applySetting(controls, s);
}

std::string applySettings(PanelControls& controls, const std::vector<std::string>& nameValues) {
    std::vector<Setting> settings;
    for (const std::string& arg : nameValues) {
        auto parsed = parseSetting(arg);
        if (auto* error = std::get_if<std::string>(&parsed)) return std::move(*error);
        settings.push_back(std::get<Setting>(std::move(parsed)));
    }
    applySettings(controls, settings);
    return {};
}

std::variant<ControlValues, std::string>
controlsFromSettings(const std::vector<std::string>& args) {
    ControlSet controls;
    if (std::string error = applySettings(controls, args); !error.empty()) return error;
    return controls.values;
}

std::string settingText(const ControlValues& v, const ControlId& control) {
    struct Text {
        const ControlValues& v;
        std::string operator()(TrackBar t) const {
            return controlInfo(t).name + ("=" + std::to_string(v[t]));
        }
        std::string operator()(CheckBox c) const {
            return controlInfo(c).name + std::string(v[c] ? "=1" : "=0");
        }
        std::string operator()(Swatch s) const {
            return controlInfo(s).name + ("=" + hexColor(v[s]));
        }
        std::string operator()(ListBox l) const {
            const int i = v[l];
            return controlInfo(l).name + ("=" + std::string(i >= 0 ? controlInfo(l).items[i] : ""));
        }
        std::string operator()(TextField) const {
            // The label's 8-bit characters: printable ASCII, and 0x7F for a gap.
            std::string text;
            for (const char ch : v.textData)
                text += ch == 0x7F ? std::string("\xE2\x90\xA1") : std::string(1, ch); // U+2421
            return textFieldInfo().name + ("=" + text);
        }
    };
    return std::visit(Text{v}, control);
}

std::vector<std::string> settingTexts(const ControlValues& values, const ControlValues* base) {
    std::vector<ControlId> ids;
    for (std::size_t i = 0; i < kTrackBarCount; ++i)
        ids.push_back(static_cast<TrackBar>(i));
    for (std::size_t i = 0; i < kCheckBoxCount; ++i)
        ids.push_back(static_cast<CheckBox>(i));
    for (std::size_t i = 0; i < kSwatchCount; ++i)
        ids.push_back(static_cast<Swatch>(i));
    for (std::size_t i = 0; i < kListCount; ++i)
        ids.push_back(static_cast<ListBox>(i));
    ids.push_back(TextField{});
    std::vector<std::string> out;
    for (const ControlId& id : ids) {
        std::string text = settingText(values, id);
        if (!base || text != settingText(*base, id)) out.push_back(std::move(text));
    }
    return out;
}

std::string settingNames() {
    std::string out = "Track bars (an integer position, clamped to the range):\n";
    for (std::size_t i = 0; i < kTrackBarCount; ++i) {
        const TrackBarInfo& s = controlInfo(static_cast<TrackBar>(i));
        out += "  " + std::string(s.name) + " (" + std::to_string(s.minimum) + " to " +
               std::to_string(s.maximum) + ", starts at " + std::to_string(s.start) + ")\n";
    }
    out += "Check boxes (0 or 1):\n";
    for (std::size_t i = 0; i < kCheckBoxCount; ++i) {
        const CheckBoxInfo& s = controlInfo(static_cast<CheckBox>(i));
        out += "  " + std::string(s.name) + " (\"" + s.caption + "\", starts at " +
               (s.checked ? "1" : "0") + ")\n";
    }
    out += "Colour swatches (0xBBGGRR with red in the low byte, or #RRGGBB):\n";
    for (std::size_t i = 0; i < kSwatchCount; ++i) {
        const SwatchInfo& s = controlInfo(static_cast<Swatch>(i));
        out += "  " + std::string(s.name) + " (starts at " + hexColor(s.start) + ")\n";
    }
    out += "The label:\n";
    const TextFieldInfo& text = textFieldInfo();
    out += "  " + std::string(text.name) + " (its text, at most " + std::to_string(text.maxLength) +
           " characters, starts as \"" + text.start + "\")\n";
    for (std::size_t i = 0; i < kListCount; ++i) {
        const ListInfo& l = controlInfo(static_cast<ListBox>(i));
        out += "  " + std::string(l.name) + " (" + itemList(l) + ", starts at " + l.items[l.start] +
               ")\n";
    }
    return out;
}

} // namespace kelvane
