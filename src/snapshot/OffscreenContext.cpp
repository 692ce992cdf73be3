/*
 * Creates an OSMesa software GL context that draws into a memory buffer this object owns, and
 * copies that buffer out as an Image. The constructor creates the context, binds it to buffer_ and
 * checks the GL binding. Every failure releases what was already made and throws Error, so the
 * constructor only returns with the context current on buffer_. read copies buffer_ with no flip,
 * because the row order is set to top-down at construction.
 */
#include "snapshot/OffscreenContext.h"

#include "snapshot/GlBinding.h"

#include <GL/osmesa.h>

#include <string>

namespace kelvane::snapshot {

OffscreenContext::OffscreenContext(int width, int height) : width_(width), height_(height) {
    // The window asks for RGBA 8-8-8-8 and a 24-bit depth buffer; match it.
    const int attributes[] = {OSMESA_FORMAT,
                              OSMESA_RGBA,
                              OSMESA_DEPTH_BITS,
                              24,
                              OSMESA_STENCIL_BITS,
                              0,
                              OSMESA_ACCUM_BITS,
                              0,
                              OSMESA_PROFILE,
                              OSMESA_COMPAT_PROFILE,
                              0};
    OSMesaContext ctx = OSMesaCreateContextAttribs(attributes, nullptr);
    if (!ctx) throw Error("cannot create an offscreen GL context (OSMesa)");
    context_ = ctx;
    // Four bytes a pixel, RGBA, so 681x304 needs 828,096 bytes. The multiplication is done in
    // size_t.
    buffer_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    if (!OSMesaMakeCurrent(ctx, buffer_.data(), GL_UNSIGNED_BYTE, width, height)) {
        // A destructor does not run for a constructor that throws, so each failure path destroys
        // the context itself.
        OSMesaDestroyContext(ctx);
        context_ = nullptr;
        throw Error("cannot draw a picture of " + std::to_string(width) + "x" +
                    std::to_string(height) + " pixels offscreen");
    }
    OSMesaPixelStore(OSMESA_Y_UP, 0); // rows top to bottom, as a picture file holds them
    // glBindingProblem is given the buffer; any non-empty text means the context cannot be used,
    // and it is unbound before it is destroyed, as in the destructor.
    if (const std::string problem = glBindingProblem(buffer_.data()); !problem.empty()) {
        OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
        OSMesaDestroyContext(ctx);
        context_ = nullptr;
        throw Error("cannot draw offscreen: " + problem);
    }
}

OffscreenContext::~OffscreenContext() {
    if (context_) {
        OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
        OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
    }
}

Image OffscreenContext::read() const {
    // OSMesa renders straight into buffer_, so glFinish is what guarantees that every queued
    // command has landed before the bytes are copied.
    glFinish();
    return fromRgba(buffer_.data(), width_, height_, Rows::TopDown);
}

} // namespace kelvane::snapshot
