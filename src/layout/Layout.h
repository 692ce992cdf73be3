#pragma once
// The user's equipment: robots standing where they stand, each with its own axes, and the
// stations they carry wafers between. Plain records, read from a layout file by the script
// library and turned into a scene; nothing here draws.
//
// Places are floor x, y in scene units (a floor tile is 0.5); floor y is GL z. Directions are
// degrees in the floor plane, 0 along +y and 90 along +x: the sense in which T turns a robot.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvane::layout {

enum class RobotModel { SingleScara, DualScara, FrogLeg };
enum class StationKind { Chamber, LoadLock, LoadPort, Aligner, Buffer };

inline constexpr std::array<const char*, 3> kModelNames = {"single-scara", "dual-scara",
                                                           "frog-leg"};
inline constexpr std::array<const char*, 5> kKindNames = {"chamber", "load-lock", "load-port",
                                                          "aligner", "buffer"};

// A robot's axes as the panel's track bars hold them (R1 and R2 in 0.01, Z and X in 0.001,
// T in 0.1 readout units), so they go to and from the bars without rounding.
struct Axes {
    int R1 = 0, R2 = 0, Z = 0, T = 0, X = 0;
    bool wafer1 = false, wafer2 = false;
    bool operator==(const Axes&) const = default;
};

// Each axis's top speed and acceleration, in readout units per second (and per second
// squared), as transfer steps move them: R1, R2, Z, T (degrees) and X.
inline constexpr std::array<double, 5> kDefaultSpeed = {1.0, 1.0, 0.05, 180.0, 0.5};
inline constexpr std::array<double, 5> kDefaultAccel = {4.0, 4.0, 0.5, 720.0, 2.0};

struct Robot {
    std::string name;
    RobotModel model = RobotModel::SingleScara;
    float x = 0.0f, y = 0.0f;
    float heading = 0.0f; // the direction of T = 0; X travels at right angles to it
    bool track = false;   // transfer steps may move X to reach a station
    std::array<double, 5> speed = kDefaultSpeed, accel = kDefaultAccel;
    Axes axes;            // at the start
};

// A housing's slit as it is unless a layout says otherwise; a carrier or rack keeps the same
// room above its top slot and below its lowest.
inline constexpr float kSlitWidth = 0.12f;
inline constexpr float kSlitBelow = 0.02f; // below the rest: room for the hand under a wafer
inline constexpr float kSlitAbove = 0.05f;

struct Station {
    std::string name;
    StationKind kind = StationKind::Chamber;
    float x = 0.0f, y = 0.0f; // centre of a resting wafer
    float heading = 0.0f;     // the direction its opening faces
    float height = 0.30f;     // the lowest wafer rest above the floor
    int slotCount = 1;        // rests stacked upward, `pitch` apart
    float pitch = 0.01f;
    float lift = 0.008f;      // how far a hand lifts a wafer off its rest
    double process = 0;       // seconds a wafer placed here is processing before it may go
    // A housing's slit toward the robot: its width, and how far it opens below the rest and
    // above it (a robot whose links pass the wall needs a wider or deeper one).
    float slitWidth = kSlitWidth, slitBelow = kSlitBelow, slitAbove = kSlitAbove;
    std::vector<bool> wafers; // one per slot, from the lowest
};

struct Layout {
    std::string title;
    bool floor = true;
    std::vector<Robot> robots;
    std::vector<Station> stations;
};

// The floor's half extent: every robot and station stands within it.
inline constexpr float kFloorHalf = 7.75f;
// Limits that keep a file's cost bounded.
inline constexpr int kMaxRobots = 16;
inline constexpr int kMaxStations = 64;
inline constexpr int kMaxSlots = 30;
inline constexpr std::size_t kMaxNameLength = 32;
inline constexpr double kMaxProcessSeconds = 3600; // no program runs longer

// A station's outline on the floor around its wafer centre: `front` toward its opening,
// `back` away from it, `half` to either side (scene units).
struct Footprint {
    float front, back, half;
};
Footprint footprint(StationKind kind);

// Whether two stations' outlines overlap (touching is allowed).
bool overlaps(const Station& a, const Station& b);

// The direction from (x, y) toward (tx, ty), in the layout's sense of degrees.
float directionTo(float x, float y, float tx, float ty);

} // namespace kelvane::layout
