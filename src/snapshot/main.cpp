// kelvane-snapshot: the viewer's picture drawn without a display, written as PNG or as a video,
// or a script checked for interference and timed.
#include "check/Cycle.h"
#include "check/ScriptCheck.h"
#include "check/TimelineSvg.h"
#include "layout/Framing.h"
#include "script/LayoutParser.h"
#include "script/ScriptFile.h"
#include "script/ScriptParser.h"
#include "script/ScriptPlayer.h"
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
    auto parsed = script::parseScript(text->text, shown);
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
    in.controls = options.controls;
    if (layoutPath.empty()) {
        if (in.script)
            if (auto problem = script::prepareScript(*in.script, nullptr, options.script))
                throw Error(*problem);
        return in;
    }
    auto layout = script::loadLayout(layoutPath);
    if (!layout) throw Error(layout.error());
    in.layoutPath = layoutPath;
    in.equipment =
        std::make_unique<kelvane::layout::Equipment>(layout.value());
    if (in.script)
        if (auto problem =
                script::prepareScript(*in.script, &in.equipment->layout(), options.script))
            throw Error(*problem);
    // The settings given win over the layout's start; the camera frames it with their tilt
    // and turn.
    kelvane::ControlSet panel;
    kelvane::applySettings(panel, options.settings);
    kelvane::layout::startLayout(*in.equipment, panel, options.width, options.height);
    kelvane::applySettings(panel, options.settings);
    for (const script::EquipmentValue& e : options.equipment) {
        if (auto problem = script::equipmentProblem(e.key, &in.equipment->layout()))
            throw Error(*problem);
        script::applyEquipment(e, panel, *in.equipment);
    }
    in.controls = panel.values;
    return in;
}

// The robot test's cycle, or one pass of a script, into PNG files or a video, with a progress
// bar on a terminal. The output is opened first, so one that cannot be written fails before any
// drawing, and it changes only once every frame is written. No output may be the script.
void exportTicks(const Options& options, Input& in) {
    TickSource source = robotTestTicks();
    if (in.script) source = scriptTicks(*in.script, in.equipment.get());
    const std::optional<std::pair<dev_t, ino_t>>& input = in.scriptFile;
    std::unique_ptr<FrameSink> sink;
    if (!options.video.empty()) {
        if (input && outputIs(options.video, input->first, input->second))
            refuseOverwriting(options.video, options.script);
        sink = std::make_unique<VideoWriter>(options.video, options.width, options.height,
                                             options.format);
    } else {
        auto frames = std::make_unique<PngSequenceWriter>(options.sequenceDir, source.ticks);
        if (input && frames->folder().holds(input->first, input->second))
            refuseOverwriting(options.sequenceDir, options.script);
        sink = std::move(frames);
    }
    Progress progress(stderr, progressWanted(options.quiet), source.ticks);
    renderTicks(
        in.controls, options.width, options.height, source,
        [&](int tick, const Image& image) {
            sink->write(image);
            progress.update(tick + 1);
        },
        in.equipment.get());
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
            exportTicks(options, in);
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
