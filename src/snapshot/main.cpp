// kelvane-snapshot: the viewer's picture drawn without a display, written as PNG or as a video.
#include "script/ScriptParser.h"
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
#include <memory>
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

// The robot test's cycle, or one pass of a script, into PNG files or a video, with a progress
// bar on a terminal. The output is opened first, so one that cannot be written fails before any
// drawing, and it changes only once every frame is written.
void exportTicks(const Options& options) {
    TickSource source = robotTestTicks();
    if (!options.script.empty()) {
        auto loaded = kelvane::script::loadScript(options.script);
        if (auto* error = std::get_if<std::string>(&loaded)) throw Error(*error);
        source = scriptTicks(std::get<kelvane::script::Script>(loaded));
    }
    std::unique_ptr<FrameSink> sink;
    if (!options.video.empty())
        sink = std::make_unique<VideoWriter>(options.video, options.width, options.height);
    else
        sink = std::make_unique<PngSequenceWriter>(options.sequenceDir, source.ticks);
    Progress progress(stderr, progressWanted(options.quiet), source.ticks);
    renderTicks(options.controls, options.width, options.height, source,
                [&](int tick, const Image& image) {
                    sink->write(image);
                    progress.update(tick + 1);
                });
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
        if (!options.sequenceDir.empty() || !options.video.empty()) {
            exportTicks(options);
        } else {
            OutputFile out(options.output);
            out.commit(encodePng(renderFrame(options.controls, options.width, options.height)));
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
