/*
 * Gives each station kind its floor outline, tests whether two stations' outlines overlap, and
 * turns an offset into a layout heading. `direction` maps degrees to a unit vector with 0 along +y
 * and 90 along +x. `corners` uses it to set the footprint along and across a station's heading.
 * `overlaps` projects both sets of corners onto each rectangle's two side directions and stops at
 * the first axis that separates them.
 */
#include "layout/Layout.h"

#include <algorithm>
#include <cmath>

namespace kelvane::layout {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Dir {
    double x, y;
};

Dir direction(double degrees) {
    const double a = degrees * kPi / 180.0;
    return {std::sin(a), std::cos(a)};
}

struct Corners {
    Dir p[4];
};

Corners corners(const Station& s) {
    const Footprint f = footprint(s.kind);
    const Dir d = direction(s.heading);
    // A quarter turn clockwise from the heading: heading 0 gives side (1, 0).
    const Dir side = {d.y, -d.x};
    Corners c;
    int i = 0;
    // Corners come out front/+side, front/−side, back/+side, back/−side, not in outline order; the
    // projections need no order.
    for (const double along : {double(f.front), -double(f.back)})
        for (const double across : {double(f.half), -double(f.half)})
            c.p[i++] = {s.x + d.x * along + side.x * across, s.y + d.y * along + side.y * across};
    return c;
}

} // namespace

Footprint footprint(StationKind kind) {
    switch (kind) {
    case StationKind::Chamber: return {0.09f, 0.09f, 0.09f};
    case StationKind::LoadLock: return {0.08f, 0.08f, 0.08f};
    case StationKind::LoadPort: return {0.07f, 0.08f, 0.075f};
    case StationKind::Aligner: return {0.05f, 0.05f, 0.05f};
    case StationKind::Buffer: return {0.06f, 0.06f, 0.07f};
    }
    // Reached only by a value outside the enumerators.
    return {0.1f, 0.1f, 0.1f};
}

bool overlaps(const Station& a, const Station& b) {
    // Separating axes of two rectangles: the sides of each.
    const Corners ca = corners(a), cb = corners(b);
    const Dir axes[4] = {direction(a.heading), direction(a.heading + 90.0), direction(b.heading),
                         direction(b.heading + 90.0)};
    // Gaps under this tolerance count as touching, so stations sharing an edge do not overlap.
    constexpr double kTouch = 1e-6;
    for (const Dir& axis : axes) {
        double minA = 1e30, maxA = -1e30, minB = 1e30, maxB = -1e30;
        for (const Dir& p : ca.p) {
            const double v = p.x * axis.x + p.y * axis.y;
            minA = std::min(minA, v);
            maxA = std::max(maxA, v);
        }
        for (const Dir& p : cb.p) {
            const double v = p.x * axis.x + p.y * axis.y;
            minB = std::min(minB, v);
            maxB = std::max(maxB, v);
        }
        if (maxA <= minB + kTouch || maxB <= minA + kTouch) return false;
    }
    return true;
}

float directionTo(float x, float y, float tx, float ty) {
    const double dx = double(tx) - x, dy = double(ty) - y;
    if (dx == 0.0 && dy == 0.0) return 0.0f;
    // Arguments are (dx, dy), not (dy, dx), so +x gives 90 and −x gives −90, wrapped to 270.
    double deg = std::atan2(dx, dy) * 180.0 / kPi;
    if (deg < 0) deg += 360.0;
    return static_cast<float>(deg);
}

} // namespace kelvane::layout
