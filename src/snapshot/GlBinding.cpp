/*
 * Checks that both this program's GL calls and GLU's reach the offscreen context, by clearing to a
 * colour and building a matrix and then reading each back.
 */
#include "snapshot/GlBinding.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>
#include <dlfcn.h>

namespace kelvane::snapshot {
namespace {

std::string libraryOf(const char* name) {
    Dl_info where{};
    void* bound = ::dlsym(RTLD_DEFAULT, name);
    // dlsym with RTLD_DEFAULT finds the definition the dynamic linker uses and dladdr names the
    // file it lies in; either lookup failing gives "no library".
    return bound && ::dladdr(bound, &where) && where.dli_fname ? where.dli_fname : "no library";
}

} // namespace

std::string glBindingProblem(const std::uint8_t* pixels) {
    constexpr std::uint8_t kProbe[3] = {51, 102, 153};
    glClearColor(kProbe[0] / 255.0f, kProbe[1] / 255.0f, kProbe[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, 4.0, 0.0, 4.0); // a scale of 2/4 on x
    GLdouble matrix[16] = {};
    // gluOrtho2D's x scale is 2 / (4 - 0) = 0.5, which matrix[0] must hold if GLU's calls landed.
    glGetDoublev(GL_PROJECTION_MATRIX, matrix);
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Makes the clear complete before its pixels are read.
    glFinish();
    bool cleared = true;
    for (int k = 0; k < 3; ++k)
        cleared = cleared && std::abs(pixels[k] - kProbe[k]) <= 1;
    if (!cleared || std::abs(matrix[0] - 0.5) > 1e-9)
        return std::string("the GL calls ") + (cleared ? "GLU makes" : "of this program") +
               " do not draw into Mesa's offscreen context (glClear is taken from " +
               libraryOf("glClear") + ", glMultMatrixd from " + libraryOf("glMultMatrixd") +
               "); link Mesa's offscreen library before GL and GLU";
    return {};
}

} // namespace kelvane::snapshot
