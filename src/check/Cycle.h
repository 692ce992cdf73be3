#pragma once
// The cycle time of a prepared script on its layout: how long a pass takes, when each robot
// moves, waits or carries a wafer, and when each station holds and processes one. Worked out
// from the expanded steps and their ticks, which are exactly what the player plays, so the
// figures match the picture tick for tick. Plain records and text; nothing here draws.
#include "layout/Layout.h"
#include "script/Script.h"

#include <string>
#include <vector>

namespace kelvane::check {

// Part of a pass in ticks, from the start of tick `from` to the start of tick `to`.
struct Span {
    int from = 0, to = 0;
    bool operator==(const Span&) const = default;
};

// A wafer carried by a robot, from the tick its pick takes it off a station to the one its
// place puts it down. A wafer is named by where it stood at the start: "LL1.1" (station and
// slot) or "TM.2" (robot and arm); one a script's set brings is named by where it appeared.
struct WaferMove {
    std::string wafer, from, to; // from and to: stations
    int arm = 1;
    Span span;
};

struct RobotCycle {
    std::string name;
    std::vector<Span> busy;    // moving or handing a wafer over
    std::vector<Span> waiting; // in front of a station, until its wafer has been processed
    std::vector<WaferMove> moves;
};

struct StationCycle {
    std::string name;
    double process = 0;                     // the layout's process time
    std::vector<Span> processing, occupied; // a wafer processing / at least one wafer there
};

struct CycleReport {
    int ticks = 0;       // one pass, or up to where it stopped
    int passes = 1;      // 0: it loops without end
    int wafersMoved = 0; // wafers put down at least once in the pass
    std::string failure; // why the pass stopped early, or empty
    std::vector<RobotCycle> robots;
    std::vector<StationCycle> stations;

    double seconds() const;
    double wafersPerHour() const; // 0 for a pass without time
};

double spanSeconds(int ticks);
int totalTicks(const std::vector<Span>& spans);

// The report of one pass of `prepared` (after prepareScript on `layout`).
CycleReport cycleReport(const script::Script& prepared, const layout::Layout& layout);

// The report as lines of text, without line ends: a summary, then a line per robot and per
// station.
std::vector<std::string> cycleLines(const CycleReport& report);

// The report as one JSON object, times in seconds.
std::string cycleJson(const CycleReport& report);

} // namespace kelvane::check
