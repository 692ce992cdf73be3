/*
 * Carries each GlApi call straight to the matching GL 1.1 function, and perspective and lookAt to
 * GLU. Nothing is checked or kept, so every call acts on whatever context is current, in the order
 * the calls are made.
 */
#include "render/NativeGl.h"

#include <GL/glu.h>

namespace kelvane {

// Between glBegin and glEnd, GL accepts only vertex-level calls such as vertex3f, normal3f,
// color3f and materialfv. Other state calls there are errors.
void NativeGl::begin(GLenum mode) { glBegin(mode); }
void NativeGl::end() { glEnd(); }
void NativeGl::vertex3f(float x, float y, float z) { glVertex3f(x, y, z); }
void NativeGl::normal3f(float x, float y, float z) { glNormal3f(x, y, z); }
void NativeGl::color3f(float r, float g, float b) { glColor3f(r, g, b); }
void NativeGl::materialfv(GLenum face, GLenum pname, const float* params) {
    glMaterialfv(face, pname, params);
}
void NativeGl::lightfv(GLenum light, GLenum pname, const float* params) {
    glLightfv(light, pname, params);
}
void NativeGl::enable(GLenum cap) { glEnable(cap); }
void NativeGl::disable(GLenum cap) { glDisable(cap); }
void NativeGl::shadeModel(GLenum mode) { glShadeModel(mode); }
void NativeGl::clearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void NativeGl::clearDepth(double depth) { glClearDepth(depth); }
void NativeGl::depthFunc(GLenum func) { glDepthFunc(func); }
void NativeGl::hint(GLenum target, GLenum mode) { glHint(target, mode); }
void NativeGl::blendFunc(GLenum sfactor, GLenum dfactor) { glBlendFunc(sfactor, dfactor); }
void NativeGl::lineWidth(float width) { glLineWidth(width); }
void NativeGl::clear(GLbitfield mask) { glClear(mask); }
void NativeGl::viewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }
void NativeGl::flush() { glFlush(); }
void NativeGl::matrixMode(GLenum mode) { glMatrixMode(mode); }
void NativeGl::loadIdentity() { glLoadIdentity(); }
void NativeGl::pushMatrix() { glPushMatrix(); }
void NativeGl::popMatrix() { glPopMatrix(); }
void NativeGl::translatef(float x, float y, float z) { glTranslatef(x, y, z); }
void NativeGl::rotatef(float angle, float x, float y, float z) { glRotatef(angle, x, y, z); }
// Unlike rotatef, this passes the angle and axis to GL in double precision.
void NativeGl::rotated(double angle, double x, double y, double z) { glRotated(angle, x, y, z); }
void NativeGl::scalef(float x, float y, float z) { glScalef(x, y, z); }
void NativeGl::ortho(double left, double right, double bottom, double top, double zNear,
                     double zFar) {
    // glOrtho multiplies the current matrix rather than replacing it, so a fresh projection needs
    // matrixMode and loadIdentity first.
    glOrtho(left, right, bottom, top, zNear, zFar);
}
void NativeGl::perspective(double fovy, double aspect, double zNear, double zFar) {
    // gluPerspective likewise multiplies onto the current matrix; fovy is in degrees.
    gluPerspective(fovy, aspect, zNear, zFar);
}
void NativeGl::lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
                      double centerZ, double upX, double upY, double upZ) {
    // gluLookAt also multiplies the current matrix, so it composes with whatever is already
    // loaded.
    gluLookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
}

} // namespace kelvane
