#include "snapshot/Progress.h"

#include <algorithm>
#include <cmath>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kelvane::snapshot {
namespace {

constexpr int kBarWidth = 30;
constexpr int kNarrowestBar = 10;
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

int terminalWidth(std::FILE* out) {
    winsize size{};
    return ::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

} // namespace

Progress::Progress(std::FILE* out, bool enabled, int total, Clock clock, Width width)
    : out_(out), enabled_(enabled), total_(std::max(total, 0)), clock_(std::move(clock)),
      width_(width ? std::move(width) : Width([out] { return terminalWidth(out); })),
      start_(clock_()), lastDrawn_(start_) {}

Progress::~Progress() {
    if (drawn_ && !ended_) {
        std::fputc('\n', out_);
        std::fflush(out_);
    }
}

std::string Progress::line(int done, int total, double elapsedSeconds, int width) {
    done = std::clamp(done, 0, std::max(total, 0));
    // The rest at the pace so far; unknown until a frame is done.
    const std::string remaining =
        done > 0 ? clockTime(elapsedSeconds / done * (total - done)) : std::string("--:--");
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d frames", done, total);
    const std::string counts = text;
    const std::string figures[] = {counts + "  elapsed " + clockTime(elapsedSeconds) +
                                       "  remaining " + remaining,
                                   counts + "  elapsed " + clockTime(elapsedSeconds), counts};
    auto bar = [&](int cells) {
        const int filled = total > 0 ? done * cells / total : cells;
        std::string b(static_cast<std::size_t>(filled), '#');
        b.resize(static_cast<std::size_t>(cells), '.');
        return "[" + b + "] ";
    };
    if (width <= 0) return bar(kBarWidth) + figures[0];
    const int room = width - 1; // writing the last column wraps on many terminals
    for (const std::string& f : figures) {
        const int cells = std::min(kBarWidth, room - 3 - static_cast<int>(f.size()));
        if (cells >= kNarrowestBar) return bar(cells) + f;
    }
    for (const std::string& f : figures)
        if (static_cast<int>(f.size()) <= room) return f;
    return counts.substr(0, static_cast<std::size_t>(std::max(room, 0)));
}

void Progress::update(int done) {
    if (!enabled_ || ended_) return;
    const auto now = clock_();
    // The first and the last frame always show; those between at most every interval.
    if (drawn_ && done < total_ && now - lastDrawn_ < kRedrawInterval) return;
    lastDrawn_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // "\r" returns to the line's start; "\033[K" clears what a longer line left behind.
    std::fprintf(out_, "\r%s\033[K", line(done, total_, elapsed, width_()).c_str());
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
