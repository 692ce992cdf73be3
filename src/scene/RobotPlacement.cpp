/*
 * Draws the scene's robots one by one with the shared style, sending frog-leg robots to their own
 * drawer and both SCARA models to the SCARA drawer.
 */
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

// Only the style and colours are set here; position and size stay at DrawObj's defaults.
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
