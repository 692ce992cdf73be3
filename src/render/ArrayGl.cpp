#include "render/ArrayGl.h"

#include "render/Matrix.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace kelvane {
namespace {

constexpr Mat4f kIdentity = matrix::identity<float>();
constexpr double kPi = 3.14159265358979323846;

void transform(const Mat4f& m, const float* v, float* out) { // v and out: x, y, z, w
    const Vec4f r = matrix::transform(m, v);
    std::copy(r.begin(), r.end(), out);
}

Mat4f fromDouble(const double* m) { // 16 values
    Mat4f r{};
    for (int i = 0; i < 16; ++i)
        r[i] = static_cast<float>(m[i]);
    return r;
}

Vec4f vec4(const float* p) { return {p[0], p[1], p[2], p[3]}; }

std::uint8_t channel(float c) {
    return static_cast<std::uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// A vertex's shared part as the shader takes it: the point divided through, the colour in bytes.
template <class Vertex> void fill(Vertex& v, const float* eye, const float* color) {
    for (int i = 0; i < 3; ++i)
        v.eye[i] = eye[i] / eye[3];
    for (int i = 0; i < 4; ++i)
        v.color[i] = channel(color[i]);
}

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A normal into eye coordinates by the normal matrix `n` (row-major).
void turnNormal(const float* n, const float* normal, float* out) {
    for (int r = 0; r < 3; ++r)
        out[r] = dot3(n + r * 3, normal);
}

void normalise3(float* v) {
    const float length = std::sqrt(dot3(v, v));
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

// A line's look, where both its ends have the same normal and colour.
struct Look {
    ArrayNormal normal;
    std::array<std::uint8_t, 4> color;
    bool operator==(const Look&) const = default;
};

// Indices count from their command's base vertex in 16 bits.
constexpr std::size_t kMaxCommandVertices = 65536;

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
    current() = matrix::product(current(), m);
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

void ArrayGl::translatef(float x, float y, float z) { multiply(matrix::translation(x, y, z)); }

void ArrayGl::rotatef(float angle, float x, float y, float z) { rotated(angle, x, y, z); }

void ArrayGl::rotated(double angle, double x, double y, double z) {
    if (x == 0.0 && y == 0.0 && z == 0.0) return; // no axis, no turn
    multiply(fromDouble(matrix::rotation(static_cast<float>(angle), x, y, z).data()));
}

void ArrayGl::scalef(float x, float y, float z) { multiply(matrix::scaling(x, y, z)); }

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
    if (width > 0.0f) state_.lineWidth = width; // GL ignores a width that is not positive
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
    if (recording_.on || recording_.passing) endKept();
    submit(frame_);
    frame_.geometry.clear();
    frame_.states.clear();
    frame_.commands.clear();
    forgetUnused();
}

// After a frame: the kept parts it did not draw are let go, and so are the requests it did not
// make again.
void ArrayGl::forgetUnused() {
    const std::size_t before = kept_.size();
    std::erase_if(kept_, [](const KeptEntry& e) { return !e.used; });
    for (KeptEntry& e : kept_)
        e.used = false;
    if (kept_.size() != before) layOutKept();
    std::erase_if(requests_, [this](const Request& r) { return r.frame != frames_; });
    ++frames_;
}

// ---------------------------------------------------------------------------------------
// Kept geometry

ArrayGl::Inherited ArrayGl::inherited() const {
    Inherited in;
    in.state = state_;
    const ArrayDrawState blank; // what each draw takes anew, not part of what a part starts from
    in.state.projection = blank.projection;
    in.state.modelView = blank.modelView;
    in.state.normalMatrix = blank.normalMatrix;
    in.state.viewport = blank.viewport;
    in.state.lights = blank.lights;
    in.state.modelAmbient = blank.modelAmbient;
    in.state.primitive = blank.primitive; // set by every draw
    in.color = color_;
    in.materialDiffuse = materialDiffuse_;
    std::copy(normal_, normal_ + 3, in.normal.begin());
    return in;
}

bool ArrayGl::drawKept(KeptPart part, const KeptKey& key) {
    if (inside_ || recording_.on || recording_.passing) return false;
    const Inherited now = inherited();
    for (KeptEntry& entry : kept_) {
        if (entry.part != part || entry.key != key.bytes() || !(entry.before == now)) continue;
        entry.used = true;
        placeKept(entry);
        restoreAfter(entry);
        return true;
    }
    for (Request& r : requests_) {
        if (r.part != part || r.key != key.bytes() || !(r.before == now)) continue;
        r.again = true;
        r.frame = frames_;
        return false;
    }
    requests_.push_back({part, key.bytes(), now, frames_, false});
    return false;
}

// Leaves the state as drawing the part would have, under this moment's matrices and lights.
void ArrayGl::restoreAfter(const KeptEntry& entry) {
    const Mat4f projection = state_.projection;
    const auto viewport = state_.viewport;
    const auto lights = state_.lights;
    const Vec4f modelAmbient = state_.modelAmbient;
    state_ = entry.after;
    state_.projection = projection;
    state_.viewport = viewport;
    state_.lights = lights;
    state_.modelAmbient = modelAmbient;
    color_ = entry.color;
    materialDiffuse_ = entry.materialDiffuse;
    std::copy(entry.normal, entry.normal + 3, normal_);
}

// A kept part's draws in this frame: their own material and modes, this moment's projection,
// viewport and lights, and the model-view in force now.
void ArrayGl::placeKept(const KeptEntry& entry) {
    const float* n = normalMatrix(); // row-major; the state holds it column-major
    const Placement where = placement(entry);
    if (where.outside) return; // nothing of it can show
    const bool cull = entry.closed && where.beforeNear && where.unmirrored;
    for (const ArrayCommand& c : entry.frame.commands) {
        if (c.kind == ArrayCommand::Kind::Clear || c.count == 0) continue;
        ArrayDrawState s = entry.frame.states[c.state];
        s.projection = state_.projection;
        s.viewport = state_.viewport;
        s.lights = state_.lights;
        s.modelAmbient = state_.modelAmbient;
        s.modelView = modelView_.back();
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                s.normalMatrix[k * 3 + r] = n[r * 3 + k];
        if (frame_.states.empty() || !(frame_.states.back() == s)) frame_.states.push_back(s);
        ArrayCommand placed = c;
        placed.state = frame_.states.size() - 1;
        placed.kept = true;
        placed.cull = cull && c.kind == ArrayCommand::Kind::Faces;
        placed.cut = !where.beforeNear && c.kind == ArrayCommand::Kind::Lines;
        if (c.oneLook) {
            // Turned into this placement's eye coordinates, and all of the lighting that does
            // not vary with the place summed here.
            turnNormal(n, c.lookNormal.data(), placed.lookNormal.data());
            if (s.lighting) {
                float color[4];
                for (int k = 0; k < 4; ++k)
                    color[k] = c.lookColor[k] / 255.0f;
                sumLights(s, nullptr, placed.lookNormal.data(), color, false,
                          placed.lookBase.data());
            }
        }
        if (c.kind == ArrayCommand::Kind::Lines) {
            placed.base += entry.lineAt;
        } else {
            placed.base += entry.vertexAt;
            placed.first += entry.indexAt;
        }
        frame_.commands.push_back(placed);
    }
}

// Where a kept part falls, placed under the model-view in force: wholly outside the view
// (every corner of its box beyond one side of it, widened by a few pixels for what lines and
// smooth edges reach past their geometry), and whether it lies wholly before the near plane (so
// the eye is outside it and no cut shows its inside) with its faces' turn kept: no mirror.
ArrayGl::Placement ArrayGl::placement(const KeptEntry& entry) const {
    Placement where;
    if (entry.low[0] > entry.high[0]) return {true, false, false}; // nothing recorded
    const Mat4f& m = modelView_.back();
    const float det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                      m[8] * (m[1] * m[6] - m[5] * m[2]);
    constexpr float kReach = 4.0f; // pixels past the view that can still be drawn into
    const auto& viewport = state_.viewport;
    const bool sized = viewport[2] > 0 && viewport[3] > 0;
    const float wideX = sized ? 1.0f + 2.0f * kReach / static_cast<float>(viewport[2]) : 0.0f;
    const float wideY = sized ? 1.0f + 2.0f * kReach / static_cast<float>(viewport[3]) : 0.0f;
    unsigned beyond = 0x1F; // the sides every corner lies beyond: -x, +x, -y, +y, near
    bool beforeNear = true;
    for (int corner = 0; corner < 8; ++corner) {
        const float p[4] = {(corner & 1) ? entry.high[0] : entry.low[0],
                            (corner & 2) ? entry.high[1] : entry.low[1],
                            (corner & 4) ? entry.high[2] : entry.low[2], 1.0f};
        float eye[4], clip[4];
        transform(m, p, eye);
        transform(state_.projection, eye, clip);
        const float nearSide = clip[2] + clip[3];
        beforeNear = beforeNear && nearSide > 0.0f;
        unsigned sides = nearSide < 0.0f ? 0x10u : 0u;
        if (sized) {
            sides |=
                (clip[0] < -wideX * clip[3] ? 0x1u : 0u) | (clip[0] > wideX * clip[3] ? 0x2u : 0u) |
                (clip[1] < -wideY * clip[3] ? 0x4u : 0u) | (clip[1] > wideY * clip[3] ? 0x8u : 0u);
        }
        beyond &= sides;
    }
    where.outside = beyond != 0;
    where.beforeNear = beforeNear;
    where.unmirrored = det > 0.0f;
    return where;
}

void ArrayGl::beginKept(KeptPart part, const KeptKey& key) {
    if (inside_ || recording_.on || recording_.passing) return;
    bool keep = part == KeptPart::Floor;
    const Inherited now = inherited();
    for (const Request& r : requests_)
        if (r.part == part && r.key == key.bytes() && r.before == now) keep = keep || r.again;
    if (!keep) {
        recording_.passing = true; // drawn as given, into the frame
        return;
    }
    recording_.on = true;
    KeptEntry& entry = recording_.entry;
    entry = KeptEntry{};
    entry.part = part;
    entry.key = key.bytes();
    entry.before = now;
    entry.used = true;
    std::swap(frame_, recording_.frame); // gather into the part's own arrays from here
    recording_.modelView = modelView_.back();
    modelView_.back() = kIdentity;
    normalMatrixValid_ = false;
}

void ArrayGl::endKept() {
    if (recording_.passing) {
        recording_.passing = false;
        return;
    }
    if (!recording_.on) return;
    recording_.on = false;
    KeptEntry& entry = recording_.entry;
    std::swap(frame_, recording_.frame);
    entry.frame = std::move(recording_.frame);
    recording_.frame = ArrayFrame{};
    splitByLook(entry.frame);
    modelView_.back() = recording_.modelView;
    normalMatrixValid_ = false;
    entry.after = state_;
    entry.closed = entry.part == KeptPart::Robot;
    const ArrayGeometry& own = entry.frame.geometry;
    entry.low = {1e30f, 1e30f, 1e30f};
    entry.high = {-1e30f, -1e30f, -1e30f};
    auto grow = [&entry](const float* p) {
        for (int k = 0; k < 3; ++k) {
            entry.low[k] = std::min(entry.low[k], p[k]);
            entry.high[k] = std::max(entry.high[k], p[k]);
        }
    };
    for (const ArrayVertex& v : own.vertices) {
        grow(v.eye);
        entry.closed = entry.closed && v.color[3] == 255;
    }
    for (const ArrayLineVertex& v : own.lineVertices) {
        grow(v.from);
        grow(v.to);
    }
    for (const ArrayCommand& c : entry.frame.commands)
        if (c.kind == ArrayCommand::Kind::Faces && !entry.frame.states[c.state].depthTest)
            entry.closed = false;
    entry.color = color_;
    entry.materialDiffuse = materialDiffuse_;
    std::copy(normal_, normal_ + 3, entry.normal);
    std::erase_if(requests_, [&entry](const Request& r) {
        return r.part == entry.part && r.key == entry.key && r.before == entry.before;
    });
    kept_.push_back(std::move(entry));
    layOutKept();
    placeKept(kept_.back());
}

// A kept part's lines split into draws of one normal and one colour each, where a run of them
// is long enough to be worth a draw of its own: a solid's frame lines take the last normal
// given and one colour, so lighting them is the same at every corner but for what a lamp gives.
void ArrayGl::splitByLook(ArrayFrame& part) {
    constexpr std::size_t kShortest = 8; // lines in a run of one look drawn on its own
    const ArrayGeometry& g = part.geometry;
    if (g.lineNormals.size() != g.lineVertices.size()) return;
    std::vector<ArrayCommand> split;
    split.reserve(part.commands.size());
    for (const ArrayCommand& c : part.commands) {
        if (c.kind != ArrayCommand::Kind::Lines) {
            split.push_back(c);
            continue;
        }
        auto lookOf = [&](std::size_t line) -> std::optional<Look> {
            const ArrayLineVertex& v = g.lineVertices[c.base + 3 * line];
            const ArrayLineNormals& n = g.lineNormals[c.base + 3 * line];
            if (!(n.from == n.to) || !std::equal(v.fromColor, v.fromColor + 4, v.toColor))
                return std::nullopt;
            Look look{n.from, {}};
            std::copy(v.fromColor, v.fromColor + 4, look.color.begin());
            return look;
        };
        auto add = [&](std::size_t from, std::size_t to, const std::optional<Look>& look) {
            if (from == to) return;
            ArrayCommand d = c;
            d.base = c.base + 3 * from;
            d.count = 3 * (to - from);
            if (look) {
                d.oneLook = true;
                d.lookNormal = look->normal;
                d.lookColor = look->color;
            }
            split.push_back(d);
        };
        const std::size_t lines = c.count / 3;
        std::size_t mixedFrom = 0; // the first line not yet in a draw
        for (std::size_t i = 0; i < lines;) {
            const std::optional<Look> look = lookOf(i);
            std::size_t end = i + 1;
            while (look && end < lines && lookOf(end) == look)
                ++end;
            if (look && end - i >= kShortest) {
                add(mixedFrom, i, std::nullopt);
                add(i, end, look);
                mixedFrom = end;
            }
            i = end;
        }
        add(mixedFrom, lines, std::nullopt);
    }
    part.commands = std::move(split);
}

// Every kept part's arrays, one after another.
void ArrayGl::layOutKept() {
    ArrayGeometry& g = keptArrays_;
    g.clear();
    for (KeptEntry& e : kept_) {
        const ArrayGeometry& own = e.frame.geometry;
        e.vertexAt = g.vertices.size();
        e.lineAt = g.lineVertices.size();
        e.indexAt = g.indices.size();
        g.vertices.insert(g.vertices.end(), own.vertices.begin(), own.vertices.end());
        g.lineVertices.insert(g.lineVertices.end(), own.lineVertices.begin(),
                              own.lineVertices.end());
        g.indices.insert(g.indices.end(), own.indices.begin(), own.indices.end());
        // Recorded geometry carries a normal for every vertex and line corner.
        g.normals.insert(g.normals.end(), own.normals.begin(), own.normals.end());
        g.lineNormals.insert(g.lineNormals.end(), own.lineNormals.begin(), own.lineNormals.end());
    }
    ++keptGeneration_;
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
    turnNormal(normalMatrix(), normal_, c.normal);
    const Vec4f& color = state_.lighting ? materialDiffuse_ : color_;
    std::copy(color.begin(), color.end(), c.color);
    if (state_.lighting && lightingOnCpu_ && !recording_.on) light(c);
    corners_.push_back(c);
}

// GL 1.1 lighting of one vertex (light model ambient, two lights, no attenuation or spot, a
// viewer at infinity, front material for both sides), clamped; the normal as given.
void ArrayGl::light(Corner& c) const {
    const float eye[3] = {c.eye[0] / c.eye[3], c.eye[1] / c.eye[3], c.eye[2] / c.eye[3]};
    float sum[3];
    sumLights(state_, eye, c.normal, c.color, true, sum);
    for (int k = 0; k < 3; ++k)
        c.color[k] = std::clamp(sum[k], 0.0f, 1.0f);
    c.color[3] = std::clamp(c.color[3], 0.0f, 1.0f);
}

// GL's lighting sum at a point (in eye coordinates) under `s`, before it is clamped; without
// `lamps`, the diffuse and specular shares of the lights at a place (those that vary with it)
// are left out, and `eye` is not read.
void ArrayGl::sumLights(const ArrayDrawState& s, const float* eye, const float* normal,
                        const float* color, bool lamps, float* sum) const {
    for (int k = 0; k < 3; ++k)
        sum[k] = s.materialEmission[k] + s.modelAmbient[k] * s.materialAmbient[k];
    for (std::size_t i = 0; i < s.lights.size(); ++i) {
        const ArrayLight& l = s.lights[i];
        if (!l.enabled) continue;
        const bool lamp = l.position[3] != 0.0f;
        if (lamp && !lamps) {
            for (int k = 0; k < 3; ++k)
                sum[k] += l.ambient[k] * s.materialAmbient[k];
            continue;
        }
        // A light from a direction has the same one at every vertex: worked out once.
        LightDirection& from = directions_[i];
        if (!lamp && !(from.position == l.position)) {
            from.position = l.position;
            std::copy(l.position.begin(), l.position.begin() + 3, from.to);
            normalise3(from.to);
            std::copy(from.to, from.to + 3, from.half);
            from.half[2] += 1.0f;
            normalise3(from.half);
        }
        float to[3], half[3];
        if (!lamp) {
            std::copy(from.to, from.to + 3, to);
            std::copy(from.half, from.half + 3, half);
        } else {
            for (int k = 0; k < 3; ++k)
                to[k] = l.position[k] / l.position[3] - eye[k];
            normalise3(to);
        }
        const float d = std::max(dot3(normal, to), 0.0f);
        float highlight = 0.0f;
        if (d > 0.0f) {
            if (lamp) {
                half[0] = to[0], half[1] = to[1], half[2] = to[2] + 1.0f;
                normalise3(half);
            }
            const float h = std::max(dot3(normal, half), 0.0f);
            highlight = s.shininess > 0.0f ? std::pow(h, s.shininess) : 1.0f;
        }
        for (int k = 0; k < 3; ++k)
            sum[k] += l.ambient[k] * s.materialAmbient[k] + d * l.diffuse[k] * color[k] +
                      highlight * l.specular[k] * s.materialSpecular[k];
    }
}

// The state a draw of the frame's own vertices takes: with lighting done here, the lights
// and the material have done their part, and draws that differ only in them are one.
const ArrayDrawState& ArrayGl::drawn() {
    if (!state_.lighting || !lightingOnCpu_ || recording_.on) return state_;
    static const ArrayDrawState plain;
    auto lighting = [](auto& s) {
        return std::tie(s.lighting, s.lights, s.modelAmbient, s.materialAmbient, s.materialSpecular,
                        s.materialEmission, s.shininess);
    };
    unlit_ = state_;
    lighting(unlit_) = lighting(plain);
    return unlit_;
}

// The draw that the next primitive joins: the last one, unless the state or the kind changed
// or its indices would run out.
ArrayCommand& ArrayGl::command(ArrayCommand::Kind kind, std::uint32_t primitive,
                               std::size_t vertices) {
    state_.primitive = primitive;
    const ArrayDrawState& state = drawn();
    const ArrayGeometry& g = frame_.geometry;
    bool fresh = frame_.commands.empty();
    if (!fresh) {
        const ArrayCommand& c = frame_.commands.back();
        const std::size_t size =
            kind == ArrayCommand::Kind::Lines ? g.lineVertices.size() : g.vertices.size();
        fresh = c.kind != kind || c.kept || !(frame_.states[c.state] == state) ||
                size + vertices - c.base > kMaxCommandVertices;
    }
    if (fresh) {
        if (frame_.states.empty() || !(frame_.states.back() == state))
            frame_.states.push_back(state);
        ArrayCommand c;
        c.kind = kind;
        c.state = frame_.states.size() - 1;
        c.base = kind == ArrayCommand::Kind::Lines ? g.lineVertices.size() : g.vertices.size();
        c.first = kind == ArrayCommand::Kind::Lines ? 0 : g.indices.size();
        frame_.commands.push_back(c);
    }
    return frame_.commands.back();
}

// The draw for the next segment of the lines being ended: the one the last segment joined,
// while it has room. All segments are emitted at the end, under one state: one look at the
// state for the primitive, not one a segment.
ArrayCommand& ArrayGl::segmentCommand(ArrayCommand::Kind kind, std::uint32_t primitive,
                                      std::size_t vertices) {
    if (segmentCommand_ != kNoCommand && segmentCommand_ + 1 == frame_.commands.size()) {
        ArrayCommand& c = frame_.commands.back();
        const ArrayGeometry& g = frame_.geometry;
        const std::size_t size =
            kind == ArrayCommand::Kind::Lines ? g.lineVertices.size() : g.vertices.size();
        if (c.kind == kind && size + vertices - c.base <= kMaxCommandVertices) return c;
    }
    ArrayCommand& c = command(kind, primitive, vertices);
    segmentCommand_ = frame_.commands.size() - 1;
    return c;
}

void ArrayGl::emit(const Corner& c) {
    ArrayGeometry& g = frame_.geometry;
    ArrayVertex v;
    fill(v, c.eye, c.color);
    g.vertices.push_back(v);
    if (normalsWanted()) {
        g.normals.resize(g.vertices.size()); // one a vertex, also when wanted from here on
        g.normals.back() = {c.normal[0], c.normal[1], c.normal[2]};
    }
}

// Whether a triangle's corners run clockwise seen from where their normals point.
bool ArrayGl::facesAway(const Corner& a, const Corner& b, const Corner& c) {
    const float u[3] = {b.eye[0] - a.eye[0], b.eye[1] - a.eye[1], b.eye[2] - a.eye[2]};
    const float v[3] = {c.eye[0] - a.eye[0], c.eye[1] - a.eye[1], c.eye[2] - a.eye[2]};
    const float turn[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                           u[0] * v[1] - u[1] * v[0]};
    float normals[3];
    for (int k = 0; k < 3; ++k)
        normals[k] = a.normal[k] + b.normal[k] + c.normal[k];
    return dot3(turn, normals) < 0.0f;
}

// The primitive's corners, each once, and its triangles as indices.
void ArrayGl::emitFaces(int n) {
    if (n < 3 || static_cast<std::size_t>(n) > kMaxCommandVertices) return;
    ArrayCommand& cmd = command(ArrayCommand::Kind::Faces, GL_TRIANGLES, n);
    auto& g = frame_.geometry;
    const std::size_t at = g.vertices.size() - cmd.base;
    for (int i = 0; i < n; ++i)
        emit(corners_[i]);
    const std::size_t before = g.indices.size();
    auto triangle = [&](int a, int b, int c) {
        // Kept faces turn their front (counter-clockwise) the way their normals point, so a
        // closed solid's faces that look away can be left out.
        if (recording_.on && facesAway(corners_[a], corners_[b], corners_[c])) std::swap(b, c);
        g.indices.push_back(static_cast<std::uint16_t>(at + a));
        g.indices.push_back(static_cast<std::uint16_t>(at + b));
        g.indices.push_back(static_cast<std::uint16_t>(at + c));
    };
    switch (mode_) {
    case GL_TRIANGLES:
        for (int i = 0; i + 2 < n; i += 3)
            triangle(i, i + 1, i + 2);
        break;
    case GL_TRIANGLE_STRIP:
        for (int i = 2; i < n; ++i)
            i % 2 == 0 ? triangle(i - 2, i - 1, i) : triangle(i - 1, i - 2, i);
        break;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        for (int i = 2; i < n; ++i)
            triangle(0, i - 1, i);
        break;
    // Quads split along the diagonal Mesa uses, so smooth colours run the same way.
    case GL_QUADS:
        for (int i = 0; i + 3 < n; i += 4) {
            triangle(i, i + 1, i + 3);
            triangle(i + 1, i + 2, i + 3);
        }
        break;
    case GL_QUAD_STRIP:
        for (int i = 0; i + 3 < n; i += 2) {
            triangle(i + 2, i, i + 3);
            triangle(i, i + 1, i + 3);
        }
        break;
    default: break;
    }
    cmd.count += g.indices.size() - before;
}

bool ArrayGl::toWindow(const float* clip, float* win) const {
    if (!(clip[3] > 0.0f)) return false;
    const auto& vp = state_.viewport;
    win[0] = vp[0] + (clip[0] / clip[3] + 1.0f) * 0.5f * vp[2];
    win[1] = vp[1] + (clip[1] / clip[3] + 1.0f) * 0.5f * vp[3];
    return true;
}

// Cuts the part of a line (in eye coordinates) in front of the near plane, so both ends have
// a place on the screen; false when nothing is left, or, where `area` is wanted, when the line
// is seen end-on and covers none.
bool ArrayGl::cutAtNearPlane(Corner& a, Corner& b, bool area) const {
    float ca[4], cb[4];
    transform(state_.projection, a.eye, ca);
    transform(state_.projection, b.eye, cb);
    const float da = ca[2] + ca[3], db = cb[2] + cb[3];
    if (da < 0 && db < 0) return false;
    if (da < 0 || db < 0) {
        const float t = da / (da - db);
        const Corner from = a, to = b;
        Corner& in = da < 0 ? a : b; // the end that moves onto the plane
        auto lerp = [t](const float* p, const float* q, float* out, int n) {
            for (int i = 0; i < n; ++i)
                out[i] = p[i] + (q[i] - p[i]) * t;
        };
        lerp(from.eye, to.eye, in.eye, 4);
        lerp(from.normal, to.normal, in.normal, 3);
        lerp(from.color, to.color, in.color, 4);
        transform(state_.projection, in.eye, da < 0 ? ca : cb);
    }
    if (!area) return true;
    float pa[2], pb[2];
    if (!toWindow(ca, pa) || !toWindow(cb, pb)) return false;
    const float dx = pb[0] - pa[0], dy = pb[1] - pa[1];
    return dx * dx + dy * dy > 1e-8f;
}

// A thin hard line as a pair of vertices; any other as the three corners of a triangle
// around it on the screen, which the shader places. A kept line is placed anew at every draw:
// the shader cuts it at the near plane and leaves out one seen end-on, as is done here for the
// frame's own.
void ArrayGl::emitLine(int ia, int ib) {
    Corner a = corners_[ia], b = corners_[ib];
    auto& g = frame_.geometry;
    if (!state_.lineSmooth &&
        state_.lineWidth <= 1.0f) { // a thin hard line is what WebGL draws itself
        if (!recording_.on && !cutAtNearPlane(a, b, false)) return;
        ArrayCommand& cmd = segmentCommand(ArrayCommand::Kind::Faces, GL_LINES, 2);
        const std::size_t at = g.vertices.size() - cmd.base;
        emit(a);
        emit(b);
        g.indices.push_back(static_cast<std::uint16_t>(at));
        g.indices.push_back(static_cast<std::uint16_t>(at + 1));
        cmd.count += 2;
        return;
    }
    if (!recording_.on && !cutAtNearPlane(a, b, true)) return;

    ArrayCommand& cmd = segmentCommand(ArrayCommand::Kind::Lines, GL_TRIANGLES, 3);
    ArrayLineVertex v{};
    for (int i = 0; i < 3; ++i) {
        v.from[i] = a.eye[i] / a.eye[3];
        v.to[i] = b.eye[i] / b.eye[3];
    }
    for (int i = 0; i < 4; ++i) {
        v.fromColor[i] = channel(a.color[i]);
        v.toColor[i] = channel(b.color[i]);
    }
    for (std::uint8_t corner = 0; corner < 3; ++corner) {
        v.corner[0] = corner;
        g.lineVertices.push_back(v);
    }
    if (normalsWanted()) {
        const ArrayLineNormals n{{a.normal[0], a.normal[1], a.normal[2]},
                                 {b.normal[0], b.normal[1], b.normal[2]}};
        g.lineNormals.resize(g.lineVertices.size(), n);
        std::fill(g.lineNormals.end() - 3, g.lineNormals.end(), n);
    }
    cmd.count += 3;
}

void ArrayGl::end() {
    if (!inside_) return;
    inside_ = false;
    segmentCommand_ = kNoCommand;
    const int n = static_cast<int>(corners_.size());
    switch (mode_) {
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
    case GL_QUADS:
    case GL_QUAD_STRIP: emitFaces(n); break;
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
