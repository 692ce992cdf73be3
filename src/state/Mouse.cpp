/*
 * Turns mouse events into track-bar moves. Down picks one drag mode from the button and Shift and
 * records the press point. Move turns the travel since the last point into bar steps for that
 * mode, and Up clears the modes and the point. Wheel uses only WheelRest, its leftover turn.
 */
#include "state/Mouse.h"

#include <algorithm>

namespace kelvane::mouse {

void Down(DragState& s, Button button, bool shift, int x, int y) {
    const int m = shift ? 1 : 0;
    int flag = -1;
    // Left gives mode 0, or 2 with Shift; Right gives 1, or 3 with Shift. Any other button leaves
    // the modes as they were but still records the point.
    if (button == Button::Left) flag = 2 * m;
    if (button == Button::Right) flag = 1 + 2 * m;
    if (flag >= 0)
        for (int i = 0; i < 4; ++i)
            s.Drag[i] = i == flag;
    s.LastX = x;
    s.LastY = y;
}

void Move(DragState& s, PanelControls& controls, int x, int y) {
    const int dx = s.LastX - x;
    const int dy = s.LastY - y;
    auto step = [&](TrackBar t, int delta) {
        controls.setPosition(t, controls.position(t) + delta);
    };
    if (s.Drag[0]) {
        step(TrackBar::X_Angle, -3 * dy);
        step(TrackBar::Z_Angle, -3 * dx);
    } else if (s.Drag[1]) {
        // A drag from x 100 to x 103 gives dx -3 and so 30 zoom steps up.
        step(TrackBar::Zoom, -kZoomStepsPerPixel * dx);
    } else if (s.Drag[2]) {
        step(TrackBar::X_Shift, -3 * dx);
        step(TrackBar::Z_Shift, 3 * dy);
    } else if (s.Drag[3]) {
        step(TrackBar::Y_Shift, 3 * dy);
    }
    s.LastX = x;
    s.LastY = y;
}

void Up(DragState& s) {
    for (bool& f : s.Drag)
        f = false;
    s.LastX = 0;
    s.LastY = 0;
}

void Wheel(DragState& s, PanelControls& controls, int angleDelta) {
    constexpr int perPixel = kWheelNotch / kWheelNotchPixels;
    static_assert(kWheelNotch % kWheelNotchPixels == 0);
    // Kept within one pixel's worth, so a turn back undoes exactly what a turn did.
    const long long total = static_cast<long long>(s.WheelRest) + angleDelta;
    // With 24 eighths per pixel, a 10-eighth turn keeps 10 as rest and moves nothing. A reverse
    // turn of -10 brings the rest back to 0, since the division and the remainder both keep the
    // sign of the total.
    const long long pixels = total / perPixel;
    s.WheelRest = static_cast<std::int32_t>(total % perPixel);
    if (pixels == 0) return;
    const long long target =
        static_cast<long long>(controls.position(TrackBar::Zoom)) + pixels * kZoomStepsPerPixel;
    // Through the bar, which clamps into its range; beyond it there is nothing to gain.
    const long long bounded = std::clamp<long long>(target, controls.minimum(TrackBar::Zoom),
                                                    controls.maximum(TrackBar::Zoom));
    controls.setPosition(TrackBar::Zoom, static_cast<int>(bounded));
}

} // namespace kelvane::mouse
