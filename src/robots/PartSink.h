#pragma once
// A robot as its drawer builds it, part by part, in the drawer's own numbers. The renderer
// draws the parts (robot_parts::Parts); the interference check collects them as solids, so
// what is checked is exactly what is drawn.
#include "scene/Scene.h"

namespace kelvane {

// What a part is, for the checks that read it.
enum class PartKind { Column, Link, Plate, Hand, Wafer };

// A robot's parts by name: 0 its column, 1 the links both arms share, 2 and 3 the links and
// plates of arm 1 and 2, 4 and 5 its hands, 6 and 7 the wafers on them.
inline constexpr int kPartGroups = 8;
inline int partGroup(int arm, PartKind kind) {
    const int a = arm < 1 ? 0 : arm > 2 ? 2 : arm;
    switch (kind) {
    case PartKind::Column: return 0;
    case PartKind::Link:
    case PartKind::Plate: return 1 + a;
    case PartKind::Hand: return 3 + (a ? a : 1);
    case PartKind::Wafer: return 5 + (a ? a : 1);
    }
    return 0;
}

class PartSink {
  public:
    virtual ~PartSink() = default;

    // Transforms in the floor plane, as the drawer's matrix stack holds them.
    virtual void push() = 0;
    virtual void pop() = 0;
    virtual void place(const RobotRecord& robot) = 0; // place, heading and travel
    virtual void turn(float degrees) = 0;             // about the vertical, GL sense

    // The parts that follow belong to `arm` (0: both arms, or the body) and are of `kind`.
    virtual void as(int arm, PartKind kind) = 0;

    // An upright cylinder in the body's colour standing on `base` at (x, z).
    virtual void cylinder(float x, float z, float base, float radius, float height) = 0;
    // A box centred at height `centre` over (x, z), turned about the vertical by `turn`.
    virtual void box(float x, float z, float centre, float sx, float sz, float sy, float turn) = 0;
    // An oblong link centred over (x, z), turned about its middle by `turn`.
    virtual void link(float x, float z, float turn, float centre, float length, float thickness,
                      float radius) = 0;
    // The fork hand with its wrist on the centre line at z, underside at `base`.
    virtual void hand(float z, float base, float turn) = 0;
    // A wafer centred on the centre line at z, lying on `base`.
    virtual void wafer(float z, float base) = 0;
    // Boxes after this take the body's colour again.
    virtual void bodyColour() = 0;
};

// The robots' builders: the drawers' geometry, into any sink.
void BuildScaraRobot(const RobotRecord& robot, PartSink& sink);
void BuildFrogLegRobot(const RobotRecord& robot, PartSink& sink);
inline void BuildRobot(const RobotRecord& robot, PartSink& sink) {
    if (robot.Model == RobotModel::FrogLeg)
        BuildFrogLegRobot(robot, sink);
    else
        BuildScaraRobot(robot, sink);
}

} // namespace kelvane
