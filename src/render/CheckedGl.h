/*
 * Makes a GlApi that forwards every call to another one and keeps the GL errors raised along the
 * way. The inner interface is either borrowed by reference or owned through owned_, and gl_ names
 * the one in use in both cases. errors() exposes the raw list and describe() gives the same list
 * as text; nothing here ever empties it.
 */
#pragma once
// Wraps another GL interface and asks GL for its error after every call made outside
// begin/end (where glGetError itself is not allowed). Each error is kept with the call that
// raised it, so a test can demand a run without any.
#include "render/GlApi.h"

#include <memory>
#include <string>
#include <vector>

namespace kelvane {

class CheckedGl final : public GlApi {
  public:
    struct Error {
        std::string call;
        GLenum code;
    };

    // The borrowed interface must outlive this wrapper; owned_ stays empty.
    explicit CheckedGl(GlApi& inner) : gl_(inner) {}
    // owned_ is declared before gl_, so it is initialised first and gl_ binds to a live object;
    // reordering these members would bind the reference through an empty pointer.
    explicit CheckedGl(std::unique_ptr<GlApi> inner) : owned_(std::move(inner)), gl_(*owned_) {}
    const std::vector<Error>& errors() const { return errors_; }
    std::string describe() const; // one line per error

    void begin(GLenum mode) override;
    void end() override;
    // Forwarded without a check: these calls come between begin and end, where check would return
    // at once anyway.
    void vertex3f(float x, float y, float z) override { gl_.vertex3f(x, y, z); }
    void normal3f(float x, float y, float z) override { gl_.normal3f(x, y, z); }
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

  private:
    void check(const char* call);

    std::unique_ptr<GlApi> owned_;
    GlApi& gl_;
    // True from begin until end; while it is set, check returns without asking GL.
    bool inBegin_ = false;
    std::vector<Error> errors_;
};

} // namespace kelvane
