#pragma once
// Transfer steps (goto, pick, place, swap, by and named poses) as the ordinary moves and sets
// the player plays. They are worked out against the layout the script plays on, following each
// robot's axes and the wafers from the layout's start through the script, so every move's
// target and time is known before anything plays.
#include "layout/Layout.h"
#include "script/Script.h"

#include <optional>
#include <string>

namespace kelvane::script {

// An axis's top speed and acceleration in readout units per second (and per second squared).
struct AxisSpeed {
    double speed, accel;
};

// The time an axis takes over `distance` from rest to rest, accelerating at `accel` up to
// `speed` and braking likewise (a triangle when it never reaches its speed).
double profileSeconds(double distance, const AxisSpeed& limit);
// The part of that time spent speeding up (as much again brakes): 1/2 for a triangle.
double profileRamp(double distance, const AxisSpeed& limit);

// Replaces the script's transfer steps by moves and sets for `layout` (none when null: then a
// transfer step is an error) and gives every step its ticks again. The robots the transfers
// drive start each pass from the layout's start pose, as the script's settings leave it. The
// located message of the first problem ("PM3 is 0.41 from TM's axis; arm 1 reaches 0.29"),
// or nothing.
std::optional<std::string> expandTransfers(Script& script, const layout::Layout* layout,
                                           const std::string& fileName);

// checkEquipment, then expandTransfers: what a script needs before it plays on `layout`.
std::optional<std::string> prepareScript(Script& script, const layout::Layout* layout,
                                         const std::string& fileName);

} // namespace kelvane::script
