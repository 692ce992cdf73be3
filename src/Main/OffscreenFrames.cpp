/*
 * Draws frames off screen in the view's own GL context. The constructor builds a framebuffer with
 * a colour and a depth renderbuffer of the given size, or leaves error_ set and no framebuffer.
 * bind makes the context current and directs drawing into it; read copies the pixels out; release
 * returns the context to the window's framebuffer and unbinds it. The destructor makes the view
 * current itself, so it frees nothing once the view's context is gone.
 */
#include "Main/OffscreenFrames.h"

#include "Main/GlView.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace kelvane {
namespace {

// Desktop GL's sized formats; the functions are those every GL 3.0 or extended 2.x context has.
constexpr GLenum kRgb8 = 0x8051;
constexpr GLenum kDepth24 = 0x81A6;

} // namespace

OffscreenFrames::OffscreenFrames(GlView& view, int width, int height)
    : view_(view), width_(width), height_(height) {
    // A non-positive size, a missing context, or a view whose native window is gone stops here,
    // before any GL call.
    if (width <= 0 || height <= 0 || !view.context() || !view.makeCurrent()) {
        error_ = QStringLiteral("The view's OpenGL context is not available.");
        return;
    }
    QOpenGLContext* context = view.context();
    QOpenGLFunctions* f = context->functions();
    // Framebuffer objects are core from GL 3.0, so an older context needs the extension.
    if (!context->hasExtension("GL_ARB_framebuffer_object") && context->format().majorVersion() < 3) {
        error_ = QStringLiteral("This OpenGL driver cannot draw frames off screen.");
        view.release();
        return;
    }
    f->glGenRenderbuffers(2, renderbuffers_);
    f->glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
    f->glRenderbufferStorage(GL_RENDERBUFFER, kRgb8, width, height);
    f->glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
    f->glRenderbufferStorage(GL_RENDERBUFFER, kDepth24, width, height);
    f->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    GLuint framebuffer = 0;
    f->glGenFramebuffers(1, &framebuffer);
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                 renderbuffers_[0]);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                 renderbuffers_[1]);
    const bool complete = f->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The window's framebuffer is bound again whatever the check said, so the view draws as
    // before.
    f->glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebufferObject());
    if (complete)
        framebuffer_ = framebuffer;
    else {
        // framebuffer_ stays 0, so bind refuses; the renderbuffers are still deleted by the
        // destructor.
        f->glDeleteFramebuffers(1, &framebuffer);
        error_ = QStringLiteral("No off-screen buffer of %1x%2 pixels could be made.")
                     .arg(width)
                     .arg(height);
    }
    view.release();
}

OffscreenFrames::~OffscreenFrames() {
    if (!view_.context() || !view_.makeCurrent()) return;
    QOpenGLFunctions* f = view_.context()->functions();
    if (framebuffer_) f->glDeleteFramebuffers(1, &framebuffer_);
    f->glDeleteRenderbuffers(2, renderbuffers_);
    view_.release();
}

bool OffscreenFrames::bind() {
    if (!framebuffer_ || !view_.makeCurrent()) return false;
    view_.context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

snapshot::Image OffscreenFrames::read() {
    // Widened before multiplying so a large size cannot overflow int: 640x480 takes 1,228,800
    // bytes.
    std::vector<std::uint8_t> rgba(std::size_t(width_) * height_ * 4);
    QOpenGLFunctions* f = view_.context()->functions();
    f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL reads from the bottom-left corner, so the first row is the picture's bottom one.
    f->glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return snapshot::fromRgba(rgba.data(), width_, height_, snapshot::Rows::BottomUp);
}

void OffscreenFrames::release() {
    // Does nothing unless the view's context is current, so a second release or one after a failed
    // bind is harmless.
    if (QOpenGLContext* context = view_.context(); context && QOpenGLContext::currentContext() == context) {
        context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebufferObject());
        view_.release();
    }
}

} // namespace kelvane
