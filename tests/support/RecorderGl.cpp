/*
 * RecorderGl stands in for GL by logging every call into `calls` and replaying its effect on a
 * software copy of the state, while Mat4 wraps the matrix helpers in column-major form. Each entry
 * point first logs through log(), so the newest call is always calls.back(). It then reports
 * misuse through outsidePrimitive and updates the state. begin opens a Primitive, and vertex3f
 * fills it with the current model-view placement, normal, colour and front diffuse material.
 * Matrix calls act on the top of whichever stack matrixMode_ selects. clearLog empties the records
 * but keeps that state.
 */
#include "support/RecorderGl.h"

#include "render/Matrix.h"

#include <cmath>

namespace kelvane::test {

Mat4 Mat4::operator*(const Mat4& o) const { return {matrix::product(m, o.m)}; }

Vec3 Mat4::transformPoint(const Vec3& p) const {
    const double v[4] = {p.x, p.y, p.z, 1};
    const auto r = matrix::transform(m, v);
    // Divides by the fourth coordinate (w) so that a projective matrix yields the projected point.
    return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
}

Mat4 Mat4::translation(double x, double y, double z) { return {matrix::translation(x, y, z)}; }

Mat4 Mat4::rotation(double degrees, double x, double y, double z) {
    return {matrix::rotation(degrees, x, y, z)};
}

Mat4 Mat4::scaling(double x, double y, double z) { return {matrix::scaling(x, y, z)}; }

// Each stack starts with one identity Mat4 from its default initialiser, so back() always exists
// and modelviewDepth() starts at 0.
RecorderGl::RecorderGl() : modelview_(1), projection_(1) {}

void RecorderGl::log(Op op, std::array<GLenum, 3> e, std::array<double, 9> a) {
    calls.push_back(Call{op, e, a});
}

void RecorderGl::outsidePrimitive(const char* what) {
    if (inPrimitive_) errors.push_back(std::string(what) + " between begin and end");
}

void RecorderGl::multiply(const Mat4& m) {
    // Any mode other than GL_PROJECTION, such as GL_TEXTURE, lands on the model-view stack.
    auto& stack = matrixMode_ == GL_PROJECTION ? projection_ : modelview_;
    // Post-multiplies as GL does, so the newest transform reaches vertices first: translatef then
    // rotatef rotates a vertex before moving it.
    stack.back() = stack.back() * m;
}

void RecorderGl::begin(GLenum mode) {
    log(Op::Begin, {mode});
    // A nested begin still opens a fresh primitive; the earlier one just receives no more
    // vertices.
    if (inPrimitive_) errors.push_back("begin inside begin");
    inPrimitive_ = true;
    Primitive p;
    p.mode = mode;
    p.lineWidth = lineWidth_;
    p.lighting = enabled(GL_LIGHTING);
    // log() has already appended the Begin, so size() - 1 is its index.
    p.callIndex = calls.size() - 1;
    primitives.push_back(std::move(p));
}

void RecorderGl::end() {
    log(Op::End);
    if (!inPrimitive_) errors.push_back("end without begin");
    inPrimitive_ = false;
}

void RecorderGl::vertex3f(float x, float y, float z) {
    log(Op::Vertex, {}, {x, y, z});
    // The vertex stays in the call log but joins no primitive.
    if (!inPrimitive_) {
        errors.push_back("vertex outside begin and end");
        return;
    }
    RecordedVertex v;
    v.local = {x, y, z};
    v.world = modelview().transformPoint(v.local);
    v.normal = normal_;
    v.color = color_;
    v.material = frontDiffuse_;
    primitives.back().vertices.push_back(v);
}

void RecorderGl::normal3f(float x, float y, float z) {
    log(Op::Normal, {}, {x, y, z});
    normal_ = {x, y, z};
}

void RecorderGl::color3f(float r, float g, float b) {
    log(Op::Color, {}, {r, g, b});
    color_ = {r, g, b, 1.0f};
}

void RecorderGl::materialfv(GLenum face, GLenum pname, const float* p) {
    log(Op::Material, {face, pname}, {p[0], p[1], p[2], p[3]});
    // Only the diffuse colour feeds the vertices; other parameters are logged and dropped, and `p`
    // must hold four floats either way.
    if (pname != GL_DIFFUSE) return;
    const Rgba v{p[0], p[1], p[2], p[3]};
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) frontDiffuse_ = v;
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) backDiffuse_ = v;
}

void RecorderGl::lightfv(GLenum light, GLenum pname, const float* p) {
    log(Op::Light, {light, pname}, {p[0], p[1], p[2], p[3]});
    outsidePrimitive("light");
    Rgba v{p[0], p[1], p[2], p[3]};
    if (pname == GL_POSITION) {
        // GL keeps the position in eye coordinates; a direction (w = 0) turns only.
        const Mat4& m = modelview();
        const double x = p[0], y = p[1], z = p[2], w = p[3];
        for (int row = 0; row < 4; ++row)
            v[row] = static_cast<float>(m.m[row] * x + m.m[4 + row] * y + m.m[8 + row] * z +
                                        m.m[12 + row] * w);
    }
    lights_[{light, pname}] = v;
}

Rgba RecorderGl::light(GLenum light, GLenum pname) const {
    auto it = lights_.find({light, pname});
    // A parameter never set reads as zeros rather than GL's defaults; hasLight separates the two
    // cases.
    return it == lights_.end() ? Rgba{0, 0, 0, 0} : it->second;
}

bool RecorderGl::hasLight(GLenum light, GLenum pname) const {
    return lights_.count({light, pname}) != 0;
}

void RecorderGl::enable(GLenum cap) {
    log(Op::Enable, {cap});
    outsidePrimitive("enable");
    enabled_.insert(cap);
}

void RecorderGl::disable(GLenum cap) {
    log(Op::Disable, {cap});
    outsidePrimitive("disable");
    enabled_.erase(cap);
}

void RecorderGl::shadeModel(GLenum mode) {
    log(Op::ShadeModel, {mode});
    // Only logged and checked; no state is kept for it.
    outsidePrimitive("shadeModel");
}

void RecorderGl::clearColor(float r, float g, float b, float a) {
    log(Op::ClearColor, {}, {r, g, b, a});
    outsidePrimitive("clearColor");
    clearColor_ = {r, g, b, a};
}

void RecorderGl::clearDepth(double depth) {
    log(Op::ClearDepth, {}, {depth});
    outsidePrimitive("clearDepth");
}

void RecorderGl::depthFunc(GLenum func) {
    log(Op::DepthFunc, {func});
    outsidePrimitive("depthFunc");
}

void RecorderGl::hint(GLenum target, GLenum mode) {
    log(Op::Hint, {target, mode});
    outsidePrimitive("hint");
}

void RecorderGl::blendFunc(GLenum s, GLenum d) {
    log(Op::BlendFunc, {s, d});
    outsidePrimitive("blendFunc");
}

void RecorderGl::lineWidth(float width) {
    log(Op::LineWidth, {}, {width});
    outsidePrimitive("lineWidth");
    lineWidth_ = width;
}

void RecorderGl::clear(GLbitfield mask) {
    log(Op::Clear, {mask});
    outsidePrimitive("clear");
}

void RecorderGl::viewport(int x, int y, int w, int h) {
    log(Op::Viewport, {}, {double(x), double(y), double(w), double(h)});
    outsidePrimitive("viewport");
}

void RecorderGl::flush() {
    log(Op::Flush);
    outsidePrimitive("flush");
}

void RecorderGl::matrixMode(GLenum mode) {
    log(Op::MatrixMode, {mode});
    outsidePrimitive("matrixMode");
    matrixMode_ = mode;
}

void RecorderGl::loadIdentity() {
    log(Op::LoadIdentity);
    outsidePrimitive("loadIdentity");
    auto& stack = matrixMode_ == GL_PROJECTION ? projection_ : modelview_;
    // A default Mat4 is the identity.
    stack.back() = Mat4{};
}

void RecorderGl::pushMatrix() {
    log(Op::PushMatrix);
    outsidePrimitive("pushMatrix");
    auto& stack = matrixMode_ == GL_PROJECTION ? projection_ : modelview_;
    stack.push_back(stack.back());
}

void RecorderGl::popMatrix() {
    log(Op::PopMatrix);
    outsidePrimitive("popMatrix");
    auto& stack = matrixMode_ == GL_PROJECTION ? projection_ : modelview_;
    // The last matrix is kept, so back() stays valid after a bad pop.
    if (stack.size() <= 1) {
        errors.push_back("pop below the bottom of the matrix stack");
        return;
    }
    stack.pop_back();
}

void RecorderGl::translatef(float x, float y, float z) {
    log(Op::Translate, {}, {x, y, z});
    outsidePrimitive("translate");
    multiply(Mat4::translation(x, y, z));
}

void RecorderGl::rotatef(float angle, float x, float y, float z) {
    log(Op::Rotate, {}, {angle, x, y, z});
    outsidePrimitive("rotate");
    multiply(Mat4::rotation(angle, x, y, z));
}

void RecorderGl::rotated(double angle, double x, double y, double z) {
    log(Op::Rotate, {}, {angle, x, y, z});
    outsidePrimitive("rotate");
    multiply(Mat4::rotation(angle, x, y, z));
}

void RecorderGl::scalef(float x, float y, float z) {
    log(Op::Scale, {}, {x, y, z});
    outsidePrimitive("scale");
    multiply(Mat4::scaling(x, y, z));
}

void RecorderGl::ortho(double l, double r, double b, double t, double n, double f) {
    log(Op::Ortho, {}, {l, r, b, t, n, f});
    outsidePrimitive("ortho");
    Mat4 m;
    // The glOrtho matrix in column-major order, with the translation in the last four entries; for
    // instance l = -1, r = 1 gives an x scale of 1 and an x shift of 0.
    m.m = {2 / (r - l),
           0,
           0,
           0,
           0,
           2 / (t - b),
           0,
           0,
           0,
           0,
           -2 / (f - n),
           0,
           -(r + l) / (r - l),
           -(t + b) / (t - b),
           -(f + n) / (f - n),
           1};
    multiply(m);
}

void RecorderGl::perspective(double fovy, double aspect, double n, double f) {
    log(Op::Perspective, {}, {fovy, aspect, n, f});
    outsidePrimitive("perspective");
    // fovy is in degrees, so fovy * π / 360 is half the angle in radians; fovy = 90 gives tan(45°)
    // = 1 and cot = 1.
    const double cot = 1.0 / std::tan(fovy * M_PI / 360.0);
    Mat4 m;
    // The -1 at index 11 sets w = -z, so transformPoint divides by depth.
    m.m = {cot / aspect,        0, 0, 0, 0, cot, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0,
           2 * f * n / (n - f), 0};
    multiply(m);
}

void RecorderGl::lookAt(double ex, double ey, double ez, double cx, double cy, double cz, double ux,
                        double uy, double uz) {
    log(Op::LookAt, {}, {ex, ey, ez, cx, cy, cz, ux, uy, uz});
    outsidePrimitive("lookAt");
    // A zero-length vector is left unchanged, which avoids a division by zero.
    auto norm = [](double& x, double& y, double& z) {
        const double l = std::sqrt(x * x + y * y + z * z);
        if (l > 0) x /= l, y /= l, z /= l;
    };
    double fx = cx - ex, fy = cy - ey, fz = cz - ez;
    norm(fx, fy, fz);
    // side = forward × up; for eye (0, 0, 5), centre at the origin and up (0, 1, 0), forward is
    // (0, 0, -1) and side is (1, 0, 0).
    double sx = fy * uz - fz * uy, sy = fz * ux - fx * uz, sz = fx * uy - fy * ux;
    norm(sx, sy, sz);
    // Recomputes up as side × forward so the three axes are orthonormal; the example above gives
    // (0, 1, 0).
    const double vx = sy * fz - sz * fy, vy = sz * fx - sx * fz, vz = sx * fy - sy * fx;
    Mat4 m;
    // Column-major, so side, up and -forward form the rows of the rotation; the example yields the
    // identity.
    m.m = {sx, vx, -fx, 0, sy, vy, -fy, 0, sz, vz, -fz, 0, 0, 0, 0, 1};
    // Moves the eye to the origin before the rotation; the example ends as a translation by (0, 0,
    // -5).
    multiply(m * Mat4::translation(-ex, -ey, -ez));
}

void RecorderGl::clearLog() {
    // Only the three record vectors are emptied; matrices, enabled caps, colours, lights and the
    // inside-begin flag persist.
    calls.clear();
    primitives.clear();
    errors.clear();
}

// A linear scan over the whole call log.
std::size_t RecorderGl::count(Op op) const {
    std::size_t n = 0;
    for (const Call& c : calls)
        n += c.op == op;
    return n;
}

std::vector<Op> RecorderGl::ops() const {
    std::vector<Op> out;
    out.reserve(calls.size());
    for (const Call& c : calls)
        out.push_back(c.op);
    return out;
}

} // namespace kelvane::test
