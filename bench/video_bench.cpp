// Video export cost, measured as ratios in one run:
//  - the robot test's 88 frames at 681x304 written as MP4 against written as PNG files, both
//    from the same frames already drawn (the encoders alone) and with the drawing (what
//    `kelvane-snapshot --video` against `--sequence` costs);
//  - frames a second of a 1280x720 export of the 36-robot grid at the finest circles.
// Each figure is the best of a few runs. Usage: video_bench [SCRATCH_DIR] (default: /tmp).
#include "snapshot/FrameSink.h"
#include "snapshot/Options.h"
#include "snapshot/Snapshot.h"
#include "snapshot/Video.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::snapshot;
namespace fs = std::filesystem;

namespace {

double bestSeconds(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

std::vector<Image> drawCycle(const ControlValues& controls, int width, int height) {
    std::vector<Image> frames;
    renderSequence(controls, width, height, [&](int, const Image& f) { frames.push_back(f); });
    return frames;
}

void writeAll(FrameSink& sink, const std::vector<Image>& frames) {
    for (const Image& f : frames)
        sink.write(f);
    sink.finish();
}

// Draws the cycle and writes each frame as it comes, as the tool does.
void drawAndWrite(const ControlValues& controls, int width, int height, FrameSink& sink) {
    renderSequence(controls, width, height, [&](int, const Image& f) { sink.write(f); });
    sink.finish();
}

} // namespace

int main(int argc, char* argv[]) {
    const fs::path scratch = fs::path(argc > 1 ? argv[1] : "/tmp") / "kelvane-video-bench";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const std::string pngDir = (scratch / "png").string();
    const std::string mp4 = (scratch / "cycle.mp4").string();
    constexpr int kRuns = 3;
    const ControlValues start = ControlValues::defaults();

    const std::vector<Image> cycle = drawCycle(start, kDefaultWidth, kDefaultHeight);
    const double png = bestSeconds(kRuns, [&] {
        PngSequenceWriter sink(pngDir, kSequenceFrames);
        writeAll(sink, cycle);
    });
    std::printf("88 frames at 681x304, already drawn:\n");
    std::printf("  PNG files  %7.3f s\n", png);
    double mp4Alone = 0;
    for (const char* name : {"cycle.mp4", "cycle.webm", "cycle.gif"}) {
        const double t = bestSeconds(kRuns, [&] {
            VideoWriter sink((scratch / name).string(), kDefaultWidth, kDefaultHeight);
            writeAll(sink, cycle);
        });
        if (name == std::string("cycle.mp4")) mp4Alone = t;
        std::printf("  %-10s %7.3f s  %5.2f x PNG  %8ju bytes\n", name, t, t / png,
                    static_cast<std::uintmax_t>(fs::file_size(scratch / name)));
    }

    const double drawPng = bestSeconds(kRuns, [&] {
        PngSequenceWriter sink(pngDir, kSequenceFrames);
        drawAndWrite(start, kDefaultWidth, kDefaultHeight, sink);
    });
    const double drawMp4 = bestSeconds(kRuns, [&] {
        VideoWriter sink(mp4, kDefaultWidth, kDefaultHeight);
        drawAndWrite(start, kDefaultWidth, kDefaultHeight, sink);
    });
    std::printf("88 frames at 681x304, drawn and written (--sequence against --video):\n");
    std::printf("  PNG files  %7.3f s\n  MP4        %7.3f s\n", drawPng, drawMp4);
    std::printf("MP4 / PNG ratio: %.2f (encoders alone), %.2f (with drawing); goal at most 1.5\n",
                mp4Alone / png, drawMp4 / drawPng);

    ControlValues grid = start;
    grid[CheckBox::RBT_MultiDraw] = true;
    grid[TrackBar::Resolution] = 100; // Tkb_Resolution=100, the finest circles
    const double gridDraw = bestSeconds(1, [&] { drawCycle(grid, 1280, 720); });
    const double gridMp4 = bestSeconds(1, [&] {
        VideoWriter sink(mp4, 1280, 720);
        drawAndWrite(grid, 1280, 720, sink);
    });
    std::printf("1280x720 Multi Draw at Resolution 100, 88 frames:\n");
    std::printf("  drawing alone     %6.1f frames/s\n", 88 / gridDraw);
    std::printf("  MP4 export        %6.1f frames/s (drawing and encoding)\n", 88 / gridMp4);
    fs::remove_all(scratch);
    return 0;
}
