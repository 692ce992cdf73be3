#pragma once
// A motion script: optional start values, then steps that move track bars linearly, set
// controls at once or wait, played at the robot test's 20 ticks a second. Values are held as
// the panel holds them (track-bar positions, 0/1, colours, item indexes, label text), so
// playing needs no parsing and no unit conversion.
#include "state/Controls.h"
#include "state/Settings.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvane::script {

inline constexpr int kTicksPerSecond = 20; // the robot test's 50 ms tick
inline constexpr int kMaxSteps = 10000;
inline constexpr int kMaxTicks = 3600 * kTicksPerSecond; // one hour
inline constexpr std::size_t kMaxBytes = 1 << 20;

// A track bar's target position of a move.
struct MoveTarget {
    TrackBar bar;
    int position;
};

// A key "NAME.PART" for a robot or station of a layout: a robot axis (R1, R2, Z, T or X, in the
// units and range of the panel's bar for that axis) or a wafer (wafer1 and wafer2 on a robot's
// hands, waferN in a station's slot N). Names are checked against the layout once both are
// known (checkEquipment).
struct EquipmentKey {
    std::string name;
    std::optional<TrackBar> axis; // else a wafer
    int wafer = 0;                // from 1
    int line = 0, column = 0;     // of the key, for messages
};

// An axis's target position, or a wafer's 0 or 1.
struct EquipmentValue {
    EquipmentKey key;
    int value = 0;
};

struct Step {
    enum class Kind { Move, Set, Wait };
    Kind kind = Kind::Wait;
    int ticks = 1;                         // at least one; a set takes one
    std::vector<MoveTarget> targets;       // Move
    std::vector<Setting> settings;         // Set
    std::vector<EquipmentValue> equipment; // Move (axes) or Set, beside the panel's controls
    int line = 0;                          // where it stands in its file, from 1
};

struct Script {
    std::vector<Setting> settings; // set before the first tick
    std::vector<EquipmentValue> equipmentSettings;
    std::string layout; // as written, relative to the script's folder; empty: none
    int layoutLine = 0, layoutColumn = 0;
    std::vector<Step> steps;
    bool loop = false;

    // Ticks of one pass.
    int ticks() const {
        int n = 0;
        for (const Step& s : steps)
            n += s.ticks;
        return n;
    }
};

} // namespace kelvane::script
