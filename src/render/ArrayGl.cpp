#include "render/ArrayGl.h"

#include <algorithm>
#include <cmath>

namespace kelvane {
namespace {

constexpr Mat4f kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr double kPi = 3.14159265358979323846;

Mat4f product(const Mat4f& a, const Mat4f& b) {
    Mat4f r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    return r;
}

void transform(const Mat4f& m, const float* v, float* out) { // v and out: x, y, z, w
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
}

Mat4f fromDouble(const double (&m)[16]) {
    Mat4f r{};
    for (int i = 0; i < 16; ++i)
        r[i] = static_cast<float>(m[i]);
    return r;
}

Vec4f vec4(const float* p) { return {p[0], p[1], p[2], p[3]}; }

} // namespace

ArrayGl::ArrayGl() {
    // GL's start values: light 0 is white, the others dark.
    state_.lights[0].diffuse = {1, 1, 1, 1};
    state_.lights[0].specular = {1, 1, 1, 1};
}

// ---------------------------------------------------------------------------------------
// Matrices

Mat4f& ArrayGl::current() {
    return matrixMode_ == GL_PROJECTION ? projection_.back() : modelView_.back();
}

void ArrayGl::multiply(const Mat4f& m) {
    current() = product(current(), m);
    if (matrixMode_ == GL_PROJECTION)
        state_.projection = projection_.back();
    else
        normalMatrixValid_ = false;
}

void ArrayGl::matrixMode(GLenum mode) {
    if (mode == GL_MODELVIEW || mode == GL_PROJECTION) matrixMode_ = mode;
}

void ArrayGl::loadIdentity() {
    current() = kIdentity;
    multiply(kIdentity);
}

void ArrayGl::pushMatrix() {
    auto& stack = matrixMode_ == GL_PROJECTION ? projection_ : modelView_;
    stack.push_back(stack.back());
}

void ArrayGl::popMatrix() {
    auto& stack = matrixMode_ == GL_PROJECTION ? projection_ : modelView_;
    if (stack.size() > 1) stack.pop_back(); // GL refuses to pop the last matrix
    multiply(kIdentity);
}

void ArrayGl::translatef(float x, float y, float z) {
    Mat4f m = kIdentity;
    m[12] = x, m[13] = y, m[14] = z;
    multiply(m);
}

void ArrayGl::rotatef(float angle, float x, float y, float z) { rotated(angle, x, y, z); }

void ArrayGl::rotated(double angle, double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0) return; // no axis, no turn
    x /= len, y /= len, z /= len;
    const double a = static_cast<float>(angle) * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    // clang-format off
    const double m[16] = {x * x * t + c,     y * x * t + z * s, x * z * t - y * s, 0,
                          x * y * t - z * s, y * y * t + c,     y * z * t + x * s, 0,
                          x * z * t + y * s, y * z * t - x * s, z * z * t + c,     0,
                          0,                 0,                 0,                 1};
    // clang-format on
    multiply(fromDouble(m));
}

void ArrayGl::scalef(float x, float y, float z) {
    Mat4f m = kIdentity;
    m[0] = x, m[5] = y, m[10] = z;
    multiply(m);
}

void ArrayGl::ortho(double l, double r, double b, double t, double n, double f) {
    if (l == r || b == t || n == f) return; // GL rejects a flat volume
    // clang-format off
    const double m[16] = {2 / (r - l),        0,                  0,                  0,
                          0,                  2 / (t - b),        0,                  0,
                          0,                  0,                  -2 / (f - n),       0,
                          -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1};
    // clang-format on
    multiply(fromDouble(m));
}

void ArrayGl::perspective(double fovy, double aspect, double zNear, double zFar) {
    // As GLU builds it: a degenerate request leaves the matrix alone.
    const double half = fovy / 2 * kPi / 180;
    const double depth = zFar - zNear;
    const double sine = std::sin(half);
    if (depth == 0 || sine == 0 || aspect == 0) return;
    const double cot = std::cos(half) / sine;
    // clang-format off
    const double m[16] = {cot / aspect, 0,   0,                           0,
                          0,            cot, 0,                           0,
                          0,            0,   -(zFar + zNear) / depth,     -1,
                          0,            0,   -2 * zNear * zFar / depth,   0};
    // clang-format on
    multiply(fromDouble(m));
}

void ArrayGl::lookAt(double ex, double ey, double ez, double cx, double cy, double cz, double ux,
                     double uy, double uz) {
    auto normalise = [](double* v) {
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (len != 0)
            for (int i = 0; i < 3; ++i)
                v[i] /= len;
    };
    auto cross = [](const double* a, const double* b, double* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    double f[3] = {cx - ex, cy - ey, cz - ez};
    const double up[3] = {ux, uy, uz};
    normalise(f);
    double s[3], u[3];
    cross(f, up, s);
    normalise(s);
    cross(s, f, u);
    // clang-format off
    const double m[16] = {s[0], u[0], -f[0], 0,
                          s[1], u[1], -f[1], 0,
                          s[2], u[2], -f[2], 0,
                          0,    0,    0,     1};
    // clang-format on
    multiply(fromDouble(m));
    translatef(static_cast<float>(-ex), static_cast<float>(-ey), static_cast<float>(-ez));
}

// The inverse transpose of the model-view's upper 3 x 3, row-major; GL takes normals through
// it as they are, without making them unit length.
const float* ArrayGl::normalMatrix() {
    if (normalMatrixValid_) return normalMatrix_;
    const Mat4f& m = modelView_.back();
    const double a00 = m[0], a01 = m[4], a02 = m[8];
    const double a10 = m[1], a11 = m[5], a12 = m[9];
    const double a20 = m[2], a21 = m[6], a22 = m[10];
    const double cof[9] = {a11 * a22 - a12 * a21, a12 * a20 - a10 * a22, a10 * a21 - a11 * a20,
                           a02 * a21 - a01 * a22, a00 * a22 - a02 * a20, a01 * a20 - a00 * a21,
                           a01 * a12 - a02 * a11, a02 * a10 - a00 * a12, a00 * a11 - a01 * a10};
    const double det = a00 * cof[0] + a01 * cof[1] + a02 * cof[2];
    for (int i = 0; i < 9; ++i) // a singular matrix leaves normals as they are, as Mesa does
        normalMatrix_[i] = det != 0 ? static_cast<float>(cof[i] / det) : (i % 4 == 0 ? 1 : 0);
    normalMatrixValid_ = true;
    return normalMatrix_;
}

// ---------------------------------------------------------------------------------------
// State

void ArrayGl::color3f(float r, float g, float b) { color_ = {r, g, b, 1.0f}; }

void ArrayGl::normal3f(float x, float y, float z) {
    normal_[0] = x, normal_[1] = y, normal_[2] = z;
}

void ArrayGl::materialfv(GLenum face, GLenum pname, const float* p) {
    if (face != GL_FRONT && face != GL_FRONT_AND_BACK) return; // back faces light as front ones
    switch (pname) {
    case GL_AMBIENT: state_.materialAmbient = vec4(p); break;
    case GL_DIFFUSE: materialDiffuse_ = vec4(p); break;
    case GL_AMBIENT_AND_DIFFUSE: state_.materialAmbient = materialDiffuse_ = vec4(p); break;
    case GL_SPECULAR: state_.materialSpecular = vec4(p); break;
    case GL_EMISSION: state_.materialEmission = vec4(p); break;
    case GL_SHININESS: state_.shininess = std::clamp(p[0], 0.0f, 128.0f); break;
    default: break;
    }
}

void ArrayGl::lightfv(GLenum light, GLenum pname, const float* p) {
    if (light < GL_LIGHT0 || light > GL_LIGHT1) return;
    ArrayLight& l = state_.lights[light - GL_LIGHT0];
    switch (pname) {
    case GL_AMBIENT: l.ambient = vec4(p); break;
    case GL_DIFFUSE: l.diffuse = vec4(p); break;
    case GL_SPECULAR: l.specular = vec4(p); break;
    case GL_POSITION: transform(modelView_.back(), p, l.position.data()); break;
    default: break;
    }
}

void ArrayGl::enable(GLenum cap) {
    switch (cap) {
    case GL_LIGHTING: state_.lighting = 1; break;
    case GL_LIGHT0: state_.lights[0].enabled = 1; break;
    case GL_LIGHT1: state_.lights[1].enabled = 1; break;
    case GL_DEPTH_TEST: state_.depthTest = 1; break;
    case GL_BLEND: state_.blend = 1; break;
    case GL_LINE_SMOOTH: state_.lineSmooth = 1; break;
    default: break;
    }
}

void ArrayGl::disable(GLenum cap) {
    switch (cap) {
    case GL_LIGHTING: state_.lighting = 0; break;
    case GL_LIGHT0: state_.lights[0].enabled = 0; break;
    case GL_LIGHT1: state_.lights[1].enabled = 0; break;
    case GL_DEPTH_TEST: state_.depthTest = 0; break;
    case GL_BLEND: state_.blend = 0; break;
    case GL_LINE_SMOOTH: state_.lineSmooth = 0; break;
    default: break;
    }
}

void ArrayGl::clearColor(float r, float g, float b, float a) {
    clearColor_ = {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f),
                   std::clamp(a, 0.0f, 1.0f)};
}
void ArrayGl::clearDepth(double depth) {
    clearDepth_ = static_cast<float>(std::clamp(depth, 0.0, 1.0));
}
void ArrayGl::depthFunc(GLenum func) { state_.depthFunc = func; }
void ArrayGl::blendFunc(GLenum s, GLenum d) { state_.blendSrc = s, state_.blendDst = d; }
void ArrayGl::lineWidth(float width) {
    if (width > 0.0f) lineWidth_ = width; // GL ignores a width that is not positive
}
void ArrayGl::viewport(int x, int y, int width, int height) {
    state_.viewport = {x, y, std::max(width, 0), std::max(height, 0)};
}

void ArrayGl::clear(GLbitfield mask) {
    ArrayCommand c;
    c.kind = ArrayCommand::Kind::Clear;
    c.mask = mask;
    c.clearColor = clearColor_;
    c.clearDepth = clearDepth_;
    frame_.commands.push_back(c);
}

void ArrayGl::flush() {
    submit(frame_);
    frame_.vertices.clear();
    frame_.states.clear();
    frame_.commands.clear();
}

// ---------------------------------------------------------------------------------------
// Primitives

void ArrayGl::begin(GLenum mode) {
    mode_ = mode;
    inside_ = true;
    corners_.clear();
}

void ArrayGl::vertex3f(float x, float y, float z) {
    if (!inside_) return;
    Corner c;
    const float v[4] = {x, y, z, 1.0f};
    transform(modelView_.back(), v, c.eye);
    const float* n = normalMatrix();
    for (int r = 0; r < 3; ++r)
        c.normal[r] = n[r * 3] * normal_[0] + n[r * 3 + 1] * normal_[1] + n[r * 3 + 2] * normal_[2];
    const Vec4f& color = state_.lighting ? materialDiffuse_ : color_;
    std::copy(color.begin(), color.end(), c.color);
    corners_.push_back(c);
}

std::size_t ArrayGl::drawState(std::uint32_t primitive) {
    state_.primitive = primitive;
    if (frame_.commands.empty() || frame_.commands.back().kind != ArrayCommand::Kind::Draw ||
        !(frame_.states[frame_.commands.back().state] == state_)) {
        if (frame_.states.empty() || !(frame_.states.back() == state_))
            frame_.states.push_back(state_);
        ArrayCommand c;
        c.state = frame_.states.size() - 1;
        c.first = frame_.vertices.size();
        frame_.commands.push_back(c);
    }
    return frame_.commands.size() - 1;
}

void ArrayGl::emit(const Corner& c, float ox, float oy, const float* line) {
    ArrayVertex v;
    for (int i = 0; i < 3; ++i)
        v.eye[i] = c.eye[i] / c.eye[3];
    std::copy(c.normal, c.normal + 3, v.normal);
    std::copy(c.color, c.color + 4, v.color);
    v.offset[0] = ox, v.offset[1] = oy;
    for (int i = 0; i < 4; ++i)
        v.line[i] = line ? line[i] : 0.0f;
    frame_.vertices.push_back(v);
    ++frame_.commands.back().count;
}

void ArrayGl::emitTriangle(int a, int b, int c) {
    emit(corners_[a]);
    emit(corners_[b]);
    emit(corners_[c]);
}

bool ArrayGl::toWindow(const float* eye, float* win) const {
    float clip[4];
    transform(state_.projection, eye, clip);
    if (!(clip[3] > 0.0f)) return false;
    const auto& vp = state_.viewport;
    win[0] = vp[0] + (clip[0] / clip[3] + 1.0f) * 0.5f * vp[2];
    win[1] = vp[1] + (clip[1] / clip[3] + 1.0f) * 0.5f * vp[3];
    return true;
}

// A line as a screen-space quad around its axis, as GL rasterises wide and smooth lines: the
// rectangle of the line's width, widened by half a pixel on every side for the soft edge.
void ArrayGl::emitLine(int ia, int ib) {
    Corner a = corners_[ia], b = corners_[ib];
    // Cut the part in front of the near plane, so both ends have a place on the screen.
    float ca[4], cb[4];
    transform(state_.projection, a.eye, ca);
    transform(state_.projection, b.eye, cb);
    const float da = ca[2] + ca[3], db = cb[2] + cb[3];
    if (da < 0 && db < 0) return;
    if (da < 0 || db < 0) {
        const float t = da / (da - db);
        Corner& in = da < 0 ? a : b; // the end that moves onto the plane
        auto lerp = [t](const float* p, const float* q, float* out, int n) {
            for (int i = 0; i < n; ++i)
                out[i] = p[i] + (q[i] - p[i]) * t;
        };
        const Corner from = corners_[ia], to = corners_[ib];
        lerp(from.eye, to.eye, in.eye, 4);
        lerp(from.normal, to.normal, in.normal, 3);
        lerp(from.color, to.color, in.color, 4);
    }

    const float width = std::max(lineWidth_, 1.0f);
    if (!state_.lineSmooth && width <= 1.0f) { // a thin hard line is what WebGL draws itself
        drawState(GL_LINES);
        emit(a);
        emit(b);
        return;
    }
    float pa[2], pb[2];
    if (!toWindow(a.eye, pa) || !toWindow(b.eye, pb)) return;
    const float dx = pb[0] - pa[0], dy = pb[1] - pa[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 1e-4f)) return;                  // a line seen end-on covers no area
    const float ux = dx / length, uy = dy / length; // along
    const float nx = -uy, ny = ux;                  // across
    const float half = width * 0.5f;
    const float soft = state_.lineSmooth ? 0.5f : 0.0f;
    const float across = half + soft;

    drawState(GL_TRIANGLES);
    auto corner = [&](const Corner& end, float alongEnd, float side) {
        const float along = alongEnd < 0 ? -soft : length + soft;
        const float alongStep = alongEnd < 0 ? -soft : soft;
        const float line[4] = {side * across, along, length, half};
        emit(end, ux * alongStep + nx * side * across, uy * alongStep + ny * side * across, line);
    };
    corner(a, -1, 1);
    corner(a, -1, -1);
    corner(b, 1, 1);
    corner(a, -1, -1);
    corner(b, 1, -1);
    corner(b, 1, 1);
}

void ArrayGl::end() {
    if (!inside_) return;
    inside_ = false;
    const int n = static_cast<int>(corners_.size());
    switch (mode_) {
    case GL_TRIANGLES:
        drawState(GL_TRIANGLES);
        for (int i = 0; i + 2 < n; i += 3)
            emitTriangle(i, i + 1, i + 2);
        break;
    case GL_TRIANGLE_STRIP:
        drawState(GL_TRIANGLES);
        for (int i = 2; i < n; ++i)
            i % 2 == 0 ? emitTriangle(i - 2, i - 1, i) : emitTriangle(i - 1, i - 2, i);
        break;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        drawState(GL_TRIANGLES);
        for (int i = 2; i < n; ++i)
            emitTriangle(0, i - 1, i);
        break;
    // Quads split along the diagonal Mesa uses, so smooth colours run the same way.
    case GL_QUADS:
        drawState(GL_TRIANGLES);
        for (int i = 0; i + 3 < n; i += 4) {
            emitTriangle(i, i + 1, i + 3);
            emitTriangle(i + 1, i + 2, i + 3);
        }
        break;
    case GL_QUAD_STRIP:
        drawState(GL_TRIANGLES);
        for (int i = 0; i + 3 < n; i += 2) {
            emitTriangle(i + 2, i, i + 3);
            emitTriangle(i, i + 1, i + 3);
        }
        break;
    case GL_LINES:
        for (int i = 0; i + 1 < n; i += 2)
            emitLine(i, i + 1);
        break;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        for (int i = 0; i + 1 < n; ++i)
            emitLine(i, i + 1);
        if (mode_ == GL_LINE_LOOP && n > 1) emitLine(n - 1, 0);
        break;
    default: break; // points are never drawn
    }
    corners_.clear();
}

} // namespace kelvane
