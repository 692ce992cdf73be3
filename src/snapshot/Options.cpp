#include "snapshot/Options.h"

#include "snapshot/Messages.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

namespace kelvane::snapshot {
namespace {

constexpr std::array<const char*, 3> kTextSizes = {"S", "M", "L"};
constexpr std::array<const char*, 3> kTextDirs = {"X", "Y", "Z"};
constexpr const char* kTextData = "Edt_TextData";
constexpr const char* kTextSize = "Cmb_TextSize";
constexpr const char* kTextDir = "Cmb_TextDir";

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
    if (value < INT_MIN) return INT_MIN;
    if (value > INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

std::optional<std::uint32_t> parseHex(std::string_view digits) {
    if (digits.empty() || digits.size() > 6) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// 0xBBGGRR as the viewer holds colours (red in the low byte), or #RRGGBB as the web writes
// them.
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

template <std::size_t N>
std::optional<int> parseItem(std::string_view text, const std::array<const char*, N>& items) {
    for (std::size_t i = 0; i < N; ++i)
        if (text == items[i]) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<std::pair<int, int>> parseSize(std::string_view text) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const std::string_view w = text.substr(0, x), h = text.substr(x + 1);
    auto side = [](std::string_view s) -> std::optional<int> {
        if (s.empty() || s.size() > 5) return std::nullopt;
        int v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
        return v;
    };
    const auto wv = side(w), hv = side(h);
    if (!wv || !hv) return std::nullopt;
    return std::pair{*wv, *hv};
}

std::string names() {
    std::string out = "Track bars (an integer position, clamped to the range):\n";
    for (std::size_t i = 0; i < kTrackBarCount; ++i) {
        const TrackBarSpec& s = controlInfo(static_cast<TrackBar>(i));
        out += "  " + std::string(s.name) + " (" + std::to_string(s.minimum) + " to " +
               std::to_string(s.maximum) + ", starts at " + std::to_string(s.start) + ")\n";
    }
    out += "Check boxes (0 or 1):\n";
    for (std::size_t i = 0; i < kCheckBoxCount; ++i) {
        const CheckBoxSpec& s = controlInfo(static_cast<CheckBox>(i));
        out += "  " + std::string(s.name) + " (\"" + s.caption + "\", starts at " +
               (s.checked ? "1" : "0") + ")\n";
    }
    out += "Colour swatches (0xBBGGRR with red in the low byte, or #RRGGBB):\n";
    for (std::size_t i = 0; i < kSwatchCount; ++i) {
        const SwatchSpec& s = controlInfo(static_cast<Swatch>(i));
        char start[16];
        std::snprintf(start, sizeof start, "0x%06X", static_cast<unsigned>(s.start & 0xFFFFFF));
        out += "  " + std::string(s.name) + " (starts at " + start + ")\n";
    }
    out += "The label:\n";
    out += "  " + std::string(kTextData) + " (its text, at most " + std::to_string(kTextMaxLength) +
           " characters, starts as \"" + kTextStart + "\")\n";
    out += "  " + std::string(kTextSize) + " (S, M or L, starts at L)\n";
    out += "  " + std::string(kTextDir) + " (X, Y or Z, starts at X)\n";
    return out;
}

struct Parser {
    Options options;
    std::optional<int> zoom; // applied last: its range depends on the orthographic switch

    void setting(std::string_view arg) {
        const std::size_t eq = arg.find('=');
        if (eq == std::string_view::npos)
            throw Error("expected a setting NAME=VALUE or an option, got " + quoted(arg) +
                        " (see --help)");
        const std::string_view name = arg.substr(0, eq), value = arg.substr(eq + 1);
        ControlValues& c = options.controls;
        auto malformed = [&](const std::string& expected) {
            return Error("malformed value " + quoted(value) + " for " + std::string(name) +
                         ": expected " + expected);
        };

        if (const auto t = trackBarByName(name)) {
            const auto v = parseInteger(value);
            if (!v) throw malformed("an integer position");
            if (*t == TrackBar::Zoom)
                zoom = *v;
            else
                c[*t] = clampPosition(*t, *v);
        } else if (const auto b = checkBoxByName(name)) {
            if (value != "0" && value != "1") throw malformed("0 or 1");
            c[*b] = value == "1";
        } else if (const auto s = swatchByName(name)) {
            const auto v = parseColor(value);
            if (!v) throw malformed("a colour 0xBBGGRR (red in the low byte) or #RRGGBB");
            c[*s] = *v;
        } else if (name == kTextData) {
            std::string text;
            if (!labelTextFromUtf8(std::string(value), text))
                throw malformed("UTF-8 text of at most " + std::to_string(kTextMaxLength) +
                                " characters");
            c.textData = text;
        } else if (name == kTextSize) {
            const auto v = parseItem(value, kTextSizes);
            if (!v) throw malformed("S, M or L");
            c.textSizeIndex = *v;
        } else if (name == kTextDir) {
            const auto v = parseItem(value, kTextDirs);
            if (!v) throw malformed("X, Y or Z");
            c.textDirIndex = *v;
        } else {
            throw Error("unknown control " + quoted(name) + "; the valid names are:\n" + names());
        }
    }

    void finish() {
        ControlValues& c = options.controls;
        // The orthographic switch gives the zoom its own range and start, as in the viewer.
        if (c[CheckBox::Ortho])
            c[TrackBar::Zoom] =
                zoom ? std::clamp(*zoom, kOrthoZoomMinimum, kOrthoZoomMaximum) : kOrthoZoomStart;
        else if (zoom)
            c[TrackBar::Zoom] = clampPosition(TrackBar::Zoom, *zoom);
        if (!options.help && options.output.empty() && options.sequenceDir.empty())
            throw Error("no output given: use -o FILE.png or --sequence DIR (see --help)");
        if (!options.output.empty() && !options.sequenceDir.empty())
            throw Error("give either -o FILE.png or --sequence DIR, not both");
    }
};

} // namespace

bool labelTextFromUtf8(const std::string& utf8, std::string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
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
        if (!form) return false;
        const std::size_t len = form->len;
        std::uint32_t cp = lead & static_cast<unsigned char>(~form->mask);
        if (i + len > utf8.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cont = static_cast<unsigned char>(utf8[i + k]);
            if ((cont & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cont & 0x3F);
        }
        if (cp < form->least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
        if (out.size() >= kTextMaxLength) return false;
        out.push_back(labelByte(cp)); // as the viewer's edit field maps it
    }
    return true;
}

std::string usage() {
    return "Usage: kelvane-snapshot [options] [NAME=VALUE ...]\n"
           "Draws the Kelvane viewer's picture without a display and writes it as PNG.\n"
           "Settings start from the viewer's start values; each NAME=VALUE sets one control.\n"
           "\n"
           "Options:\n"
           "  -o FILE.png        write one picture\n"
           "  --sequence DIR     write the robot test's 88 ticks of one cycle as\n"
           "                     DIR/frame-00.png to DIR/frame-87.png\n"
           "  --size WxH         picture size in pixels (default " +
           std::to_string(kDefaultWidth) + "x" + std::to_string(kDefaultHeight) +
           ", the viewer's start view)\n"
           "  -h, --help         show this text\n"
           "\n"
           "Example:\n"
           "  kelvane-snapshot -o arms.png Tkb_RBT_R1Axis=100 Chk_RBT_R1_Wafer=1\n"
           "\n" +
           names();
}

Options parseOptions(const std::vector<std::string>& args) {
    Parser p;
    Options& o = p.options;
    bool settingsOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (settingsOnly || arg.empty() || arg.front() != '-') {
            p.setting(arg);
            continue;
        }
        // Options take their value as the next argument or after '='.
        auto value = [&](std::string_view option) -> std::string {
            if (arg.size() > option.size() && arg.compare(0, option.size(), option) == 0 &&
                arg[option.size()] == '=')
                return arg.substr(option.size() + 1);
            if (i + 1 >= args.size())
                throw Error("option " + std::string(option) + " needs a value");
            return args[++i];
        };
        auto is = [&](std::string_view option) {
            return arg == option ||
                   (arg.size() > option.size() && arg.compare(0, option.size(), option) == 0 &&
                    arg[option.size()] == '=');
        };
        if (arg == "--") {
            settingsOnly = true;
        } else if (arg == "-h" || arg == "--help") {
            o.help = true;
        } else if (arg == "-o" || is("--output")) {
            o.output = value(arg == "-o" ? "-o" : "--output");
            if (o.output.empty()) throw Error("the output file name is empty");
        } else if (is("--sequence")) {
            o.sequenceDir = value("--sequence");
            if (o.sequenceDir.empty()) throw Error("the sequence directory name is empty");
        } else if (is("--size")) {
            const std::string text = value("--size");
            const auto size = parseSize(text);
            if (!size)
                throw Error("malformed size " + quoted(text) + ": expected WxH, e.g. 681x304");
            if (size->first < 1 || size->second < 1 || size->first > kMaxSide ||
                size->second > kMaxSide)
                throw Error("size " + quoted(text) + " out of range: each side must be 1 to " +
                            std::to_string(kMaxSide) + " pixels");
            o.width = size->first;
            o.height = size->second;
        } else {
            throw Error("unknown option " + quoted(arg) + " (see --help)");
        }
    }
    p.finish();
    return o;
}

} // namespace kelvane::snapshot
