#include "render/Renderer.h"

namespace kelvane {

void Renderer::DrawRobots(const Scene& scene) {
    for (const RobotRecord& robot : scene.Robots)
        DrawRobot(robot, scene.Style);
}

void Renderer::DrawRobot(const RobotRecord& robot, const DrawStyle& style) {
    if (robot.Model == RobotModel::FrogLeg)
        DrawFrogLegRobot(robot, style);
    else
        DrawScaraRobot(robot, style);
}

void Renderer::PlaceRobot(const RobotRecord& robot) {
    if (robot.Heading == 0.0f) {
        // The track runs along x: one step, the same sum the row has always been drawn with.
        gl_.translatef(robot.X + robot.Axes.X, 0.0f, robot.Y);
        return;
    }
    gl_.translatef(robot.X, 0.0f, robot.Y);
    gl_.rotatef(robot.Heading, 0.0f, 1.0f, 0.0f);
    gl_.translatef(robot.Axes.X, 0.0f, 0.0f);
}

DrawObj Renderer::robotShape(const RobotRecord& robot, const DrawStyle& style) {
    DrawObj o;
    o.Resolution = style.Resolution;
    o.DrawFill = style.Fill;
    o.FillColor = robot.BodyColor;
    o.HandColor = robot.HandColor;
    o.WaferColor = robot.WaferColor;
    o.DrawFrame = style.Frame;
    o.FrameColor = style.FrameColor;
    o.Alpha = style.Alpha;
    return o;
}

} // namespace kelvane
