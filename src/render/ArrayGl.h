#pragma once
// Fixed-function GL gathered into vertex arrays: a GlApi that runs the parts of GL 1.1 that
// the core relies on (matrix stacks, normals, materials, lights, primitive assembly, wide and
// smooth lines) on the CPU, and hands one frame's vertices and state changes to submit() at
// flush. A backend without immediate mode (WebGL) only has to draw what it is handed, lighting
// each vertex in a shader with the state given. Nothing here calls a GL function.
#include "render/GlApi.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvane {

using Mat4f = std::array<float, 16>; // column-major, as GL keeps it
using Vec4f = std::array<float, 4>;

struct ArrayLight {
    std::int32_t enabled = 0;
    Vec4f ambient{0, 0, 0, 1};
    Vec4f diffuse{0, 0, 0, 1};
    Vec4f specular{0, 0, 0, 1};
    Vec4f position{0, 0, 1, 0}; // in eye coordinates, as GL stores it

    bool operator==(const ArrayLight&) const = default;
};

// Everything a draw needs besides its vertices. Vertices of one draw share it; a change
// starts a new draw only when a vertex follows under the changed state.
struct ArrayDrawState {
    Mat4f projection{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<std::int32_t, 4> viewport{0, 0, 0, 0};
    std::int32_t lighting = 0;
    std::int32_t depthTest = 0;
    std::int32_t blend = 0;
    std::int32_t lineSmooth = 0;
    std::uint32_t depthFunc = GL_LESS;
    std::uint32_t blendSrc = GL_ONE;
    std::uint32_t blendDst = GL_ZERO;
    std::uint32_t primitive = GL_TRIANGLES; // GL_TRIANGLES, or GL_LINES for thin hard lines
    std::array<ArrayLight, 2> lights;
    Vec4f modelAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    Vec4f materialAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    Vec4f materialSpecular{0, 0, 0, 1};
    Vec4f materialEmission{0, 0, 0, 1};
    float shininess = 0.0f;

    bool operator==(const ArrayDrawState&) const = default;
};

// One vertex as the shader takes it. Lines wider than a pixel or smooth are quads: each
// corner carries its end point and a screen offset in pixels; `line` holds the distance
// across the line's axis and along it from the start, the line's length in pixels and its
// half width (0 on faces).
struct ArrayVertex {
    float eye[3];
    float normal[3]; // eye coordinates, by the inverse transpose, not normalised
    float color[4];  // the material's diffuse colour when lit, else the current colour
    float offset[2];
    float line[4];
};

struct ArrayCommand {
    enum class Kind { Clear, Draw } kind = Kind::Draw;
    // Clear
    GLbitfield mask = 0;
    Vec4f clearColor{0, 0, 0, 0};
    float clearDepth = 1.0f;
    // Draw
    std::size_t state = 0; // index into the frame's states
    std::size_t first = 0;
    std::size_t count = 0;
};

struct ArrayFrame {
    std::vector<ArrayVertex> vertices;
    std::vector<ArrayDrawState> states;
    std::vector<ArrayCommand> commands;
};

class ArrayGl : public GlApi {
  public:
    ArrayGl();

    void begin(GLenum mode) override;
    void end() override;
    void vertex3f(float x, float y, float z) override;
    void normal3f(float x, float y, float z) override;
    void color3f(float r, float g, float b) override;
    void materialfv(GLenum face, GLenum pname, const float* params) override;
    void lightfv(GLenum light, GLenum pname, const float* params) override;
    void enable(GLenum cap) override;
    void disable(GLenum cap) override;
    void shadeModel(GLenum) override {} // smooth only: every vertex carries its own colour
    void clearColor(float r, float g, float b, float a) override;
    void clearDepth(double depth) override;
    void depthFunc(GLenum func) override;
    void hint(GLenum, GLenum) override {}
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

    // The frame gathered since the last flush; flush hands it to submit and starts anew.
    const ArrayFrame& pending() const { return frame_; }

  protected:
    virtual void submit(const ArrayFrame&) {}

  private:
    struct Corner { // a vertex as given, in eye coordinates
        float eye[4];
        float normal[3];
        float color[4];
    };

    Mat4f& current();
    void multiply(const Mat4f& m);
    const float* normalMatrix();
    std::size_t drawState(std::uint32_t primitive);
    void emit(const Corner& c, float ox = 0, float oy = 0, const float* line = nullptr);
    void emitTriangle(int a, int b, int c);
    void emitLine(int a, int b);
    bool toWindow(const float* eye, float* win) const;

    ArrayFrame frame_;
    ArrayDrawState state_;
    std::vector<Mat4f> modelView_{Mat4f{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    std::vector<Mat4f> projection_{Mat4f{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    GLenum matrixMode_ = GL_MODELVIEW;
    float normalMatrix_[9] = {};
    bool normalMatrixValid_ = false;

    GLenum mode_ = 0;
    bool inside_ = false;
    std::vector<Corner> corners_; // of the primitive between begin and end
    float normal_[3] = {0, 0, 1};
    Vec4f color_{1, 1, 1, 1};
    Vec4f materialDiffuse_{0.8f, 0.8f, 0.8f, 1.0f};
    float lineWidth_ = 1.0f;
    Vec4f clearColor_{0, 0, 0, 0};
    float clearDepth_ = 1.0f;
};

} // namespace kelvane
