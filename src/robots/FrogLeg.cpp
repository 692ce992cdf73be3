#include "robots/Parts.h"

#include <algorithm>

namespace kelvane {

using robot_parts::layerLift;
namespace {

constexpr float kArm = 0.2f;        // joint distance of upper arms and forearms
constexpr float kArmRadius = 0.01f; // end radius of every arm
constexpr float kArmThick = 0.008f; // thickness of every arm
constexpr float kShoulder = 0.01f;  // sideways offset of each shoulder from the turning axis
constexpr float kAcross = 0.01f;    // offset of the forearm joints across the upper arm
constexpr float kHubTop = 0.27f;    // column 0.26 plus the hub disc 0.01

struct Vec2 {
    float x, z;
};

Vec2 rotated(float angle, float p, float q) {
    Vec2 v;
    Rotate2D(v.x, v.z, angle, p, q);
    return v;
}

} // namespace

void Renderer::DrawFrogLegRobot(const RobotRecord& robot, const DrawStyle& style) {
    DrawObj obj = robotShape(robot, style);
    robot_parts::Parts part(*this, obj);
    part.touching(robot.Touching);
    BuildFrogLegRobot(robot, part);
}

void BuildFrogLegRobot(const RobotRecord& robot, PartSink& part) {
    const RobotAxes& axes = robot.Axes;
    const float r = std::clamp(axes.R1, -0.8f, 0.8f);
    const float th = 90.0f * r;
    const float lift = std::min(axes.Z, 0.01f);
    const bool frontOut = r >= 0.0f; // the front hand extends, the rear one creeps along

    // Mount points of the hands along z: the extending one from the arm geometry, the idle
    // one creeping 0.03 per unit of travel.
    const float reach = rotated(th, kArm + kArmRadius, 0.0f).z;
    const float front =
        frontOut ? reach - rotated(-th, kArm - kArmRadius, -kAcross).z : 0.01f + 0.03f * r;
    const float rear =
        frontOut ? -0.01f + 0.03f * r : reach - rotated(-th, kArm - kArmRadius, kAcross).z;

    const float armLayer = kHubTop + lift + kArmThick / 2 + layerLift(1);
    const float foreLayer = kHubTop + lift + kArmThick + kArmThick / 2 + layerLift(2);
    const float plateLayer = kHubTop + lift + kArmThick + 0.005f + layerLift(2);
    const float handBase = kHubTop + lift + kArmThick + layerLift(2);
    const float waferBase = kHubTop + lift + kArmThick + 0.005f + layerLift(3);

    const auto arm = [&](Vec2 centre, float turn, float layer) {
        part.link(centre.x, centre.z, turn, layer, kArm, kArmThick, kArmRadius);
    };
    const auto box = [&](Vec2 at, float centre, float sx, float sz, float sy, float turn) {
        part.box(at.x, at.z, centre, sx, sz, sy, turn);
    };
    using robot_parts::kWaferAhead;

    // A pair of forearms from the elbows (joints kAcross to one side of each upper arm) to a
    // hand. `side` is +1 for the front pair, -1 for the rear one; `out` whether that hand
    // is the extending one.
    const auto forearms = [&](float side, bool out) {
        const float c = side * kAcross;
        const float half = kArm / 2;
        const Vec2 jr = rotated(th, kArm, c);
        const Vec2 jl = rotated(180.0f - th, kArm, -c);
        Vec2 kr, kl;
        float turnR, turnL;
        if (out) {
            kr = rotated(-th, half, -c);
            kl = rotated(th, half, c);
            turnR = th + 5.0f * side;
            turnL = -th - 5.0f * side;
        } else {
            kr = rotated(85.0f * r, half, -c);
            kl = rotated(-85.0f * r, half, c);
            turnR = -80.0f * r + 5.0f * side;
            turnL = 80.0f * r - 5.0f * side;
        }
        arm({jr.x - kr.x + kShoulder, jr.z - kr.z}, turnR, foreLayer);
        arm({jl.x + kl.x - kShoulder, jl.z + kl.z}, turnL, foreLayer);
    };

    part.push();
    part.place(robot);

    part.as(0, PartKind::Column);
    part.cylinder(0.0f, 0.0f, 0.0f, 0.07f, 0.26f);  // base column
    part.cylinder(0.0f, 0.0f, 0.26f, 0.08f, 0.01f); // hub disc
    part.turn(axes.T);
    part.cylinder(0.0f, 0.0f, kHubTop + layerLift(1), 1.5f * kArmRadius,
                  kArmThick + lift + 0.0015f); // lift shaft

    // Upper arms, swung symmetrically by th from the two shoulders, each with its elbow block.
    const Vec2 rightMid = rotated(th, kArm / 2, 0.0f);
    const Vec2 rightElbow = rotated(th, kArm, 0.0f);
    const Vec2 leftMid = rotated(180.0f - th, kArm / 2, 0.0f);
    const Vec2 leftElbow = rotated(180.0f - th, kArm, 0.0f);
    part.as(0, PartKind::Link);
    arm({rightMid.x + kShoulder, rightMid.z}, -th, armLayer);
    box({rightElbow.x + kShoulder, rightElbow.z}, armLayer, 2 * kArmRadius, 4 * kArmRadius,
        kArmThick, -th);
    arm({leftMid.x - kShoulder, leftMid.z}, -(180.0f - th), armLayer);
    box({leftElbow.x - kShoulder, leftElbow.z}, armLayer, 2 * kArmRadius, 4 * kArmRadius, kArmThick,
        th);

    // Front: forearms, plate, hand and wafer.
    part.as(1, PartKind::Link);
    forearms(1.0f, frontOut);
    part.as(1, PartKind::Plate);
    box({0.0f, front + 0.02f}, plateLayer, 0.08f, 0.04f, 0.01f, 0.0f);
    part.as(1, PartKind::Hand);
    part.hand(front + 0.05f, handBase, 0.0f);
    part.as(1, PartKind::Wafer);
    if (robot.R1Wafer) part.wafer(front + 0.05f + kWaferAhead, waferBase);

    // Rear: the same, pointing the other way.
    part.bodyColour();
    part.as(2, PartKind::Link);
    forearms(-1.0f, !frontOut);
    part.as(2, PartKind::Plate);
    box({0.0f, rear - 0.02f}, plateLayer, 0.08f, 0.04f, 0.01f, 0.0f);
    part.as(2, PartKind::Hand);
    part.hand(rear - 0.05f, handBase, 180.0f);
    part.as(2, PartKind::Wafer);
    if (robot.R2Wafer) part.wafer(rear - 0.05f - kWaferAhead, waferBase);

    part.pop();
}

} // namespace kelvane
