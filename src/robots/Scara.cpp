#include "robots/Parts.h"

#include <algorithm>

namespace kelvane {

using robot_parts::layerLift;
namespace {

constexpr float kLink = 0.1f;        // joint distance of every link
constexpr float kLinkRadius = 0.03f; // end radius of every link
constexpr float kArm2Shoulder = -0.03f;

} // namespace

void Renderer::DrawScaraRobot(const RobotRecord& robot, const DrawStyle& style) {
    DrawObj obj = robotShape(robot, style);
    robot_parts::Parts part(*this, obj);
    part.touching(robot.Touching);
    BuildScaraRobot(robot, part);
}

void BuildScaraRobot(const RobotRecord& robot, PartSink& part) {
    const RobotAxes& axes = robot.Axes;
    const float r1 = std::max(axes.R1, -0.2f);
    const float r2 = std::max(axes.R2, -0.2f);
    const float th1 = 90.0f * r1;
    const float th2 = 90.0f * r2;
    const bool dual = robot.Model == RobotModel::DualArmScara;
    const float e = dual ? 0.03f : 0.0f; // arm 1 moves aside to make room for arm 2
    const float top = 0.26f + axes.Z;  // top of the lifting column

    // Wrist z as the sum of the two link reaches (0.13 and 0.07 from the joint axes).
    float p, qa, qb;
    Rotate2D(p, qa, th1, 0.13f, 0.0f);
    Rotate2D(p, qb, -th1, 0.07f, 0.0f);
    const float w1 = qa - qb;
    Rotate2D(p, qa, 180.0f - th2, 0.13f, 0.0f);
    Rotate2D(p, qb, th2, 0.07f, 0.0f);
    const float w2 = qa + qb;

    // A link leaving joint (jx, jz) at plane angle a, drawn turned about its own middle.
    const auto link = [&](float jx, float jz, float a, float turn, float centre, float thick) {
        float cx, cz;
        Rotate2D(cx, cz, a, kLink * 0.5f, 0.0f);
        part.link(jx + cx, jz + cz, turn, centre, kLink, thick, kLinkRadius);
    };
    const auto box = [&](float x, float z, float centre, float sx, float sz, float sy) {
        part.box(x, z, centre, sx, sz, sy, 0.0f);
    };
    using robot_parts::kWaferAhead;

    part.push();
    part.place(robot);

    part.as(0, PartKind::Column);
    part.cylinder(0.0f, 0.0f, 0.0f, 0.07f, 0.25f); // base column, does not turn
    part.turn(axes.T);
    part.cylinder(0.0f, 0.0f, 0.16f + axes.Z, 0.08f, 0.1f); // lifting column

    // Arm 1: link 1 leaves the shoulder at th1, link 2 folds back at 180 - th1, so the wrist
    // runs along z over the shoulder. Each further layer is lifted another 0.0001.
    float ex, ez;
    Rotate2D(ex, ez, th1, kLink, 0.0f);
    part.as(1, PartKind::Link);
    link(e, 0.0f, th1, -th1, top + 0.01f + layerLift(1), 0.02f);
    link(e + ex, ez, 180.0f - th1, th1, top + 0.02f + 0.005f + layerLift(2), 0.01f);
    part.as(1, PartKind::Plate);
    if (dual) box(0.01f, w1, top + 0.03f + 0.0025f + layerLift(3), 0.08f, 0.05f, 0.005f);
    part.as(1, PartKind::Hand);
    part.hand(w1, dual ? top + 0.035f + layerLift(4) : top + 0.03f + layerLift(3), 0.0f);
    part.as(1, PartKind::Wafer);
    if (robot.R1Wafer)
        part.wafer(w1 + kWaferAhead,
                   dual ? top + 0.04f + layerLift(5) : top + 0.035f + layerLift(5));

    if (dual) {
        // Arm 2 mirrors arm 1 on the other side, one layer lower; its hand is carried over
        // the centre line and above hand 1 by a riser between two plates.
        part.bodyColour();
        Rotate2D(ex, ez, 180.0f - th2, kLink, 0.0f);
        part.as(2, PartKind::Link);
        link(kArm2Shoulder, 0.0f, 180.0f - th2, -(180.0f - th2), top + 0.005f + layerLift(1),
             0.01f);
        link(kArm2Shoulder + ex, ez, th2, -th2, top + 0.01f + 0.0025f + layerLift(2), 0.005f);
        part.as(2, PartKind::Plate);
        part.cylinder(kArm2Shoulder, w2, top + 0.015f + layerLift(3), 0.03f, 0.005f); // wrist hub
        box(-0.035f, w2, top + 0.02f + 0.0025f + layerLift(4), 0.06f, 0.05f, 0.005f); // lower plate
        box(-0.06f, w2, top + 0.025f + 0.01f + layerLift(5), 0.01f, 0.05f, 0.02f);    // riser
        box(-0.02f, w2, top + 0.045f + 0.0025f + layerLift(6), 0.09f, 0.05f, 0.005f); // upper plate
        part.as(2, PartKind::Hand);
        part.hand(w2, top + 0.05f + layerLift(7), 0.0f);
        part.as(2, PartKind::Wafer);
        if (robot.R2Wafer) part.wafer(w2 + kWaferAhead, top + 0.055f + layerLift(8));
    }

    part.pop();
}

} // namespace kelvane
