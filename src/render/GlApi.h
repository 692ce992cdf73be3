#pragma once
// The one door to GL. Every GL 1.1 and GLU call the viewer makes goes through this
// interface, so the same drawing code serves the window, the tests and a headless renderer.
#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <type_traits>

namespace kelvane {

// Parts of a frame that a backend may keep between frames (see GlApi::drawKept).
enum class KeptPart { Floor, Robot };

// What a kept part is made from, value by value: two parts with the same key are the same
// geometry in their own coordinates.
class KeptKey {
  public:
    template <class T> KeptKey& add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

class GlApi {
  public:
    virtual ~GlApi() = default;

    // Primitives (immediate mode).
    virtual void begin(GLenum mode) = 0;
    virtual void end() = 0;
    virtual void vertex3f(float x, float y, float z) = 0;
    virtual void normal3f(float x, float y, float z) = 0;
    virtual void color3f(float r, float g, float b) = 0;
    virtual void materialfv(GLenum face, GLenum pname, const float* params) = 0;
    virtual void lightfv(GLenum light, GLenum pname, const float* params) = 0;

    // Capabilities and fixed state.
    virtual void enable(GLenum cap) = 0;
    virtual void disable(GLenum cap) = 0;
    virtual void shadeModel(GLenum mode) = 0;
    virtual void clearColor(float r, float g, float b, float a) = 0;
    virtual void clearDepth(double depth) = 0;
    virtual void depthFunc(GLenum func) = 0;
    virtual void hint(GLenum target, GLenum mode) = 0;
    virtual void blendFunc(GLenum sfactor, GLenum dfactor) = 0;
    virtual void lineWidth(float width) = 0;
    virtual void clear(GLbitfield mask) = 0;
    virtual void viewport(int x, int y, int width, int height) = 0;
    virtual void flush() = 0;

    // Matrices.
    virtual void matrixMode(GLenum mode) = 0;
    virtual void loadIdentity() = 0;
    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;
    virtual void translatef(float x, float y, float z) = 0;
    virtual void rotatef(float angle, float x, float y, float z) = 0;
    virtual void rotated(double angle, double x, double y, double z) = 0;
    virtual void scalef(float x, float y, float z) = 0;
    virtual void ortho(double left, double right, double bottom, double top, double zNear,
                       double zFar) = 0;

    // GLU.
    virtual void perspective(double fovy, double aspect, double zNear, double zFar) = 0;
    virtual void lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
                        double centerZ, double upX, double upY, double upZ) = 0;

    // Geometry that stays the same while `key` does (in a frame or from frame to frame), drawn
    // under whatever model-view is in force. A backend that kept `part` for this key draws it
    // again and returns true; otherwise the caller draws it between beginKept and endKept, and
    // the backend may keep it. Immediate-mode GL keeps nothing.
    virtual bool drawKept(KeptPart, const KeptKey&) { return false; }
    virtual void beginKept(KeptPart, const KeptKey&) {}
    virtual void endKept() {}
};

// Swallows every call: measures the core's own cost and serves code paths without a context.
class NullGl final : public GlApi {
  public:
    void begin(GLenum) override {}
    void end() override {}
    void vertex3f(float, float, float) override {}
    void normal3f(float, float, float) override {}
    void color3f(float, float, float) override {}
    void materialfv(GLenum, GLenum, const float*) override {}
    void lightfv(GLenum, GLenum, const float*) override {}
    void enable(GLenum) override {}
    void disable(GLenum) override {}
    void shadeModel(GLenum) override {}
    void clearColor(float, float, float, float) override {}
    void clearDepth(double) override {}
    void depthFunc(GLenum) override {}
    void hint(GLenum, GLenum) override {}
    void blendFunc(GLenum, GLenum) override {}
    void lineWidth(float) override {}
    void clear(GLbitfield) override {}
    void viewport(int, int, int, int) override {}
    void flush() override {}
    void matrixMode(GLenum) override {}
    void loadIdentity() override {}
    void pushMatrix() override {}
    void popMatrix() override {}
    void translatef(float, float, float) override {}
    void rotatef(float, float, float, float) override {}
    void rotated(double, double, double, double) override {}
    void scalef(float, float, float) override {}
    void ortho(double, double, double, double, double, double) override {}
    void perspective(double, double, double, double) override {}
    void lookAt(double, double, double, double, double, double, double, double, double) override {}
};

} // namespace kelvane
