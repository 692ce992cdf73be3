/*
 * Plans and runs an export: exportedSpan turns optional bounds in seconds into a tick range,
 * frameTicks picks the tick each frame shows, openFrameSink opens a video or PNG folder after
 * checking it is not the played script, and walkTimeline seeks, draws and hands frames to the
 * caller in order. sequenceFrameName and isSequenceFrameName fix the numbered names the PNG folder
 * uses.
 */
#include "snapshot/Export.h"

#include "snapshot/OutputFile.h"
#include "state/Messages.h"

#include <algorithm>
#include <cstdio>

namespace kelvane::snapshot {
using script::kTicksPerSecond;

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

std::vector<int> frameTicks(int from, int to, int fps) {
    // A reversed span counts as empty: one frame, showing tick `from`.
    const long long span = std::max(0, to - from);
    // Frames that cover the span, the last one as near its end as the rate allows.
    const long long count = std::max(1LL, (span * fps * 2 + kTicksPerSecond) / (kTicksPerSecond * 2));
    std::vector<int> ticks;
    ticks.reserve(std::size_t(count));
    for (long long f = 1; f <= count; ++f)
        ticks.push_back(from + int(std::min(span, (f * kTicksPerSecond * 2 + fps) / (fps * 2))));
    return ticks;
}

std::pair<int, int> exportedSpan(std::optional<double> fromSeconds,
                                 std::optional<double> toSeconds, int length, SpanNames names) {
    // Both bounds go through script::tickBoundary, so they round the same way.
    const auto tickOf = [](double seconds) {
        return int(script::tickBoundary(seconds * kTicksPerSecond));
    };
    const int from = fromSeconds ? tickOf(*fromSeconds) : 0;
    const int to = toSeconds ? tickOf(*toSeconds) : length;
    const std::string end = secondsText(double(length) / kTicksPerSecond);
    const std::string fromName(names.from), toName(names.to);
    // The range checks come before the order check so the message names the bound that lies
    // outside the script.
    if (from >= length)
        throw Error(fromName + " " + secondsText(*fromSeconds) +
                    " is not before the end of the script at " + end + " s");
    if (to > length)
        throw Error(toName + " " + secondsText(*toSeconds) +
                    " is beyond the end of the script at " + end + " s");
    if (to <= from)
        throw Error(fromName + " and " + toName + " give no time of the script: both are at " +
                    "the tick of " + secondsText(double(from) / kTicksPerSecond) + " s");
    return {from, to};
}

std::string sequenceFrameName(int tick, int count) {
    // Two digits up to 100 frames, one more for each further decade of the last index: 101 frames
    // end at index 100 and need three.
    int digits = 2;
    for (int last = count - 1; last >= 100; last /= 10)
        ++digits;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%0*d.png", digits, tick);
    return name;
}

bool isSequenceFrameName(std::string_view name) {
    constexpr std::string_view prefix = "frame-", suffix = ".png";
    // At least two characters must sit between prefix and suffix, so frame-7.png is refused.
    if (name.size() < prefix.size() + 2 + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return false;
    const std::string_view digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

namespace {

[[noreturn]] void refuseOverwriting(const std::string& output, const InputFile& input) {
    throw Error("cannot write " + quoted(output) + ": it is the script being played, " +
                quoted(input.shown) + "; choose another output");
}

} // namespace

std::unique_ptr<FrameSink> openFrameSink(const ExportTarget& target, int frames, int width,
                                         int height, const std::optional<InputFile>& input) {
    if (!target.video.empty()) {
        // Checked by device and inode before the writer is made, so a refused video leaves nothing
        // behind.
        if (input && outputIs(target.video, input->device, input->inode))
            refuseOverwriting(target.video, *input);
        return std::make_unique<VideoWriter>(target.video, width, height, target.format,
                                             target.settings);
    }
    // The folder writer is made first because the check asks its folder; throwing then destroys
    // it.
    auto files = std::make_unique<PngSequenceWriter>(target.sequenceDir, frames);
    if (input && files->folder().holds(input->device, input->inode))
        refuseOverwriting(target.sequenceDir, *input);
    return files;
}

bool walkTimeline(script::Timeline& timeline, const std::vector<int>& ticks,
                  const DrawState& draw, const TakeFrame& take) {
    Image image;
    // -1 makes the first tick always drawn. Equal ticks sit next to each other in frameTicks'
    // output, so comparing with the previous tick alone is enough to reuse its picture.
    int drawn = -1;
    for (std::size_t f = 0; f < ticks.size(); ++f) {
        if (ticks[f] != drawn) {
            timeline.seek(ticks[f]);
            image = draw(timeline);
            drawn = ticks[f];
        }
        if (!take(int(f), image)) return false;
    }
    return true;
}

} // namespace kelvane::snapshot
