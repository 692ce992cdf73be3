/*
 * Holds plane trigonometry in degrees through radians(), and the flat-faced shapes. DrawPlane and
 * DrawLiftedBox each push the model-view and place the shape at (PosX, PosZ), turned by RotY about
 * the vertical. Each then emits fill quads before frame loops, with SetDrawColor choosing the
 * colour before each pass. Each pops the matrix at the end, so the caller's transform is left as
 * it was. PosY enters through the vertices, not the translation.
 */
#include "render/Renderer.h"

#include "render/Angles.h"

#include <cmath>

namespace kelvane {

void PolarToXY(float& p, float& q, float radius, float angle) {
    const double a = radians(angle);
    p = static_cast<float>(radius * std::cos(a));
    q = static_cast<float>(radius * std::sin(a));
}

// Turns (p, q) counter-clockwise. Example: angle 90 with (1, 0) gives about (0, 1).
void Rotate2D(float& pOut, float& qOut, float angle, float p, float q) {
    const double a = radians(angle);
    const double c = std::cos(a);
    const double s = std::sin(a);
    pOut = static_cast<float>(p * c - q * s);
    qOut = static_cast<float>(q * c + p * s);
}

// Arguments come in x, z, y order and are emitted as GL (x, y, z). The vertex at height y + d2
// goes out before the one at y + d1.
void Renderer::VertexPair(float x, float z, float y, float d1, float d2) {
    gl_.vertex3f(x, y + d2, z);
    gl_.vertex3f(x, y + d1, z);
}

void Renderer::DrawPlane(DrawObj obj) {
    gl_.pushMatrix();
    gl_.translatef(obj.PosX, 0.0f, obj.PosZ);
    gl_.rotatef(obj.RotY, 0.0f, 1.0f, 0.0f);

    const float hx = obj.SizeX * 0.5f;
    const float hz = obj.SizeZ * 0.5f;
    const float y = obj.PosY;
    const float corners[4][3] = {{-hx, y, -hz}, {hx, y, -hz}, {hx, y, hz}, {-hx, y, hz}};

    // One upward normal serves both the fill and the frame, since the square is flat.
    gl_.normal3f(0.0f, 1.0f, 0.0f);
    if (obj.DrawFill) {
        SetDrawColor(false, obj);
        gl_.begin(GL_QUADS);
        for (const auto& c : corners)
            gl_.vertex3f(c[0], c[1], c[2]);
        gl_.end();
    }
    if (obj.DrawFrame) {
        SetDrawColor(true, obj);
        gl_.begin(GL_LINE_LOOP);
        for (const auto& c : corners)
            gl_.vertex3f(c[0], c[1], c[2]);
        gl_.end();
    }
    gl_.popMatrix();
}

void Renderer::DrawLiftedBox(DrawObj obj, float sideLift) {
    gl_.pushMatrix();
    gl_.translatef(obj.PosX, 0.0f, obj.PosZ);
    gl_.rotatef(obj.RotY, 0.0f, 1.0f, 0.0f);

    const float hx = obj.SizeX * 0.5f;
    const float hy = obj.SizeY * 0.5f;
    const float hz = obj.SizeZ * 0.5f;
    // Example: PosY 1 and SizeY 2 give t = 2 and b = 0, so PosY is the height of the box's centre.
    const float t = obj.PosY + hy;
    const float b = obj.PosY - hy;

    struct Face {
        float n[3];
        float v[4][3];
    };
    // Each side normal carries sideLift as its y part. DrawBox passes 0, which gives plain axis
    // normals.
    const Face faces[6] = {
        {{0, 1, 0}, {{-hx, t, hz}, {-hx, t, -hz}, {hx, t, -hz}, {hx, t, hz}}},           // top
        {{0, -1, 0}, {{-hx, b, -hz}, {-hx, b, hz}, {hx, b, hz}, {hx, b, -hz}}},          // bottom
        {{0, sideLift, -1}, {{-hx, t, -hz}, {-hx, b, -hz}, {hx, b, -hz}, {hx, t, -hz}}}, // back
        {{0, sideLift, 1}, {{hx, t, hz}, {hx, b, hz}, {-hx, b, hz}, {-hx, t, hz}}},      // front
        {{-1, sideLift, 0}, {{-hx, t, hz}, {-hx, b, hz}, {-hx, b, -hz}, {-hx, t, -hz}}}, // left
        {{1, sideLift, 0}, {{hx, t, -hz}, {hx, b, -hz}, {hx, b, hz}, {hx, t, hz}}},      // right
    };

    if (obj.DrawFill) {
        SetDrawColor(false, obj);
        for (const Face& f : faces) {
            gl_.begin(GL_QUADS);
            gl_.normal3f(f.n[0], f.n[1], f.n[2]);
            for (const auto& v : f.v)
                gl_.vertex3f(v[0], v[1], v[2]);
            gl_.end();
        }
    }
    if (obj.DrawFrame) {
        SetDrawColor(true, obj);
        // Four loops cover all twelve edges: top and bottom moved up and down, left and
        // right moved outward, each by the line offset.
        const struct {
            int face;
            int axis;
            float value;
        } loops[4] = {{0, 1, t + kLineOffset},
                      {1, 1, b - kLineOffset},
                      {4, 0, -hx - kLineOffset},
                      {5, 0, hx + kLineOffset}};
        for (const auto& loop : loops) {
            gl_.begin(GL_LINE_LOOP);
            for (const auto& v : faces[loop.face].v) {
                // Copies the face's corner and moves only the chosen coordinate out. The top and
                // bottom loops thus sit just beyond their faces, and the left and right loops just
                // beside theirs.
                float p[3] = {v[0], v[1], v[2]};
                p[loop.axis] = loop.value;
                gl_.vertex3f(p[0], p[1], p[2]);
            }
            gl_.end();
        }
    }
    gl_.popMatrix();
}

} // namespace kelvane
