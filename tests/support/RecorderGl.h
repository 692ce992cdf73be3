#pragma once
// A GlApi that records: the call log, every primitive with its vertices in local and world
// (model-view transformed) coordinates, the current colour, material and normal at each
// vertex, and a software matrix stack so tests can check placement and balance.
#include "render/GlApi.h"

#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::test {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

struct Mat4 {
    // Column-major, as GL keeps it.
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(const Vec3& p) const;
    static Mat4 translation(double x, double y, double z);
    static Mat4 rotation(double degrees, double x, double y, double z);
    static Mat4 scaling(double x, double y, double z);
};

using Rgba = std::array<float, 4>;

enum class Op {
    Begin,
    End,
    Vertex,
    Normal,
    Color,
    Material,
    Light,
    Enable,
    Disable,
    ShadeModel,
    ClearColor,
    ClearDepth,
    DepthFunc,
    Hint,
    BlendFunc,
    LineWidth,
    Clear,
    Viewport,
    Flush,
    MatrixMode,
    LoadIdentity,
    PushMatrix,
    PopMatrix,
    Translate,
    Rotate,
    Scale,
    Ortho,
    Perspective,
    LookAt
};

struct Call {
    Op op;
    std::array<GLenum, 3> e{}; // enum arguments, in order
    std::array<double, 9> a{}; // numeric arguments, in order
};

struct RecordedVertex {
    Vec3 local;
    Vec3 world;    // after the model-view matrix current at the vertex
    Vec3 normal;   // the current normal as given, untransformed
    Rgba color;    // current colour (glColor)
    Rgba material; // current front diffuse material
};

struct Primitive {
    GLenum mode = 0;
    std::vector<RecordedVertex> vertices;
    float lineWidth = 1.0f;    // line width in force at the begin
    bool lighting = false;     // GL_LIGHTING enabled at the begin
    std::size_t callIndex = 0; // index of the begin in the call log
};

class RecorderGl final : public GlApi {
  public:
    RecorderGl();

    void begin(GLenum mode) override;
    void end() override;
    void vertex3f(float x, float y, float z) override;
    void normal3f(float x, float y, float z) override;
    void color3f(float r, float g, float b) override;
    void materialfv(GLenum face, GLenum pname, const float* params) override;
    void lightfv(GLenum light, GLenum pname, const float* params) override;
    void enable(GLenum cap) override;
    void disable(GLenum cap) override;
    void shadeModel(GLenum mode) override;
    void clearColor(float r, float g, float b, float a) override;
    void clearDepth(double depth) override;
    void depthFunc(GLenum func) override;
    void hint(GLenum target, GLenum mode) override;
    void blendFunc(GLenum sfactor, GLenum dfactor) override;
    void lineWidth(float width) override;
    void clear(GLbitfield mask) override;
    void viewport(int x, int y, int width, int height) override;
    void flush() override;
    void matrixMode(GLenum mode) override;
    void loadIdentity() override;
    void pushMatrix() override;
    void popMatrix() override;
    void translatef(float x, float y, float z) override;
    void rotatef(float angle, float x, float y, float z) override;
    void rotated(double angle, double x, double y, double z) override;
    void scalef(float x, float y, float z) override;
    void ortho(double left, double right, double bottom, double top, double zNear,
               double zFar) override;
    void perspective(double fovy, double aspect, double zNear, double zFar) override;
    void lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
                double centerZ, double upX, double upY, double upZ) override;

    // Forget the log and primitives; matrices and GL state stay.
    void clearLog();

    // What was recorded.
    std::vector<Call> calls;
    std::vector<Primitive> primitives;
    std::size_t count(Op op) const;
    std::vector<Op> ops() const; // the call log as ops only

    // Current state.
    const Mat4& modelview() const { return modelview_.back(); }
    const Mat4& projection() const { return projection_.back(); }
    int modelviewDepth() const { return static_cast<int>(modelview_.size()) - 1; }
    bool enabled(GLenum cap) const { return enabled_.count(cap) != 0; }
    Rgba currentColor() const { return color_; }
    Rgba frontDiffuse() const { return frontDiffuse_; }
    Rgba backDiffuse() const { return backDiffuse_; }
    float currentLineWidth() const { return lineWidth_; }
    Rgba clearColorValue() const { return clearColor_; }
    // Light parameter as last loaded; for GL_POSITION, in eye coordinates as GL keeps it.
    Rgba light(GLenum light, GLenum pname) const;
    bool hasLight(GLenum light, GLenum pname) const;

    // Misuse seen: a pop below the bottom, a begin inside a begin, an end without a begin,
    // a call that GL forbids between begin and end. Each adds a line here.
    std::vector<std::string> errors;

  private:
    void log(Op op, std::array<GLenum, 3> e = {}, std::array<double, 9> a = {});
    void multiply(const Mat4& m);
    void outsidePrimitive(const char* what);

    std::vector<Mat4> modelview_;
    std::vector<Mat4> projection_;
    GLenum matrixMode_ = GL_MODELVIEW;
    std::set<GLenum> enabled_;
    Rgba color_{1, 1, 1, 1};
    Rgba frontDiffuse_{0.8f, 0.8f, 0.8f, 1.0f};
    Rgba backDiffuse_{0.8f, 0.8f, 0.8f, 1.0f};
    Vec3 normal_{0, 0, 1};
    float lineWidth_ = 1.0f;
    Rgba clearColor_{0, 0, 0, 0};
    std::map<std::pair<GLenum, GLenum>, Rgba> lights_;
    bool inPrimitive_ = false;
};

} // namespace kelvane::test
