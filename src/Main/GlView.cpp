#include "Main/GlView.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWheelEvent>

namespace kelvane {

GlView::GlView() {
    setSurfaceType(QSurface::OpenGLSurface);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    // No alpha channel in the window: the clear alpha is 0, and an alpha visual would make
    // the view see-through under a compositing window manager. Blending needs only the
    // source alpha.
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(24);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setSwapInterval(0); // several frames may be drawn in one event: never wait for vblank
    setFormat(format);
}

GlView::~GlView() { releaseContext(); }

bool GlView::createContext() {
    create();
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(requestedFormat());
    if (!context->create()) {
        error_ = QStringLiteral("No OpenGL context could be created on this display.");
        return false;
    }
    if (!context->makeCurrent(this)) {
        error_ = QStringLiteral("The OpenGL context could not be bound to the view.");
        return false;
    }
    context_ = std::move(context);
    return true;
}

bool GlView::makeCurrent() { return context_ && context_->makeCurrent(this); }

void GlView::present() {
    // Swapping a window that is not on screen is undefined; the frame is simply not shown.
    if (context_ && isExposed()) context_->swapBuffers(this);
}

void GlView::release() {
    if (context_) context_->doneCurrent();
}

void GlView::releaseContext() {
    if (!context_) return;
    context_->doneCurrent();
    context_.reset();
}

QSize GlView::pixelSize() const { return size() * devicePixelRatio(); }

void GlView::exposeEvent(QExposeEvent*) {
    if (isExposed() && onExpose) onExpose();
}

void GlView::resizeEvent(QResizeEvent*) {
    if (onResize) onResize();
}

void GlView::mousePressEvent(QMouseEvent* e) {
    if (onMousePress) onMousePress(e);
}

void GlView::mouseMoveEvent(QMouseEvent* e) {
    if (onMouseMove) onMouseMove(e);
}

void GlView::mouseReleaseEvent(QMouseEvent* e) {
    if (onMouseRelease) onMouseRelease(e);
}

void GlView::wheelEvent(QWheelEvent* e) {
    if (onWheel) onWheel(e);
}

} // namespace kelvane
