/*
 * Turns the tool's argument list into Options. Any argument that does not start with '-', and
 * every argument after "--", is a NAME=VALUE setting; everything else is an option. parseOptions
 * walks the list once, storing options and setting values as they come. Parser::finish then folds
 * the settings into control values and checks how the options combine. Each problem throws Error
 * with a message that names the option or value at fault. usage builds the help text from the same
 * size limits and control names.
 */
#include "snapshot/Options.h"

#include "script/ScriptParser.h"
#include "snapshot/Video.h"
#include "state/ControlCodec.h"
#include "state/Messages.h"
#include "state/Settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

namespace kelvane::snapshot {
namespace {

// Splits at the first x or X, so "681x304" gives (681, 304), while "681x", "x304" and "681" give
// nothing. Each side must be one to five characters that from_chars consumes completely, which
// keeps it below 100000. A sign, as in "-5x10", gets through here, and the caller's range check
// refuses it.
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

// A whole number from `low` to `high` for `option`, or an Error saying what was expected.
int wholeNumber(const std::string& text, const char* option, int low, int high,
                const char* what) {
    // from_chars must consume the whole text, so "12a" is refused. A value too large for int sets
    // ec. For example, --fps 0 with low 1 reports "expected frames a second as a whole number from
    // 1 to 60".
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < low ||
        v > high)
        throw Error(std::string("wrong value ") + quoted(text) + " for " + option +
                    ": expected " + what + " as a whole number from " + std::to_string(low) +
                    " to " + std::to_string(high));
    return v;
}

// A clearance in scene units, as the readouts show lengths.
double parseClearance(const std::string& text) {
    // from_chars accepts forms such as "5e-3" but not a leading '+'. It also parses "inf" and
    // "nan", which isfinite then refuses.
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || stop != end || !std::isfinite(v))
        throw Error("malformed clearance " + quoted(text) + ": expected a number, e.g. 0.005");
    if (v < 0 || v > kMaxClearance) {
        // %g prints kMaxClearance as "1" rather than "1.000000".
        char most[32];
        std::snprintf(most, sizeof most, "%g", kMaxClearance);
        throw Error("clearance " + quoted(text) + " out of range: expected 0 to " + most);
    }
    return v;
}

// Collects the options and the plain settings in argument order. finish runs only once every
// argument has been read, so its checks see the final combination whatever order the options came
// in.
struct Parser {
    Options options;
    std::vector<Setting> settings;

    void setting(std::string_view arg) {
        // Anything that reaches this point without an '=' is neither an option nor a setting, for
        // example a misspelt word.
        if (arg.find('=') == std::string_view::npos)
            throw Error("expected a setting NAME=VALUE or an option, got " + quoted(arg) +
                        " (see --help)");
        // Only the name before the '=' is searched for a dot, so "TM.R1=1.0" goes to
        // options.equipment. A control setting whose value is "0.5" still goes to settings.
        if (arg.substr(0, arg.find('=')).find('.') != std::string_view::npos) {
            auto parsed = script::parseEquipmentSetting(arg);
            if (!parsed) throw Error(parsed.error());
            options.equipment.push_back(std::move(parsed).value());
            return;
        }
        auto parsed = parseSetting(arg);
        if (!parsed) throw Error(parsed.error());
        settings.push_back(std::move(parsed).value());
    }

    // The collected settings are applied to a fresh ControlSet, and its values become
    // options.controls. The list itself is kept in options.settings.
    void finish() {
        ControlSet controls;
        applySettings(controls, settings);
        options.controls = controls.values;
        options.settings = settings;
        // Each bool adds as 0 or 1. "-o a.png --video b.mp4" counts 2 and is refused. "--help"
        // alone counts 0 and is accepted.
        const int outputs = !options.output.empty() + !options.sequenceDir.empty() +
                            !options.video.empty() + options.check;
        if (!options.help && outputs == 0)
            throw Error("no output given: use -o FILE.png, --sequence DIR, --video FILE or "
                        "--check SCRIPT (see --help)");
        if (outputs > 1)
            throw Error(
                "give only one of -o FILE.png, --sequence DIR, --video FILE and --check SCRIPT");
        if (!options.format.empty() && options.video.empty())
            throw Error("--format names the format of --video FILE; give one");
        // --check keeps its script in options.script as well. So a script without --check must
        // feed --sequence or --video.
        if (!options.check && !options.script.empty() && options.sequenceDir.empty() &&
            options.video.empty())
            throw Error("--script plays a script for --sequence DIR or --video FILE; give one");
        const bool frames = !options.sequenceDir.empty() || !options.video.empty();
        // Because --check also fills options.script, --from and --to pass this check with --check
        // too.
        if ((options.from || options.to) && options.script.empty())
            throw Error("--from and --to choose the part of a script to export: give --script FILE");
        // Equal times are refused as well as reversed ones.
        if (options.from && options.to && *options.to <= *options.from)
            throw Error("--to " + secondsText(*options.to) + " must be later than --from " +
                        secondsText(*options.from));
        // Only a value other than the default counts, so an explicit "--fps 20" passes even
        // without a frame output.
        if (options.fps != kDefaultFps && !frames)
            throw Error("--fps sets the frame rate of --video FILE or --sequence DIR; give one");
        // Without --format, the video's name must reveal its format. videoFormatOf throws
        // otherwise, and its message gains the --format hint.
        if (!options.video.empty() && options.format.empty()) {
            // The tool can also be told the format.
            try {
                videoFormatOf(options.video);
            } catch (const Error& e) {
                throw Error(std::string(e.what()) + ", or give --format mp4, webm or gif");
            }
        }
        // As with --fps, only a non-default quality is checked. The format is worked out from the
        // video name together with --format.
        if (options.quality != kDefaultQuality) {
            if (options.video.empty())
                throw Error("--quality sets the quality of --video FILE; give one");
            if (videoFormatOf(options.video, options.format) == VideoFormat::Gif)
                throw Error("--quality applies to MP4 and WebM videos: a GIF's colours are "
                            "chosen for each frame and its pixels are kept as they are");
        }
        // The nested conditional names the first of the three options that was given, in the order
        // clearance, json, timeline.
        if (!options.check &&
            (options.clearance || !options.json.empty() || !options.timeline.empty()))
            throw Error(std::string(options.clearance       ? "--clearance"
                                    : !options.json.empty() ? "--json"
                                                            : "--timeline") +
                        " belongs to --check SCRIPT; give one");
        // Either --layout or a script, given through --script or --check, is enough here.
        if (!options.equipment.empty() && options.layout.empty() && options.script.empty())
            throw Error("a setting ROBOT.AXIS=VALUE needs a layout: give --layout FILE");
    }
};

} // namespace


// The default size and the example's control names come from the same constants and control table
// the parser uses. The text ends with the list that settingNames returns.
std::string usage() {
    return "Usage: kelvane-snapshot [options] [NAME=VALUE ...]\n"
           "Draws the Kelvane viewer's picture without a display and writes it as PNG\n"
           "or as a video.\n"
           "Settings start from the viewer's start values; each NAME=VALUE sets one control.\n"
           "\n"
           "Options:\n"
           "  -o FILE.png        write one picture\n"
           "  --sequence DIR     write the robot test's 88 ticks of one cycle as\n"
           "                     DIR/frame-00.png to DIR/frame-87.png\n"
           "  --video FILE       write the robot test's cycle as a video at 20 frames a\n"
           "                     second: FILE.mp4 (H.264), FILE.webm (VP9) or FILE.gif;\n"
           "                     MP4 rounds an odd width or height up by repeating the edge;\n"
           "                     MP4 and WebM hold at most 4096x2304 pixels a frame;\n"
           "                     FILE may be - (standard output), a pipe or a device\n"
           "  --format FORMAT    the video's format, mp4, webm or gif, for a FILE without\n"
           "                     that extension (an MP4 to a stream is fragmented)\n"
           "  -q, --quiet        no progress bar (it shows only on a terminal anyway)\n"
           "  --script FILE      with --sequence or --video: play this motion script\n"
           "                     instead of the robot test, one frame per tick of one pass;\n"
           "                     - reads it from standard input\n"
           "  --from SECONDS     with --script: start the export at this time of the\n"
           "                     script (default 0)\n"
           "  --to SECONDS       with --script: end it at this time (default: the end)\n"
           "  --fps N            frames a second of the video or sequence, 1 to 60\n"
           "                     (default 20, one frame a tick); each frame shows the\n"
           "                     tick nearest its time, so 10 takes every other tick and\n"
           "                     30 shows some ticks twice\n"
           "  --quality N        of an MP4 or WebM video, 1 (smallest file) to 100 (best\n"
           "                     picture); default 75\n"
           "  --layout FILE      draw the robots and stations of this layout instead of\n"
           "                     the row; ROBOT.AXIS=VALUE (TM.R1=1.0, EFEM.X=-0.4) and\n"
           "                     NAME.waferN=true set its robots and stations, in the\n"
           "                     readouts' units; control names act on its first robot\n"
           "  --check SCRIPT     play the script on its layout without drawing and report\n"
           "                     where anything touches and how near the robots come to\n"
           "                     each station and each other; exit 0 when nothing\n"
           "                     touches, 3 when something does, 2 on a bad file\n"
           "  --clearance D      with --check: a clearance below D counts as touching\n"
           "  --json FILE        with --check: the same report as JSON too\n"
           "  --timeline FILE.svg  with --check: the pass's timeline as a picture, a lane\n"
           "                     per robot and per station\n"
           "  --size WxH         picture size in pixels (default " +
           std::to_string(kDefaultWidth) + "x" + std::to_string(kDefaultHeight) +
           ", the viewer's start view)\n"
           "  -h, --help         show this text\n"
           "\n"
           "Example:\n"
           "  kelvane-snapshot -o arms.png " +
           controlInfo(TrackBar::RBT_R1Axis).name + "=100 " +
           controlInfo(CheckBox::RBT_R1_Wafer).name +
           "=1\n"
           "\n" +
           settingNames();
}

// A single pass over args. Index i can also advance inside value when an option takes its value
// from the next argument.
Options parseOptions(const std::vector<std::string>& args) {
    Parser p;
    Options& o = p.options;
    bool settingsOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument counts as a setting and is refused there for lacking an '='.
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
        // Matches the bare name or NAME=... only, so "--sizes" does not match "--size".
        auto is = [&](std::string_view option) {
            return arg == option ||
                   (arg.size() > option.size() && arg.compare(0, option.size(), option) == 0 &&
                    arg[option.size()] == '=');
        };
        // "--" turns every later argument into a setting, even one that starts with '-'.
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
        } else if (is("--video")) {
            o.video = value("--video");
            if (o.video.empty()) throw Error("the video file name is empty");
        } else if (is("--format")) {
            o.format = value("--format");
            if (o.format != "mp4" && o.format != "webm" && o.format != "gif")
                throw Error("unknown video format " + quoted(o.format) +
                            ": expected mp4, webm or gif");
        } else if (arg == "--quiet" || arg == "-q") {
            o.quiet = true;
        } else if (is("--script")) {
            // --script and --check share options.script, so whichever of the two comes second is
            // refused, in either order.
            if (o.check) throw Error("--check names the script to check; give no --script");
            o.script = value("--script");
            if (o.script.empty()) throw Error("the script file name is empty");
        } else if (is("--check")) {
            if (!o.script.empty())
                throw Error("--check names the script to check; give no --script");
            o.script = value("--check");
            o.check = true;
            if (o.script.empty()) throw Error("the script file name is empty");
        } else if (is("--clearance")) {
            o.clearance = parseClearance(value("--clearance"));
        } else if (is("--json")) {
            o.json = value("--json");
            if (o.json.empty()) throw Error("the JSON file name is empty");
        } else if (is("--timeline")) {
            o.timeline = value("--timeline");
            if (o.timeline.empty()) throw Error("the timeline file name is empty");
        } else if (is("--layout")) {
            o.layout = value("--layout");
            if (o.layout.empty()) throw Error("the layout file name is empty");
        } else if (is("--from") || is("--to")) {
            // One branch serves both options; from selects which optional is set and which name
            // the messages use.
            const bool from = is("--from");
            const char* option = from ? "--from" : "--to";
            const std::string text = value(option);
            const auto seconds = parseNumber(text);
            // The upper limit is the script's longest length in seconds, kMaxTicks divided by
            // kTicksPerSecond. Negative, infinite and unparsable times are refused alike.
            if (!seconds || !std::isfinite(*seconds) || *seconds < 0 ||
                *seconds > script::kMaxTicks / script::kTicksPerSecond)
                throw Error(std::string("wrong time ") + quoted(text) + " for " + option +
                            ": expected seconds from 0 to " +
                            std::to_string(script::kMaxTicks / script::kTicksPerSecond));
            (from ? o.from : o.to) = *seconds;
        } else if (is("--fps")) {
            // With kMaxFps at 60, "--fps 61" or "--fps 2.5" throws.
            o.fps = wholeNumber(value("--fps"), "--fps", 1, kMaxFps, "frames a second");
        } else if (is("--quality")) {
            o.quality = wholeNumber(value("--quality"), "--quality", 1, 100, "a quality");
        } else if (is("--size")) {
            const std::string text = value("--size");
            const auto size = parseSize(text);
            if (!size)
                throw Error("malformed size " + quoted(text) + ": expected WxH, e.g. 681x304");
            // Each side must run from 1 to kMaxSide (8192), so "0x10" and "9000x10" are refused
            // with the range message.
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
    // The cross-option checks run here, after every argument, so they never see a half-parsed
    // line.
    p.finish();
    // o refers to p.options, so returning it copies the Options out before p is destroyed.
    return o;
}

} // namespace kelvane::snapshot
