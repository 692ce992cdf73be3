// kelvane-snapshot: the viewer's picture drawn without a display, written as PNG or as a video,
// or a script checked for interference and timed.
#include "check/Cycle.h"
#include "check/ScriptCheck.h"
#include "check/TimelineSvg.h"
#include "layout/Framing.h"
#include "script/CsvScript.h"
#include "script/LayoutParser.h"
#include "script/ScriptFile.h"
#include "script/ScriptParser.h"
#include "script/ScriptPlayer.h"
#include "script/Start.h"
#include "script/Timeline.h"
#include "script/Transfer.h"
#include "snapshot/CheckReport.h"
#include "snapshot/FrameSink.h"
#include "snapshot/Image.h"
#include "snapshot/Options.h"
#include "snapshot/OutputFile.h"
#include "snapshot/Progress.h"
#include "snapshot/Snapshot.h"
#include "snapshot/Video.h"
#include "state/Messages.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace kelvane::snapshot;

namespace {

// Text for standard output; a write that fails (a full disk, a closed pipe) is an error.
void print(const std::string& text) {
    errno = 0;
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0 || std::ferror(stdout))
        throw Error(std::string("cannot write to standard output: ") +
                    std::strerror(errno ? errno : EIO));
}

// A script read from its file, or from standard input for "-" (a pipe given as /dev/fd/N
// reads as any file), with the identity of the file it came from.
struct ScriptInput {
    kelvane::script::Script script;
    std::optional<std::pair<dev_t, ino_t>> file; // a regular file, which no output may be
};

ScriptInput readScript(const std::string& path) {
    namespace script = kelvane::script;
    // Standard input and /dev/fd/N are read through the descriptor the process holds.
    const int held =
        path == "-" || path == "/dev/stdin" ? STDIN_FILENO : descriptorAlias(path).value_or(-1);
    const std::string shown = path == "-" ? "standard input" : path;
    // A command-line tool reads a named pipe as its user asks.
    auto text = held >= 0
                    ? script::readText(held, shown, script::kMaxBytes, "script")
                    : script::readFile(path, script::kMaxBytes, "script", script::Pipes::Read);
    if (!text) throw Error(text.error());
    auto parsed = script::parseScriptText(text->text, shown);
    if (!parsed) throw Error(parsed.error());
    return {std::move(parsed).value(), text->regularFile};
}

[[noreturn]] void refuseOverwriting(const std::string& output, const std::string& script) {
    throw Error("cannot write " + kelvane::quoted(output) + ": it is the script being played, " +
                kelvane::quoted(script) + "; choose another output");
}

// What the tool draws: the settings, and the layout with the script that plays on it, if any.
struct Input {
    std::optional<kelvane::script::Script> script;
    std::optional<std::pair<dev_t, ino_t>> scriptFile; // a regular file, which no output may be
    std::unique_ptr<kelvane::layout::Equipment> equipment;
    std::string layoutPath; // the file it came from
    kelvane::ControlValues controls;
};

// The script of --script and the layout of --layout or, without it, the one the script names
// (relative to the script's folder). A layout's start comes first, then the settings given.
Input load(const Options& options) {
    namespace script = kelvane::script;
    Input in;
    std::string layoutPath = options.layout;
    if (!options.script.empty()) {
        ScriptInput loaded = readScript(options.script);
        in.script = std::move(loaded.script);
        in.scriptFile = loaded.file;
        if (layoutPath.empty() && !in.script->layout.empty())
            layoutPath =
                in.script->layout.front() == '/'
                    ? in.script->layout
                    : (std::filesystem::path(options.script).parent_path() / in.script->layout)
                          .string();
    }
    std::unique_ptr<kelvane::layout::Layout> layout;
    if (!layoutPath.empty()) {
        auto loaded = script::loadLayout(layoutPath);
        if (!loaded) throw Error(loaded.error());
        layout = std::make_unique<kelvane::layout::Layout>(std::move(loaded).value());
        for (const script::EquipmentValue& e : options.equipment)
            if (auto problem = script::equipmentProblem(e.key, layout.get())) throw Error(*problem);
    }
    in.layoutPath = layoutPath;
    if (in.script)
        if (auto problem = script::prepareScript(*in.script, layout.get(), options.script))
            throw Error(*problem);
    // Where a script starts in the window too: the start values, the layout's start framed
    // for the picture's size, then the settings given.
    script::ScriptStart start = script::scriptStart(layout.get(), options.width, options.height,
                                                    options.settings, options.equipment);
    in.controls = start.controls.values;
    if (start.equipment)
        in.equipment = std::make_unique<kelvane::layout::Equipment>(std::move(*start.equipment));
    return in;
}

// The frames to export and how they are drawn: the robot test's cycle, or a script's timeline
// (one pass of a looping script), each frame the tick nearest its time at the frame rate.
struct FramePlan {
    std::vector<int> ticks; // of each frame, counted from 1 for the robot test
    std::function<void(const std::function<void(int frame, const Image&)>&)> draw;
};

FramePlan planFrames(const Options& options, Input& in) {
    if (in.script) {
        auto timeline = std::make_shared<kelvane::script::Timeline>(
            *in.script, kelvane::ControlSet(in.controls),
            in.equipment ? std::optional(*in.equipment) : std::nullopt);
        const auto [from, to] = exportedSpan(options.from, options.to, timeline->length());
        FramePlan plan{frameTicks(from, to, options.fps), {}};
        plan.draw = [&options, timeline, ticks = plan.ticks](const auto& sink) {
            renderTimeline(*timeline, ticks, options.width, options.height, sink);
        };
        return plan;
    }
    FramePlan plan{frameTicks(0, kSequenceFrames, options.fps), {}};
    plan.draw = [&options, &in, ticks = plan.ticks](const auto& sink) {
        // Played tick by tick; each tick's frame goes out as often as frames show it.
        std::size_t next = 0;
        renderTicks(in.controls, options.width, options.height, robotTestTicks(),
                    [&](int tick, const Image& image) {
                        while (next < ticks.size() && ticks[next] == tick + 1)
                            sink(int(next++), image);
                    });
    };
    return plan;
}

// Frames into PNG files or a video, with a progress bar on a terminal. The output is opened
// first, so one that cannot be written fails before any drawing, and it changes only once
// every frame is written. No output may be the script.
void exportFrames(const Options& options, Input& in) {
    const FramePlan plan = planFrames(options, in);
    const int frames = int(plan.ticks.size());
    std::optional<InputFile> input;
    if (in.scriptFile) input = InputFile{in.scriptFile->first, in.scriptFile->second, options.script};
    const std::unique_ptr<FrameSink> sink = openFrameSink(
        {options.video, options.sequenceDir, options.format, {options.fps, options.quality}},
        frames, options.width, options.height, input);
    Progress progress(stderr, progressWanted(options.quiet), frames);
    plan.draw([&](int frame, const Image& image) {
        sink->write(image);
        progress.update(frame + 1);
    });
    sink->finish();
    progress.finish();
}

// An output of the check must be neither the script nor the layout it reads.
void refuseInputs(const std::string& output, const Options& options, const Input& in) {
    if (in.scriptFile && outputIs(output, in.scriptFile->first, in.scriptFile->second))
        refuseOverwriting(output, options.script);
    struct stat layoutFile {};
    if (::stat(in.layoutPath.c_str(), &layoutFile) == 0 &&
        outputIs(output, layoutFile.st_dev, layoutFile.st_ino))
        throw Error("cannot write " + kelvane::quoted(output) +
                    ": it is the layout being checked, " + kelvane::quoted(in.layoutPath) +
                    "; choose another output");
}

void writeOutput(const std::string& path, const std::string& content) {
    OutputFile file(path);
    file.commit({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
}

// Plays the script without drawing and reports what touches and how long a pass takes: 3 when
// something touches, else 0. The JSON report and the timeline, when asked for, are written
// before the text, so a file that cannot be written fails before anything is said.
int checkTicks(const Options& options, Input& in) {
    namespace interference = kelvane::interference;
    if (!in.equipment)
        throw Error("--check needs a layout: the script names none; give --layout FILE");
    for (const std::string* output : {&options.json, &options.timeline})
        if (!output->empty()) refuseInputs(*output, options, in);
    const double threshold = options.clearance.value_or(interference::kTouching);
    interference::Checker checker(in.equipment->layout());
    const auto report =
        interference::checkScript(*in.script, *in.equipment, in.controls, checker, threshold);
    const auto cycle = kelvane::check::cycleReport(*in.script, in.equipment->layout());
    const CheckReport out =
        describeCheck(report, checker, in.equipment->layout(), threshold, cycle);
    if (!options.json.empty()) writeOutput(options.json, out.json);
    if (!options.timeline.empty())
        writeOutput(options.timeline, kelvane::check::timelineSvg(cycle));
    print(out.text);
    return out.touching ? 3 : 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // A file size limit (ulimit -f) would end the program without a word and leave its
    // temporary file; ignored, it makes the write fail with "File too large" like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        const Options options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            print(usage());
            return 0;
        }
        Input in = load(options);
        if (options.check && !in.script->failure.empty()) {
            // A program that cannot run to its end is a bad file to check.
            std::fprintf(stderr, "kelvane-snapshot: %s\n", in.script->failure.c_str());
            return 2;
        }
        if (options.check) return checkTicks(options, in);
        if (in.script && !in.script->failure.empty()) {
            // The program stops where a wafer cannot pass: nothing after it would play.
            std::fprintf(stderr, "kelvane-snapshot: %s\n", in.script->failure.c_str());
            return 3;
        }
        if (!options.sequenceDir.empty() || !options.video.empty()) {
            exportFrames(options, in);
        } else {
            OutputFile out(options.output);
            out.commit(encodePng(renderFrame(in.controls, options.width, options.height, nullptr,
                                             in.equipment.get())));
        }
        return 0;
    } catch (const Error& e) {
        std::fprintf(stderr, "kelvane-snapshot: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvane-snapshot: %s\n", e.what());
        return 1;
    }
}
