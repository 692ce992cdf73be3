// Transfer programs: goto, pick, place, swap, poses and relative moves worked out against a
// layout, played tick by tick on its equipment; wafers that cannot pass stop the program.
#include "check/Kinematics.h"
#include "layout/Equipment.h"
#include "script/LayoutParser.h"
#include "script/ScriptPlayer.h"
#include "script/Transfer.h"
#include "support/ScriptText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::script;
using kelvane::test::scriptOf;

namespace {

constexpr double kPi = 3.14159265358979323846;

layout::Layout layoutOf(const std::string& text) {
    auto parsed = parseLayout(text, "l.yaml");
    if (!parsed) ADD_FAILURE() << parsed.error();
    return parsed.value();
}

// One tick of a played program: every robot's axes and every station's wafers.
struct Frame {
    std::vector<layout::Axes> robots;
    std::vector<std::vector<bool>> slots;
};

struct Played {
    std::string error; // a mistake found before playing
    std::string failure;
    Script script;
    std::vector<Frame> frames; // [0] as it starts
};

Played play(const layout::Layout& l, const std::string& text) {
    Played out;
    out.script = scriptOf(text);
    if (auto problem = prepareScript(out.script, &l, "s.yaml")) {
        out.error = *problem;
        return out;
    }
    layout::Equipment equipment(l);
    ControlSet panel;
    equipment.select(0, panel);
    ScriptPlayer player(out.script);
    const auto record = [&] {
        Frame f;
        for (std::size_t i = 0; i < l.robots.size(); ++i)
            f.robots.push_back(equipment.axes(int(i), panel));
        for (std::size_t i = 0; i < l.stations.size(); ++i)
            f.slots.push_back(equipment.wafers(int(i)));
        out.frames.push_back(std::move(f));
    };
    player.start(panel, &equipment);
    record();
    for (int k = 0; k < 10000 && player.tick(panel, &equipment); ++k)
        record();
    out.failure = player.failure();
    return out;
}

RobotModel sceneModel(layout::RobotModel m) {
    return m == layout::RobotModel::DualScara ? RobotModel::DualArmScara
           : m == layout::RobotModel::FrogLeg ? RobotModel::FrogLeg
                                              : RobotModel::SingleArmScara;
}

kinematics::FloorPoint waferOn(const layout::Robot& r, const layout::Axes& a, int arm) {
    const kinematics::Robot k{sceneModel(r.model),
                              r.x,
                              r.y,
                              r.heading,
                              r.track,
                              {a.R1 * 0.01, a.R2 * 0.01, a.Z * 0.001, a.T * 0.1, a.X * 0.001}};
    return kinematics::waferCentre(k, arm).value();
}

double away(const kinematics::FloorPoint& p, const layout::Station& s) {
    return std::hypot(p.x - s.x, p.y - s.y);
}

} // namespace

// At the tick the wafer passes, the hand's wafer centre lies on the station's rest as near
// as the axes' steps allow (no neighbouring position of the arm or of T is nearer), lifted
// half the lift above it after a pick and lowered half below it for a place.
TEST(Transfer, PickAndPlacePutTheWaferCentreOnTheRest) {
    struct Case {
        const char* model;
        int arm;
        double distance, height, lift;
    };
    const Case cases[] = {{"single-scara", 1, 0.25, 0.33, 0.004},
                          {"dual-scara", 1, 0.27, 0.33, 0.02},
                          {"dual-scara", 2, 0.2, 0.33, 0.008},
                          {"frog-leg", 1, 0.4, 0.288, 0.008},
                          {"frog-leg", 2, 0.3, 0.288, 0.006}};
    for (const Case& c : cases)
        for (const double angle : {0.0, 100.0, 230.0, 315.0}) {
            SCOPED_TRACE(std::string(c.model) + " arm " + std::to_string(c.arm) + " at " +
                         std::to_string(angle));
            const double x = 0.3 + c.distance * std::sin(angle * kPi / 180);
            const double y = -0.2 + c.distance * std::cos(angle * kPi / 180);
            const layout::Layout l = layoutOf(
                "robots:\n  - {name: R, model: " + std::string(c.model) +
                ", at: [0.3, -0.2], heading: 20, axes: {T: 200}}\nstations:\n  - {name: S, "
                "kind: chamber, at: [" +
                std::to_string(x) + ", " + std::to_string(y) +
                "], facing: R, height: " + std::to_string(c.height) +
                ", lift: " + std::to_string(c.lift) + ", wafers: [1]}\n");
            const std::string arm = std::to_string(c.arm);
            const Played p =
                play(l, "steps:\n  - pick: {robot: R, arm: " + arm +
                            ", station: S}\n  - place: {robot: R, arm: " + arm + ", station: S}\n");
            ASSERT_EQ(p.error, "");
            ASSERT_EQ(p.failure, "");
            const layout::Station& s = l.stations[0];
            int handOvers = 0;
            for (std::size_t k = 1; k < p.frames.size(); ++k) {
                if (p.frames[k].slots[0] == p.frames[k - 1].slots[0]) continue;
                ++handOvers;
                const bool picked = !p.frames[k].slots[0][0];
                layout::Axes a = p.frames[k].robots[0];
                EXPECT_EQ(c.arm == 1 ? a.wafer1 : a.wafer2, picked);
                const auto centre = waferOn(l.robots[0], a, c.arm);
                const double best = away(centre, s);
                // No neighbouring step of the radial axis or of T brings it nearer.
                int& radial = c.arm == 2 && std::string(c.model) == "dual-scara" ? a.R2 : a.R1;
                for (int* axis : {&radial, &a.T})
                    for (const int step : {-1, 1}) {
                        *axis += step;
                        EXPECT_GE(away(waferOn(l.robots[0], a, c.arm), s), best - 1e-12);
                        *axis -= step;
                    }
                EXPECT_LT(best, 4e-3);
                const double lift = picked ? c.lift / 2 : -c.lift / 2;
                const double zMax = std::string(c.model) == "frog-leg" ? 0.01 : 0.08;
                const double wanted = std::clamp(s.height + lift, centre.height - a.Z * 0.001,
                                                 centre.height - a.Z * 0.001 + zMax);
                EXPECT_NEAR(centre.height, wanted, 0.0006);
            }
            EXPECT_EQ(handOvers, 2);
            const layout::Axes& end = p.frames.back().robots[0];
            EXPECT_EQ(end.R1, 0);
            EXPECT_EQ(end.R2, 0);
            EXPECT_TRUE(p.frames.back().slots[0][0]);
        }
}

namespace {

const char* kCluster = R"(robots:
  - {name: TM, model: dual-scara, at: [0, 0], axes: {T: 330}}
  - {name: EFEM, model: single-scara, at: [3, 0], track: true}
stations:
  - {name: LL1, kind: load-lock, at: [-0.145, 0.2511], facing: TM, height: 0.32, wafers: [1]}
  - {name: PM1, kind: chamber, at: [0.29, 0], facing: TM, height: 0.32}
  - {name: PM2, kind: chamber, at: [0.145, -0.2511], facing: TM, height: 0.32, wafers: [1]}
  - {name: FAR, kind: chamber, at: [-0.5, -0.1], facing: TM, height: 0.32}
  - {name: LP1, kind: load-port, at: [4, 0.29], heading: 180, slots: 3, pitch: 0.015,
     wafers: [2]}
)";

} // namespace

TEST(Transfer, SwapTradesTheWaferInHandForTheOneInTheStation) {
    const layout::Layout l = layoutOf(kCluster);
    const Played p = play(l, R"(settings: {TM.wafer2: true}
steps:
  - swap: {robot: TM, station: PM2}
)");
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.failure, "");
    const Frame& end = p.frames.back();
    EXPECT_TRUE(end.robots[0].wafer1) << "the empty arm picks";
    EXPECT_FALSE(end.robots[0].wafer2) << "the other places";
    EXPECT_TRUE(end.slots[2][0]);
}

// A robot on a track travels to bring the station into reach; slots stack by the pitch.
TEST(Transfer, ATrackRobotTravelsAndPicksFromTheSlotAsked) {
    const layout::Layout l = layoutOf(kCluster);
    const Played p = play(l, "steps:\n  - pick: {robot: EFEM, arm: 1, station: LP1, slot: 2}\n");
    ASSERT_EQ(p.error, "");
    const Frame& end = p.frames.back();
    EXPECT_NE(end.robots[1].X, 0);
    EXPECT_TRUE(end.robots[1].wafer1);
    EXPECT_EQ(end.slots[4], (std::vector<bool>{false, false, false}));
}

// T takes the shorter way round (through 0 from 330 to LL1 at 330 ... PM1 at 90), or the way
// the step says; a change with by turns the way of its sign.
TEST(Transfer, TTurnsTheShortWayUnlessTheStepSaysOtherwise) {
    const layout::Layout l = layoutOf(kCluster);
    struct Case {
        const char* step;
        int end;         // T at the end, tenths of a degree
        bool passesZero; // crosses 0/360
        bool passesHalf; // passes 180
    };
    const Case cases[] = {
        {"goto: {robot: TM, arm: 1, station: PM1}", 900, true, false},
        {"{goto: {robot: TM, arm: 1, station: PM1}, turn: long}", 900, false, true},
        {"{goto: {robot: TM, arm: 1, station: PM1}, turn: cw}", 900, false, true},
        {"{goto: {robot: TM, arm: 1, station: PM1}, turn: ccw}", 900, true, false},
        {"{move: {TM.T: -60}, seconds: 1}", 3000, false, false}, // -60 is 300: the short way
        {"{move: {TM.T: 90}, seconds: 1}", 900, true, false},
        {"by: {TM.T: -90}", 2400, false, false},
        {"by: {TM.T: 90}", 600, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const Played p = play(l, std::string("steps:\n  - ") + c.step + "\n");
        ASSERT_EQ(p.error, "");
        bool zero = false, half = false;
        for (std::size_t k = 1; k < p.frames.size(); ++k) {
            const int a = p.frames[k - 1].robots[0].T, b = p.frames[k].robots[0].T;
            ASSERT_GE(b, 0);
            ASSERT_LE(b, 3600);
            zero = zero || std::abs(a - b) > 1800;
            half = half ||
                   (std::min(a, b) <= 1800 && std::max(a, b) >= 1800 && std::abs(a - b) < 1800);
        }
        EXPECT_EQ(p.frames.back().robots[0].T, c.end);
        EXPECT_EQ(zero, c.passesZero);
        EXPECT_EQ(half, c.passesHalf);
    }
}

TEST(Transfer, PosesRelativeMovesAndCountedLoops) {
    const layout::Layout l = layoutOf(kCluster);
    const Played p = play(l, R"(poses:
  out: {TM.R1: 0.5, TM.Z: 0.02}
steps:
  - goto: {pose: out}
  - by: {TM.R1: 0.25, TM.Z: -0.01}
    seconds: 0.5
loop: 2
)");
    ASSERT_EQ(p.error, "");
    std::vector<int> r1;
    for (const Frame& f : p.frames)
        r1.push_back(f.robots[0].R1);
    // Each pass starts from the layout's pose: 0 to 50, then 50 to 75, twice.
    EXPECT_EQ(std::count(r1.begin(), r1.end(), 75), 2) << "the by's last tick, once a pass";
    EXPECT_EQ(r1.back(), 75);
    EXPECT_EQ(p.frames.back().robots[0].Z, 10);
    EXPECT_EQ(p.frames.size() - 1, std::size_t(p.script.ticks() * 2));
    EXPECT_EQ(p.script.steps[1].ticks, 10) << "by with seconds stays linear in its time";
}

// A move of several axes takes the time of the slowest one's profile: accelerate, run at
// speed, brake; a short one never reaches its speed.
TEST(Transfer, StepsTakeTheTimeOfTheSlowestAxissProfile) {
    struct Case {
        double distance;
        AxisSpeed limit;
        double seconds;
    };
    const Case cases[] = {
        {1.0, {1.0, 4.0}, 1.25},    // 0.25 s up, 0.75 s at speed, 0.25 s down
        {0.25, {1.0, 4.0}, 0.5},    // just reaches its speed
        {0.04, {1.0, 4.0}, 0.2},    // a triangle: 2 sqrt(d / a)
        {90, {180.0, 720.0}, 0.75}, // T a quarter turn
        {0, {1.0, 4.0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(profileSeconds(c.distance, c.limit), c.seconds, 1e-12) << c.distance;

    // From T 330 and R1 1.0: the turn to PM1 (120 degrees) takes 0.92 s, the retraction
    // 1.25 s; the goto takes the longer, 25 ticks. A layout's slower T sets it: 120 degrees at
    // 60 a second with 120 a second squared take 2.5 s.
    const std::string program = "settings: {TM.R1: 1.0}\nsteps:\n"
                                "  - goto: {robot: TM, arm: 1, station: PM1}\n";
    struct Timed {
        std::string layout;
        int ticks;
    };
    const std::string slow = std::string(kCluster).replace(
        std::string(kCluster).find("axes: {T: 330}"), 14,
        "axes: {T: 330}, speed: {T: 60}, accel: {T: 120}");
    for (const Timed& t : {Timed{kCluster, 25}, Timed{slow, 50}}) {
        const Played p = play(layoutOf(t.layout), program);
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.script.ticks(), t.ticks);
        // All axes start and end together, slow at both ends and fastest halfway.
        std::vector<int> step;
        for (std::size_t k = 1; k < p.frames.size(); ++k)
            step.push_back(std::abs(p.frames[k].robots[0].T - p.frames[k - 1].robots[0].T) % 3600);
        ASSERT_EQ(step.size(), std::size_t(t.ticks));
        EXPECT_LT(step.front(), step[step.size() / 2]);
        EXPECT_LT(step.back(), step[step.size() / 2]);
        EXPECT_EQ(p.frames.back().robots[0].T, 900);
        EXPECT_EQ(p.frames.back().robots[0].R1, 0);
        EXPECT_NE(p.frames[p.frames.size() - 2].robots[0].R1, 0) << "R1 ends with T";
    }

    // A move of robot axes without seconds takes their time too; with seconds it is linear.
    const layout::Layout l = layoutOf(kCluster);
    const Played timed = play(l, "steps:\n  - move: {TM.R1: 1.0}\n");
    EXPECT_EQ(timed.script.ticks(), 25);
    const Played linear = play(l, "steps:\n  - move: {TM.R1: 1.0}\n    seconds: 0.2\n");
    std::vector<int> r1;
    for (const Frame& f : linear.frames)
        r1.push_back(f.robots[0].R1);
    EXPECT_EQ(r1, (std::vector<int>{0, 25, 50, 75, 100}));
}

// Mistakes in a transfer are found before anything plays, where the step is written.
TEST(Transfer, MistakesAreLocatedBeforePlaying) {
    const layout::Layout l = layoutOf(kCluster);
    struct Case {
        const char* step;
        const char* error;
    };
    const Case cases[] = {
        {"pick: {robot: TM, arm: 1, station: FAR}",
         "s.yaml:2:11: FAR is 0.51 from TM's axis; arm 1 reaches 0.29"},
        {"pick: {robot: TM, arm: 1, station: PM9}",
         "s.yaml:2:11: no station 'PM9' in the layout; did you mean 'PM1'?"},
        {"goto: {robot: TN, arm: 1, station: PM1}",
         "s.yaml:2:11: no robot 'TN' in the layout; did you mean 'TM'?"},
        {"pick: {robot: EFEM, arm: 2, station: LP1}", "s.yaml:2:11: EFEM has no arm 2"},
        {"swap: {robot: EFEM, station: LP1}", "s.yaml:2:11: swap needs a dual-arm robot"},
        {"pick: {robot: TM, arm: 1, station: PM1, slot: 2}",
         "s.yaml:2:11: slot 2 out of range: PM1 has 1 slot"},
        {"by: {TM.R1: 1.5}", "s.yaml:2:10: by takes TM.R1 to 1.50, beyond its range -1.00 to 1.00"},
    };
    for (const Case& c : cases) {
        const Played p = play(l, std::string("steps:\n  - ") + c.step + "\n");
        EXPECT_EQ(p.error.substr(0, std::string(c.error).size()), c.error) << p.error;
    }
    Script noLayout = scriptOf("steps:\n  - goto: {robot: TM, arm: 1, station: PM1}\n");
    EXPECT_EQ(prepareScript(noLayout, nullptr, "s.yaml").value_or(""),
              "s.yaml:2:11: this step names robots and stations, but no layout is loaded: give "
              "the script layout: FILE or open a layout first");

    const auto parseError = [](const std::string& text) {
        auto parsed = parseScript(text, "s.yaml");
        return parsed ? std::string("(no error)") : parsed.error();
    };
    EXPECT_EQ(parseError("steps:\n  - goto: {pose: home}\n"),
              "s.yaml:2:12: no pose 'home' in poses: give it there first");
    EXPECT_EQ(parseError("steps:\n  - {goto: {robot: TM, station: PM1}, turn: left}\n"),
              "s.yaml:2:45: wrong value for turn: expected short, long, cw or ccw, got 'left'");
    EXPECT_EQ(parseError("steps:\n  - {pick: {robot: TM, station: PM1}, seconds: 1}\n"),
              "s.yaml:2:39: seconds belongs to a move; a pick step takes the time its axes' "
              "speeds give");
}

// A wafer that cannot pass stops the program at that step, with where and when; nothing
// after it plays.
TEST(Transfer, WafersThatCannotPassStopTheProgramThere) {
    const layout::Layout l = layoutOf(kCluster);
    struct Case {
        const char* steps;
        const char* failure;
    };
    const Case cases[] = {
        {"  - pick: {robot: TM, arm: 1, station: PM1}\n",
         "s.yaml:3:11: at 0.05 s: PM1 slot 1 holds no wafer to pick"},
        {"  - place: {robot: TM, arm: 1, station: PM1}\n",
         "s.yaml:3:12: at 0.05 s: TM's arm 1 holds no wafer to place"},
        {"  - pick: {robot: TM, arm: 1, station: LL1}\n  - place: {robot: TM, arm: 1, "
         "station: PM2}\n",
         "s.yaml:4:12: at 3.25 s: PM2 slot 1 already holds a wafer"},
        {"  - pick: {robot: TM, arm: 1, station: LL1}\n  - pick: {robot: TM, arm: 1, station: "
         "PM2}\n",
         "s.yaml:4:11: at 3.25 s: TM's arm 1 already holds a wafer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        const Played p = play(l, std::string("steps:\n  - set: {Chk_DrawText: false}\n") + c.steps +
                                     "  - set: {PM1.wafer1: true, TM.wafer2: true}\n");
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.failure, c.failure);
        EXPECT_EQ(p.script.failure, c.failure);
        EXPECT_FALSE(p.frames.back().robots[0].wafer2) << "nothing after it plays";
    }
}
