// A stand-in for a GL tracer such as apitrace's: preloaded in front of every library, it
// defines a few GL calls and forwards each to the next library that has it. With
// KELVANE_TEST_GL_SWALLOW_CLEAR set it drops glClear instead, as a wrongly bound call would.
#include <GL/gl.h>

#include <cstdlib>
#include <dlfcn.h>

namespace {

template <typename F> F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void glClear(GLbitfield mask) {
    if (std::getenv("KELVANE_TEST_GL_SWALLOW_CLEAR")) return;
    static const auto real = next<void (*)(GLbitfield)>("glClear");
    real(mask);
}

void glBegin(GLenum mode) {
    static const auto real = next<void (*)(GLenum)>("glBegin");
    real(mode);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    static const auto real = next<void (*)(GLint, GLint, GLsizei, GLsizei)>("glViewport");
    real(x, y, width, height);
}

void glMultMatrixd(const GLdouble* m) {
    static const auto real = next<void (*)(const GLdouble*)>("glMultMatrixd");
    real(m);
}

} // extern "C"
