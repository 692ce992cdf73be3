#pragma once
// A motion script: optional start values, then steps that move track bars linearly, set
// controls at once or wait, played at the robot test's 20 ticks a second. Each step ends at
// the tick nearest to the running total of the script's seconds, so rounding never adds up:
// a step may take no tick at all (it lands at once, between two ticks). Values are held as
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

// How T reaches its target: the way the numbers go (the panel's bar), the shorter or the
// longer way round, or with T rising (counter-clockwise seen from above) or falling.
enum class Turn { Direct, Short, Long, Up, Down };

// An axis's target position, or a wafer's 0 or 1.
struct EquipmentValue {
    EquipmentKey key;
    int value = 0;
    Turn turn = Turn::Direct; // for T
};

// What a transfer step asks of a robot, before the layout turns it into moves.
struct Transfer {
    enum class Kind { Goto, Pick, Place, Swap, Pose, By };
    Kind kind = Kind::Goto;
    std::string robot, station, pose; // pose: a name from the script's poses
    int arm = 0;                      // 0: the step's default
    int slot = 1;
    std::vector<EquipmentValue> by; // By: the change of each axis
    int line = 0, column = 0;       // of the step's body
};

// What a step a transfer expanded to does beyond moving axes, for whoever times it or draws it
// on a timeline: a wafer passing between a hand and a slot, or a robot waiting in front of a
// station for the wafer there to finish processing.
struct Handling {
    enum class Kind { HandOver, ProcessWait };
    Kind kind = Kind::HandOver;
    std::string robot, station;
    int arm = 1, slot = 1;
    bool toHand = false; // HandOver: picked (else placed)
};

struct Step {
    enum class Kind { Move, Set, Wait, Transfer, Fail };
    Kind kind = Kind::Wait;
    double seconds = 0;                    // a set takes one tick's; 0: a move in its axes' time
    double ramp = 0; // Move: the part of its time spent speeding up (and braking); 0: linear
    int ticks = 1;                         // may be 0 (lands at once); a set takes one
    std::vector<MoveTarget> targets;       // Move
    std::vector<Setting> settings;         // Set
    std::vector<EquipmentValue> equipment; // Move (axes) or Set, beside the panel's controls
    std::optional<Transfer> transfer;      // Transfer, until the layout expands it to moves
    Turn turn = Turn::Short;               // how a transfer's T turns
    std::string failure;                   // Fail: why playing stops here (located, timed)
    std::optional<Handling> handling;      // a hand-over (Set) or a processing wait (Wait)
    int line = 0;                          // where it stands in its file, from 1
    int column = 0;                        // Fail: of the step's body
};

// A named set of robot axes, for goto: {pose: NAME}.
struct Pose {
    std::string name;
    std::vector<EquipmentValue> axes;
};

struct Script {
    std::vector<Setting> settings; // set before the first tick
    std::vector<EquipmentValue> equipmentSettings;
    std::string layout; // as written, relative to the script's folder; empty: none
    int layoutLine = 0, layoutColumn = 0;
    std::vector<Pose> poses;
    std::vector<Step> steps;
    bool loop = false; // endlessly
    int passes = 1;    // without loop: how many times it plays
    // A wafer that cannot pass where a transfer step moves it: the step's located, timed
    // message. Playing stops there (a Fail step), and nothing after it plays.
    std::string failure;

    // Ticks of one pass.
    int ticks() const {
        int n = 0;
        for (const Step& s : steps)
            n += s.ticks;
        return n;
    }
};

// Gives each step its ticks: it ends at the tick nearest to the running total of the steps'
// seconds up to it (halves round up), so rounding never adds up. A pass takes at least one.
void assignTicks(Script& script);

// The tick nearest to a running total of ticks.
long long tickBoundary(double ticks);

} // namespace kelvane::script
