#pragma once
// A progress bar for long exports: frames done of the total, the time so far and the time
// still to go, redrawn in place on one line. It draws only on a terminal; anywhere else (a
// log, a pipe) and when the user asks for quiet it stays silent.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace kelvane::snapshot {

class Progress {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Width = std::function<int()>; // the terminal's columns, 0 when unknown

    // Draws to `out` when `enabled`, fitted to the terminal's width as it is at each redraw.
    // The clock and the width are injectable for tests.
    Progress(
        std::FILE* out, bool enabled, int total,
        Clock clock = [] { return std::chrono::steady_clock::now(); }, Width width = {});
    // Ends a line that was drawn but not finished, so that a message after a failure starts
    // on a line of its own.
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` frames of the total are complete.
    void update(int done);
    // Draws the complete bar and ends its line.
    void finish();

    // The bar's line for these figures, without the carriage return, shorter than `width`
    // columns when that is given: a line as wide as the terminal wraps, and every redraw would
    // then start a new line. A narrow bar, then fewer figures, make it fit.
    static std::string line(int done, int total, double elapsedSeconds, int width = 0);

  private:
    std::FILE* out_;
    bool enabled_;
    int total_;
    Clock clock_;
    Width width_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
    bool drawn_ = false;
    int shownDone_ = -1; // the count the bar shows
    bool ended_ = false;
};

// Whether a progress bar belongs on standard error: a terminal, and not told to be quiet.
bool progressWanted(bool quiet);

} // namespace kelvane::snapshot
