// kelvane-snapshot: the viewer's picture drawn without a display, written as PNG or as a video.
#include "snapshot/FrameSink.h"
#include "snapshot/Image.h"
#include "snapshot/Options.h"
#include "snapshot/Progress.h"
#include "snapshot/Snapshot.h"
#include "snapshot/TempFile.h"
#include "snapshot/Video.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace kelvane::snapshot;

namespace {

// The robot test's cycle into PNG files or a video, with a progress bar on a terminal.
void exportCycle(const Options& options) {
    std::unique_ptr<FrameSink> sink;
    if (!options.video.empty())
        sink = std::make_unique<VideoWriter>(options.video, options.width, options.height);
    else
        sink = std::make_unique<PngSequenceWriter>(options.sequenceDir);
    Progress progress(stderr, progressWanted(options.quiet), kSequenceFrames);
    renderSequence(options.controls, options.width, options.height,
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
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
        installSignalCleanup(); // an interrupted run leaves no half-written file
        if (!options.sequenceDir.empty() || !options.video.empty())
            exportCycle(options);
        else
            writePng(options.output, renderFrame(options.controls, options.width, options.height));
        return 0;
    } catch (const Error& e) {
        std::fprintf(stderr, "kelvane-snapshot: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvane-snapshot: %s\n", e.what());
        return 1;
    }
}
