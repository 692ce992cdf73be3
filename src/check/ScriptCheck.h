#pragma once
// A script played on a layout without drawing, every frame checked for interference: when
// each pair of parts touched, and how near the robots came to each station and to each
// other. Frames are those the window shows: the start (0 s), then one after each 50 ms tick.
#include "check/Interference.h"
#include "layout/Equipment.h"
#include "script/Script.h"
#include "state/ControlSet.h"

#include <vector>

namespace kelvane::interference {

// One pair of parts touching from frame `start` to frame `end` (both touching).
struct Interval {
    PartId a = -1, b = -1;
    int start = 0, end = 0;
    double clearance = 0; // the deepest, over the interval
};

// Where the nearest approach was, and when.
struct Nearest {
    Closest closest;
    int frame = -1; // -1: nothing came near enough to be worked out
};

struct ScriptReport {
    int frames = 0;                 // checked, the start included
    std::vector<Interval> contacts; // in the order they began (then by part)
    std::vector<Nearest> stations;  // per station of the layout
    std::vector<Nearest> robots;    // per pair of robots, as Checker::robotPair numbers them
    std::vector<Nearest> arms;      // per robot (two-arm models only)
};

inline double frameSeconds(int frame) { return frame / double(script::kTicksPerSecond); }

// Plays one pass of `script` (prepared for the equipment's layout; every pass of a counted
// one, as the snapshot tool plays it) from `controls`, checking each frame with `checker`
// and `threshold`. The equipment moves as the script drives it.
ScriptReport checkScript(const script::Script& script, layout::Equipment& equipment,
                         const ControlValues& controls, Checker& checker,
                         double threshold = kTouching);

} // namespace kelvane::interference
