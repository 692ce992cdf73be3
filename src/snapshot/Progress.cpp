#include "snapshot/Progress.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace kelvane::snapshot {
namespace {

constexpr int kBarWidth = 30;
// Redrawing more often than this only costs time on a slow terminal.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string clockTime(double seconds) {
    const long s = std::lround(std::max(0.0, seconds));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

} // namespace

Progress::Progress(std::FILE* out, bool enabled, int total, Clock clock)
    : out_(out), enabled_(enabled), total_(std::max(total, 0)), clock_(std::move(clock)),
      start_(clock_()), lastDrawn_(start_) {}

Progress::~Progress() {
    if (drawn_ && !ended_) {
        std::fputc('\n', out_);
        std::fflush(out_);
    }
}

std::string Progress::line(int done, int total, double elapsedSeconds) {
    done = std::clamp(done, 0, std::max(total, 0));
    const int filled = total > 0 ? done * kBarWidth / total : kBarWidth;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kBarWidth, '.');
    // The rest at the pace so far; unknown until a frame is done.
    const std::string remaining =
        done > 0 ? clockTime(elapsedSeconds / done * (total - done)) : std::string("--:--");
    char counts[64];
    std::snprintf(counts, sizeof counts, "%d/%d frames", done, total);
    return "[" + bar + "] " + counts + "  elapsed " + clockTime(elapsedSeconds) + "  remaining " +
           remaining;
}

void Progress::update(int done) {
    if (!enabled_ || ended_) return;
    const auto now = clock_();
    // The first and the last frame always show; those between at most every interval.
    if (drawn_ && done < total_ && now - lastDrawn_ < kRedrawInterval) return;
    lastDrawn_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // "\r" returns to the line's start; "\033[K" clears what a longer line left behind.
    std::fprintf(out_, "\r%s\033[K", line(done, total_, elapsed).c_str());
    std::fflush(out_);
    drawn_ = true;
    shownDone_ = done;
}

void Progress::finish() {
    if (!enabled_ || ended_) return;
    if (shownDone_ != total_) update(total_); // the last frame always draws
    std::fputc('\n', out_);
    std::fflush(out_);
    ended_ = true;
}

bool progressWanted(bool quiet) { return !quiet && ::isatty(STDERR_FILENO) == 1; }

} // namespace kelvane::snapshot
