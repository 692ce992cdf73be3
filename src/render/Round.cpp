#include "render/Renderer.h"

#include "render/Angles.h"

#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace kelvane {
namespace {

// Angle of outline point i of n around a full circle, in extended precision, kept as a float.
float segmentAngle(int i, int n) {
    return static_cast<float>(static_cast<long double>(i) * 360.0L / n);
}

// The cosine and sine of each outline point of n, as PolarToXY takes them: worked out once for
// each resolution, not at every point of every part in every frame.
using CosSin = std::array<double, 2>;
const std::vector<CosSin>& unitCircle(int n) {
    thread_local std::map<int, std::vector<CosSin>> circles;
    std::vector<CosSin>& circle = circles[n];
    if (circle.empty())
        for (int i = 0; i <= n; ++i) {
            const double a = radians(segmentAngle(i, n));
            circle.push_back({std::cos(a), std::sin(a)});
        }
    return circle;
}

// PolarToXY of an outline point.
void circlePoint(float& p, float& q, float radius, const CosSin& at) {
    p = static_cast<float>(radius * at[0]);
    q = static_cast<float>(radius * at[1]);
}

// Outline point of the oblong: the circle split at 90 and 270 degrees, its right half moved to
// +length/2 and its left half (both split points included) to -length/2.
void toOblong(float& p, float angle, float length) {
    if (angle < 90.0f || angle > 270.0f)
        p += length * 0.5f;
    else
        p -= length * 0.5f;
}

void oblongPoint(float& p, float& q, float radius, float angle, float length) {
    PolarToXY(p, q, radius, angle);
    toOblong(p, angle, length);
}

void oblongPoint(float& p, float& q, float radius, const std::vector<CosSin>& circle, int i,
                 float length) {
    circlePoint(p, q, radius, circle[std::size_t(i)]);
    toOblong(p, segmentAngle(i, int(circle.size()) - 1), length);
}

// Places outline point (p, q) at offset w across the thickness, for orientations 0 to 5.
struct OblongFrame {
    int orientation;
    float x, y, z; // centre

    void place(float p, float q, float w, float out[3]) const {
        switch (orientation) {
        case 0: out[0] = x + p, out[1] = y + w, out[2] = z + q; break;
        case 1: out[0] = x + q, out[1] = y + w, out[2] = z + p; break;
        case 2: out[0] = x + p, out[1] = y + q, out[2] = z + w; break;
        case 3: out[0] = x + q, out[1] = y + p, out[2] = z + w; break;
        case 4: out[0] = x + w, out[1] = y + q, out[2] = z + p; break;
        default: out[0] = x + w, out[1] = y + p, out[2] = z + q; break;
        }
    }
};

} // namespace

void Renderer::DrawCylinder(DrawObj obj) {
    const int n = obj.Resolution;
    if (n <= 0) return;
    const std::vector<CosSin>& circle = unitCircle(n);
    const float r = obj.Radius;
    const float h = obj.SizeY;
    const float x = obj.PosX;
    const float y = obj.PosY;
    const float z = obj.PosZ;

    if (obj.DrawFill) {
        SetDrawColor(false, obj);
        gl_.begin(GL_QUAD_STRIP);
        for (int i = 0; i <= n; ++i) {
            float c, s, p, q;
            circlePoint(c, s, 1.0f, circle[std::size_t(i)]);
            circlePoint(p, q, r, circle[std::size_t(i)]);
            gl_.normal3f(c, 0.5f, s);
            gl_.vertex3f(x + p, y, z + q);
            gl_.vertex3f(x + p, y + h, z + q);
        }
        gl_.end();

        // Caps, bottom then top, both running the same way round.
        const struct { float offset, ny; } caps[2] = {{0.0f, -1.0f}, {h, 1.0f}};
        for (const auto& cap : caps) {
            gl_.begin(GL_POLYGON);
            gl_.normal3f(0.5f, cap.ny, 0.5f);
            gl_.vertex3f(x, y + cap.offset, z);
            for (int i = 0; i <= n; ++i) {
                float p, q;
                circlePoint(p, q, r, circle[std::size_t(i)]);
                gl_.vertex3f(x + p, y + cap.offset, z + q);
            }
            gl_.end();
        }
    }

    if (obj.DrawFrame) {
        SetDrawColor(true, obj);
        const float rl = r + kLineOffset;
        gl_.begin(GL_LINES);
        for (int i = 0; i <= n; ++i) {
            float p, q;
            circlePoint(p, q, rl, circle[std::size_t(i)]);
            gl_.vertex3f(x + p, y + h, z + q);
            gl_.vertex3f(x + p, y, z + q);
        }
        gl_.end();
        for (const float offset : {0.0f, h}) {
            gl_.begin(GL_LINE_LOOP);
            for (int i = 0; i <= n; ++i) {
                float p, q;
                circlePoint(p, q, rl, circle[std::size_t(i)]);
                gl_.vertex3f(x + p, y + offset, z + q);
            }
            gl_.end();
        }
    }
}

void Renderer::DrawOblong(DrawObj obj) {
    const int n = obj.Resolution;
    const int m = obj.Orientation;
    // No caller passes another orientation; an unknown one draws nothing.
    if (n <= 0 || m < 0 || m > 5) return;
    const std::vector<CosSin>& circle = unitCircle(n);
    const float length = obj.SizeX;
    const float halfT = obj.SizeY * 0.5f;
    const float r = obj.Radius;
    const OblongFrame frame{m, obj.PosX, obj.PosY, obj.PosZ};

    if (obj.DrawFill) {
        SetDrawColor(false, obj);
        float v[3];
        gl_.begin(GL_QUAD_STRIP);
        for (int i = 0; i <= n; ++i) {
            float p, q, c, s;
            oblongPoint(p, q, r, circle, i, length);
            circlePoint(c, s, 1.0f, circle[std::size_t(i)]);
            gl_.normal3f(c, 0.5f, s); // the same vector in every orientation
            frame.place(p, q, -halfT, v);
            gl_.vertex3f(v[0], v[1], v[2]);
            frame.place(p, q, halfT, v);
            gl_.vertex3f(v[0], v[1], v[2]);
        }
        gl_.end();

        // Caps: the second one runs the outline the other way round.
        for (const float side : {-1.0f, 1.0f}) {
            const float w = side * halfT;
            gl_.begin(GL_POLYGON);
            switch (m / 2) {
            case 0: gl_.normal3f(0.5f, side, 0.5f); break;
            case 1: gl_.normal3f(0.5f, 0.5f, side); break;
            default: gl_.normal3f(side, 0.5f, 0.5f); break;
            }
            frame.place(0.0f, 0.0f, w, v);
            gl_.vertex3f(v[0], v[1], v[2]);
            for (int i = 0; i <= n; ++i) {
                const float a = side < 0.0f ? segmentAngle(i, n) : 360.0f - segmentAngle(i, n);
                float p, q;
                oblongPoint(p, q, r, a, length);
                frame.place(p, q, w, v);
                gl_.vertex3f(v[0], v[1], v[2]);
            }
            gl_.end();
        }
    }

    if (obj.DrawFrame) {
        SetDrawColor(true, obj);
        const float rl = r + kLineOffset;
        float v[3];
        gl_.begin(GL_LINES);
        for (int i = 0; i <= n; ++i) {
            float p, q;
            oblongPoint(p, q, rl, circle, i, length);
            frame.place(p, q, -halfT, v);
            gl_.vertex3f(v[0], v[1], v[2]);
            frame.place(p, q, halfT, v);
            gl_.vertex3f(v[0], v[1], v[2]);
        }
        gl_.end();
        for (const float w : {-halfT, halfT}) {
            gl_.begin(GL_LINE_LOOP);
            for (int i = 0; i <= n; ++i) {
                float p, q;
                oblongPoint(p, q, rl, circle, i, length);
                frame.place(p, q, w, v);
                gl_.vertex3f(v[0], v[1], v[2]);
            }
            gl_.end();
        }
    }
}

} // namespace kelvane
