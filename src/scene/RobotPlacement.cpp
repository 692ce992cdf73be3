#include "render/Renderer.h"

namespace kelvane {

void Renderer::DrawRobots() {
    DrawObj& r = frame_;
    r.Resolution = s_.Resolution;
    r.Orientation = 0;
    r.PosY = 0.0f;
    r.SizeX = r.SizeZ = r.SizeY = 0.0f;
    r.Radius = 0.0f;
    r.RotY = 0.0f;
    r.R1Wafer = s_.R1Wafer ? 1 : 0;
    r.R2Wafer = s_.R2Wafer ? 1 : 0;
    r.DrawFill = s_.DrawFill;
    r.FillColor = s_.BodyColor;
    r.HandColor = s_.HandColor;
    r.WaferColor = s_.WaferColor;
    r.DrawFrame = s_.DrawFrame;
    r.FrameColor = s_.FrameColor;

    if (!s_.MultiDraw) {
        // The row: single-arm SCARA, dual-arm SCARA, frog-leg. The drawers add XAxis once
        // more when they place the robot, so the row travels twice as far as XAxis says.
        r.PosZ = 0.0f;
        r.PosX = s_.XAxis - 0.5f;
        r.DualArm = 0;
        DrawScaraRobot(r);
        r.PosX = s_.XAxis + 0.0f;
        r.DualArm = 1;
        DrawScaraRobot(r);
        r.PosX = s_.XAxis + 0.5f;
        DrawFrogLegRobot(r);
        return;
    }

    constexpr int n = 5; // the grid reaches one step further on the positive side
    r.DualArm = s_.DualArm ? 1 : 0;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            r.PosX = i * 0.5f + s_.XAxis - (n / 2) * 0.5f;
            r.PosZ = j * 0.5f + 0.0f - (n / 2) * 0.5f;
            DrawScaraRobot(r);
        }
    }
}

} // namespace kelvane
