#include "render/Renderer.h"
#include "robots/Dimensions.h"

#include <algorithm>
#include <vector>

namespace kelvane {
namespace {

using robot_parts::kProngEdge;

struct Pt {
    float x, z;
};

// The fork seen from above, in its own frame: wrist at the origin, prongs toward +z.
struct HandOutline {
    int n;      // segments of a full circle
    int half;   // n div 2: segments of each half-circle
    float w2;   // half the full width
    float len;  // wrist to prong tips
    float r;    // radius of the rounded back and of the cut-out
    float base; // z of the cut-out's centre (the prongs' inner edges start there)

    // Fill arcs divide by n * 0.5, the frame's rounded back by the integer half, so for odd n
    // the filled back stops one half-segment short of -180 while its lines reach it.
    float fillOuterAngle(int i) const {
        return static_cast<float>(-static_cast<long double>(i) * 180.0L / (n * 0.5L));
    }
    float innerAngle(int i) const {
        return static_cast<float>(-180.0L + static_cast<long double>(i) * 180.0L / (n * 0.5L));
    }
    float frameOuterAngle(int i) const {
        if (half == 0) return 0.0f; // a single point: the back has no segment to divide
        return static_cast<float>(-static_cast<long double>(i) * 180.0L / half);
    }
    Pt outer(float angle, float radius) const {
        Pt p;
        PolarToXY(p.x, p.z, radius, angle);
        return p;
    }
    Pt inner(float angle) const {
        Pt p;
        PolarToXY(p.x, p.z, r, angle);
        p.z += base;
        return p;
    }

    // Corners of the outline: the left prong's outer edge (p1, p2) and tip (p3), its inner
    // edge down to the cut-out (p4); the right prong from its inner tip (p5) round to its
    // outer root (p7); and the start of the rounded back (p8).
    Pt p1() const { return {-w2, len - (kProngEdge + r)}; }
    Pt p2() const { return {-w2, len}; }
    Pt p3() const { return {-r, len}; }
    Pt p4() const { return {-r, base}; }
    Pt p5() const { return {r, len}; }
    Pt p6() const { return {w2, len}; }
    Pt p7() const { return {w2, len - (kProngEdge + r)}; }
    Pt p8() const { return {r, 0.0f}; }
};

} // namespace

void Renderer::DrawHand(DrawObj obj) {
    const int n = obj.Resolution;
    if (n <= 0) return;

    gl_.pushMatrix();
    gl_.translatef(obj.PosX, 0.0f, obj.PosZ);
    obj.PosX = 0.0f;
    obj.PosZ = 0.0f;
    gl_.rotatef(obj.RotY, 0.0f, 1.0f, 0.0f);

    const HandOutline h{n, n / 2, obj.SizeX * 0.5f, obj.SizeZ, obj.Radius, obj.SizeZ - kProngEdge};
    const float y = obj.PosY;
    const float t = obj.SizeY;
    const int k = h.half;

    const auto vertex = [&](Pt p, float height) { gl_.vertex3f(p.x, height, p.z); };
    const auto edge = [&](Pt p) { VertexPair(p.x, p.z, y, 0.0f, t); };

    if (obj.DrawFill) {
        SetDrawColor(false, obj);

        // Side walls: one strip of vertical edges once round the outline.
        gl_.begin(GL_QUAD_STRIP);
        for (int i = 0; i <= k; ++i) {
            float c, s;
            PolarToXY(c, s, 1.0f, h.fillOuterAngle(i));
            gl_.normal3f(c, 0.0f, s);
            edge(h.outer(h.fillOuterAngle(i), h.r));
        }
        edge(h.p1());
        gl_.normal3f(-1.0f, 0.0f, 0.0f);
        edge(h.p2());
        gl_.normal3f(0.0f, 0.0f, 1.0f);
        edge(h.p3());
        gl_.normal3f(1.0f, 0.0f, 0.0f);
        edge(h.p4());
        for (int i = 0; i <= k; ++i) {
            float c, s;
            PolarToXY(c, s, 1.0f, h.innerAngle(i));
            gl_.normal3f(-c, 0.0f, -s);
            edge(h.inner(h.innerAngle(i)));
        }
        gl_.normal3f(-1.0f, 0.0f, 0.0f);
        edge(h.p5());
        gl_.normal3f(0.0f, 0.0f, 1.0f);
        edge(h.p6());
        gl_.normal3f(1.0f, 0.0f, 0.0f);
        edge(h.p7());
        edge(h.p8());
        gl_.end();

        // Flat faces, underside then top: the prongs as two quads, then the palm below them.
        // The palm is not convex (the cut-out bites into it) and GL fills only convex
        // polygons reliably, so it goes out as three triangle fans whose triangles tile it
        // without overlap: the rounded back from its right end; the left side and the
        // cut-out's left half from the back's left end; the cut-out's right half and the
        // right side from the back's right end. Together they fill exactly the outline
        // back, p1, left prong root, cut-out, right prong root, p7, p8, and the cut-out
        // stays empty.
        std::vector<Pt> back, left, right;
        back.reserve(k + 1);
        for (int i = 0; i <= k; ++i)
            back.push_back(h.outer(h.fillOuterAngle(i), h.r));
        const Pt backLeft = back.back();
        const Pt backRight = back.front(); // = P8
        // The fans meet at the cut-out's lowest point.
        const int bottom = std::min(k, (n + 2) / 4);
        // (-r, base) is the cut-out's first point itself, so the fan goes straight to it.
        left = {backLeft, h.p1(), {-h.w2, h.base}};
        for (int i = 0; i <= bottom; ++i)
            left.push_back(h.inner(h.innerAngle(i)));
        left.push_back(backRight);
        right = {backRight};
        for (int i = bottom; i <= k; ++i)
            right.push_back(h.inner(h.innerAngle(i)));
        right.push_back({h.w2, h.base});
        right.push_back(h.p7());

        const struct { float height, ny; } faces[2] = {{y, -1.0f}, {y + t, 1.0f}};
        for (const auto& face : faces) {
            gl_.begin(GL_QUADS);
            gl_.normal3f(0.0f, face.ny, 0.0f);
            for (Pt p : {h.p2(), h.p3(), h.p4(), Pt{-h.w2, h.base}})
                vertex(p, face.height);
            for (Pt p : {h.p6(), h.p5(), Pt{h.r, h.base}, Pt{h.w2, h.base}})
                vertex(p, face.height);
            gl_.end();

            gl_.normal3f(0.0f, face.ny, 0.0f);
            for (const std::vector<Pt>* fan : {&back, &left, &right}) {
                if (fan->size() < 3) continue; // too few arc points for a piece of area
                gl_.begin(GL_TRIANGLE_FAN);
                for (Pt p : *fan)
                    vertex(p, face.height);
                gl_.end();
            }
        }
    }

    if (obj.DrawFrame) {
        SetDrawColor(true, obj);
        const float ro = h.r + kLineOffset;
        // The outline once round: back (frame angles, moved out), left prong, cut-out (on
        // the wall), right prong, ending at P8 just inside where it started.
        std::vector<Pt> outline;
        outline.reserve(2 * k + 10);
        for (int i = 0; i <= k; ++i)
            outline.push_back(h.outer(h.frameOuterAngle(i), ro));
        for (Pt p : {h.p1(), h.p2(), h.p3(), h.p4()})
            outline.push_back(p);
        for (int i = 0; i <= k; ++i)
            outline.push_back(h.inner(h.innerAngle(i)));
        for (Pt p : {h.p5(), h.p6(), h.p7(), h.p8()})
            outline.push_back(p);

        gl_.begin(GL_LINES);
        for (Pt p : outline)
            edge(p);
        gl_.end();
        for (const float height : {y, y + t}) {
            gl_.begin(GL_LINE_STRIP);
            for (Pt p : outline)
                vertex(p, height);
            gl_.end();
        }
    }

    gl_.popMatrix();
}

} // namespace kelvane
