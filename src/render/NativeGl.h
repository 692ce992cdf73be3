/*
 * Declares the backend that overrides every pure call of GlApi with a direct libGL or GLU call. It
 * keeps the default drawKept, which returns false for every part, so callers draw kept geometry
 * themselves each time between beginKept and endKept, which do nothing here.
 */
#pragma once
#include "render/GlApi.h"

namespace kelvane {

// Calls the system's libGL and GLU directly; a context must be current.
class NativeGl final : public GlApi {
  public:
    // begin and end must pair, with no other begin in between.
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
    // Sets the pixel rectangle GL draws into; it is not part of any matrix stack.
    void viewport(int x, int y, int width, int height) override;
    void flush() override;
    void matrixMode(GLenum mode) override;
    void loadIdentity() override;
    void pushMatrix() override;
    // Each push needs a matching pop, and GL's matrix stacks have a fixed depth.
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
};

} // namespace kelvane
