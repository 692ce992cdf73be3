/*
 * Forwards each GL call to the wrapped interface and then drains glGetError, recording every error
 * under the name of the call. begin checks before forwarding, so errors left by code outside this
 * interface are labelled "before begin" and not blamed on begin. It then sets inBegin_, which
 * turns every check into a no-op until end clears it and checks once under "begin/end". describe
 * turns the collected errors into text.
 */
#include "render/CheckedGl.h"

#include <cstdio>

namespace kelvane {

// Nothing is recorded between begin and end, since calling glGetError there is itself an error;
// outside, the loop drains every pending flag, one per glGetError call, until GL_NO_ERROR comes
// back.
void CheckedGl::check(const char* call) {
    if (inBegin_) return;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        errors_.push_back({call, e});
}

std::string CheckedGl::describe() const {
    std::string out;
    for (const Error& e : errors_) {
        char code[16];
        // Sixteen bytes hold "0x", up to eight hex digits of a 32-bit code and the terminator; a
        // code of 0x0500 raised under enable yields the line "enable: GL error 0x0500".
        std::snprintf(code, sizeof code, "0x%04X", e.code);
        out += e.call + ": GL error " + code + "\n";
    }
    return out;
}

void CheckedGl::begin(GLenum mode) {
    check("before begin"); // whatever came in from outside this interface
    gl_.begin(mode);
    // Set only after forwarding, so the check above ran outside the pair; from here on, every
    // checked call skips its check.
    inBegin_ = true;
}

void CheckedGl::end() {
    gl_.end();
    // Cleared before checking so that this check is not skipped; errors raised anywhere inside the
    // pair, or by end itself, all appear under this one label.
    inBegin_ = false;
    check("begin/end");
}

// Calls allowed between begin and end are checked only outside it.
void CheckedGl::color3f(float r, float g, float b) {
    gl_.color3f(r, g, b);
    check("color3f");
}
void CheckedGl::materialfv(GLenum face, GLenum pname, const float* params) {
    gl_.materialfv(face, pname, params);
    check("materialfv");
}
void CheckedGl::lightfv(GLenum light, GLenum pname, const float* params) {
    gl_.lightfv(light, pname, params);
    check("lightfv");
}
void CheckedGl::enable(GLenum cap) {
    gl_.enable(cap);
    check("enable");
}
void CheckedGl::disable(GLenum cap) {
    gl_.disable(cap);
    check("disable");
}
void CheckedGl::shadeModel(GLenum mode) {
    gl_.shadeModel(mode);
    check("shadeModel");
}
void CheckedGl::clearColor(float r, float g, float b, float a) {
    gl_.clearColor(r, g, b, a);
    check("clearColor");
}
void CheckedGl::clearDepth(double depth) {
    gl_.clearDepth(depth);
    check("clearDepth");
}
void CheckedGl::depthFunc(GLenum func) {
    gl_.depthFunc(func);
    check("depthFunc");
}
void CheckedGl::hint(GLenum target, GLenum mode) {
    gl_.hint(target, mode);
    check("hint");
}
void CheckedGl::blendFunc(GLenum sfactor, GLenum dfactor) {
    gl_.blendFunc(sfactor, dfactor);
    check("blendFunc");
}
void CheckedGl::lineWidth(float width) {
    gl_.lineWidth(width);
    check("lineWidth");
}
void CheckedGl::clear(GLbitfield mask) {
    gl_.clear(mask);
    check("clear");
}
void CheckedGl::viewport(int x, int y, int width, int height) {
    gl_.viewport(x, y, width, height);
    check("viewport");
}
void CheckedGl::flush() {
    gl_.flush();
    check("flush");
}
void CheckedGl::matrixMode(GLenum mode) {
    gl_.matrixMode(mode);
    check("matrixMode");
}
void CheckedGl::loadIdentity() {
    gl_.loadIdentity();
    check("loadIdentity");
}
void CheckedGl::pushMatrix() {
    gl_.pushMatrix();
    check("pushMatrix");
}
void CheckedGl::popMatrix() {
    gl_.popMatrix();
    check("popMatrix");
}
void CheckedGl::translatef(float x, float y, float z) {
    gl_.translatef(x, y, z);
    check("translatef");
}
void CheckedGl::rotatef(float angle, float x, float y, float z) {
    gl_.rotatef(angle, x, y, z);
    check("rotatef");
}
void CheckedGl::rotated(double angle, double x, double y, double z) {
    gl_.rotated(angle, x, y, z);
    check("rotated");
}
void CheckedGl::scalef(float x, float y, float z) {
    gl_.scalef(x, y, z);
    check("scalef");
}
void CheckedGl::ortho(double l, double r, double b, double t, double n, double f) {
    gl_.ortho(l, r, b, t, n, f);
    check("ortho");
}
void CheckedGl::perspective(double fovy, double aspect, double zNear, double zFar) {
    gl_.perspective(fovy, aspect, zNear, zFar);
    check("perspective");
}
void CheckedGl::lookAt(double ex, double ey, double ez, double cx, double cy, double cz, double ux,
                       double uy, double uz) {
    gl_.lookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz);
    check("lookAt");
}

} // namespace kelvane
