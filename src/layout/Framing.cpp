#include "layout/Framing.h"

#include "layout/Equipment.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvane::layout {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfFov = 7.5 * kPi / 180; // half the vertical field of view
constexpr double kEye = 3.0;                 // the eye's distance from the turning centre
constexpr double kMargin = 1.08;             // room around the outermost point

struct Point {
    double x, y, z; // GL: y is the height, z the floor's y
};

// The corners of everything the layout puts on the floor.
std::vector<Point> outline(const Layout& layout) {
    std::vector<Point> out;
    const auto box = [&](double x, double z, double half, double top) {
        for (const double dx : {-half, half})
            for (const double dz : {-half, half})
                for (const double y : {0.0, top})
                    out.push_back({x + dx, y, z + dz});
    };
    for (const Robot& r : layout.robots) {
        const double a = r.heading * kPi / 180;
        const double travel = r.axes.X * 0.001; // along the robot's own x
        box(r.x + std::cos(a) * travel, r.y - std::sin(a) * travel, kRobotReach, kRobotTop);
    }
    for (const Station& s : layout.stations) {
        const Footprint f = footprint(s.kind);
        const double reach = std::max({f.front, f.back, f.half});
        box(s.x, s.y, reach, s.height + (s.slotCount - 1) * s.pitch + 0.1);
    }
    return out;
}

} // namespace

void frameLayout(const Layout& layout, ControlValues& controls, int width, int height) {
    const std::vector<Point> points = outline(layout);
    if (points.empty()) return;
    Point lo = points.front(), hi = points.front();
    for (const Point& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const Point centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};

    // Turned as the frame turns the scene: about the vertical by Z-Ang, then tilted by X-Ang.
    const double za = controls[TrackBar::Z_Angle] * 0.1 * kPi / 180;
    const double xa = controls[TrackBar::X_Angle] * 0.1 * kPi / 180;
    const double ty = std::tan(kHalfFov);
    const double tx = ty * std::max(width, 1) / std::max(height, 1);
    double distance = 0.0; // the least distance from the eye that shows every point
    for (const Point& p : points) {
        const double x = p.x - centre.x, y = p.y - centre.y, z = p.z - centre.z;
        const double x1 = x * std::cos(za) + z * std::sin(za);
        const double z1 = -x * std::sin(za) + z * std::cos(za);
        const double y2 = y * std::cos(xa) - z1 * std::sin(xa);
        const double z2 = y * std::sin(xa) + z1 * std::cos(xa);
        distance =
            std::max(distance, z2 + kMargin * std::max(std::fabs(x1) / tx, std::fabs(y2) / ty));
    }
    const auto set = [&](TrackBar t, double value, double scale) {
        const TrackBarInfo& info = controlInfo(t);
        controls[t] =
            std::clamp(static_cast<int>(std::lround(value / scale)), info.minimum, info.maximum);
    };
    set(TrackBar::Zoom, kEye - distance, 0.01);
    set(TrackBar::X_Shift, -centre.x, 0.01);
    set(TrackBar::Y_Shift, -centre.z, 0.01);
    set(TrackBar::Z_Shift, -centre.y, 0.01);
}

void startLayout(Equipment& equipment, PanelControls& panel, int width, int height) {
    panel.setChecked(CheckBox::DrawFloor, equipment.layout().floor);
    // The label names the built-in row's demonstration and would stand over the user's
    // equipment; it starts hidden (the box turns it on again), the title names the layout.
    panel.setChecked(CheckBox::DrawText, false);
    equipment.select(0, panel);
    ControlValues view;
    view[TrackBar::X_Angle] = panel.position(TrackBar::X_Angle);
    view[TrackBar::Z_Angle] = panel.position(TrackBar::Z_Angle);
    frameLayout(equipment.layout(), view, width, height);
    for (const TrackBar t :
         {TrackBar::Zoom, TrackBar::X_Shift, TrackBar::Y_Shift, TrackBar::Z_Shift})
        panel.setPosition(t, view[t]);
}

} // namespace kelvane::layout
