#pragma once
// Whether anything touches in one frame: each robot's parts (links, plates, hands and the
// wafers on them, and its column, which travels on a track) against every station's solids, a
// robot's two arms against each other, and robots against robots, with the clearance of each: the
// gap between two parts, negative where they overlap. The shapes are the drawers' own (BuildRobot,
// BuildStation) at their heights, worked in double: a hand passing through a slit wider than it
// touches nothing.
//
// Two exceptions, both by construction: the two arms' links and plates never count against
// each other (a dual-arm robot's shoulders sit side by side on one column and its arms meet
// on the line between them; a frog-leg robot's forearm pairs share the elbows), only their
// hands and wafers against all of the other arm; and a wafer being handed over does not
// count against the supports under it (rest, ledges, chuck): neither the wafer on a hand seated
// over the station's centre, nor a hand reaching in along the line to that centre, whose
// prongs the supports pass between.
#include "layout/Layout.h"
#include "scene/Scene.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::interference {

// Two parts touch when their clearance is below the threshold; by default faces that only
// meet (a wafer lying on its rest) do not, whatever the rounding.
inline constexpr double kTouching = -1e-6;
// A hand's wafer seat this close to a station's centre is handing a wafer over there.
inline constexpr double kSeated = 0.001;

// A named part: a robot's column, arms, arm N, hand N or wafer N, or a station's housing,
// slit, rest, stand, carrier, ledges, pedestal, chuck or rack.
using PartId = int;

struct Contact {
    PartId a = -1, b = -1; // a is a robot's
    double clearance = 0;
};

struct Closest {
    double clearance = std::numeric_limits<double>::infinity();
    PartId a = -1, b = -1;
};

struct Frame {
    std::vector<Contact> contacts; // this frame's touching pairs of parts, each once
    // The nearest approach so far: only ever lowered, so a run keeps its smallest.
    std::vector<Closest> stations; // per station, of any robot's part
    std::vector<Closest> robots;   // per pair of robots, (0, 1), (0, 2) ... (1, 2) ...
    std::vector<Closest> arms;     // per robot, its arm 1 against its arm 2 (two-arm models)
};

class Checker {
  public:
    explicit Checker(const layout::Layout& layout);
    ~Checker();
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    // Checks the robots of one frame (the layout's, in its order, as the scene holds them).
    // Contacts are those below `threshold`; the closest entries only fall. Pairs that can
    // beat neither are not worked out exactly, so a long run costs little.
    void check(const std::vector<RobotRecord>& robots, double threshold, Frame& frame);

    // "TM hand 1", "PM2 housing".
    std::string name(PartId part) const;
    // The robot a part belongs to, or -1 for a station's.
    int robotOf(PartId part) const;
    // The arm a robot's part belongs to (0: the column or both arms).
    int armOf(PartId part) const;

    // Marks the parts that touch in `frame` on the scene's records (the scene the robots came
    // from), so the renderer draws them in kTouchingColor; clears the others.
    void mark(const Frame& frame, Scene& scene) const;
    // Checks the scene's robots with the default threshold and marks what touches on it: the
    // frame, as the window, the page and the tool draw it.
    Frame markScene(Scene& scene);
    // What the line under the view says: the deepest contact, "TM hand 1 — PM2 housing,
    // 3.20 s", and how many more; empty when nothing touches. Without a time (no script
    // plays) it only names the parts.
    std::string contactLine(const Frame& frame, std::optional<double> seconds) const;

    // The index of the pair of robots i < j in Frame::robots.
    int robotPair(int i, int j) const;
    int robotCount() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace kelvane::interference
