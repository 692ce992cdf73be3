#include "snapshot/GlBinding.h"

#include <GL/osmesa.h>

#include <dlfcn.h>

namespace kelvane::snapshot {

std::string glBindingProblem() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&OSMesaCreateContextAttribs), &info) || !info.dli_fname)
        return "cannot find Mesa's offscreen library in this program";
    void* osmesa = ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!osmesa) return "cannot open Mesa's offscreen library " + std::string(info.dli_fname);
    std::string problem;
    // A few calls of the drawing code, and one that GLU makes on its behalf.
    for (const char* name : {"glBegin", "glViewport", "glLightfv", "glMultMatrixd"}) {
        void* own = ::dlsym(osmesa, name);
        void* bound = ::dlsym(RTLD_DEFAULT, name);
        if (!own || own != bound) {
            Dl_info where{};
            ::dladdr(bound, &where);
            problem = std::string("the GL call ") + name + " reaches " +
                      (where.dli_fname ? where.dli_fname : "no library") + " instead of " +
                      info.dli_fname + "; link Mesa's offscreen library before GL and GLU";
            break;
        }
    }
    ::dlclose(osmesa);
    return problem;
}

} // namespace kelvane::snapshot
