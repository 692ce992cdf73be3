// kelvane-snapshot: the viewer's picture drawn without a display, written as PNG or as a video.
#include "layout/Framing.h"
#include "script/LayoutParser.h"
#include "script/ScriptParser.h"
#include "script/ScriptPlayer.h"
#include "snapshot/FrameSink.h"
#include "snapshot/Image.h"
#include "snapshot/Options.h"
#include "snapshot/OutputFile.h"
#include "snapshot/Progress.h"
#include "snapshot/Snapshot.h"
#include "snapshot/Video.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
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

// What the tool draws: the settings, and the layout with the script that plays on it, if any.
struct Input {
    std::optional<kelvane::script::Script> script;
    std::unique_ptr<kelvane::layout::Equipment> equipment;
    kelvane::ControlValues controls;
};

// The script of --script and the layout of --layout or, without it, the one the script names
// (relative to the script's folder). A layout's start comes first, then the settings given.
Input load(const Options& options) {
    namespace script = kelvane::script;
    Input in;
    std::string layoutPath = options.layout;
    if (!options.script.empty()) {
        auto loaded = script::loadScript(options.script);
        if (auto* error = std::get_if<std::string>(&loaded)) throw Error(*error);
        in.script = std::get<script::Script>(std::move(loaded));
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
            if (auto problem = script::checkEquipment(*in.script, nullptr, options.script))
                throw Error(*problem);
        return in;
    }
    auto layout = script::loadLayout(layoutPath);
    if (auto* error = std::get_if<std::string>(&layout)) throw Error(*error);
    in.equipment =
        std::make_unique<kelvane::layout::Equipment>(std::get<kelvane::layout::Layout>(layout));
    if (in.script)
        if (auto problem =
                script::checkEquipment(*in.script, &in.equipment->layout(), options.script))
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
// drawing, and it changes only once every frame is written.
void exportTicks(const Options& options, Input& in) {
    TickSource source = robotTestTicks();
    if (in.script) source = scriptTicks(*in.script, in.equipment.get());
    std::unique_ptr<FrameSink> sink;
    if (!options.video.empty())
        sink = std::make_unique<VideoWriter>(options.video, options.width, options.height);
    else
        sink = std::make_unique<PngSequenceWriter>(options.sequenceDir, source.ticks);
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

} // namespace

int main(int argc, char* argv[]) {
    try {
        const Options options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            print(usage());
            return 0;
        }
        Input in = load(options);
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
