#include "Main/GlView.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <xcb/xcb.h>

#include <cstdlib>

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
    if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

GlView::~GlView() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    releaseContext();
}

namespace {

xcb_connection_t* xcbConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

bool GlView::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (gone_ || type != "xcb_generic_event_t" || !handle()) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
    // The view, or the window it is embedded in: destroying that takes the view with it.
    const auto destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
    for (const QWindow* w = this; w; w = w->parent())
        if (w->handle() && destroyed == w->winId()) markGone();
    return false;
}

// The destroy event may still be on its way while a frame is drawn; Mesa's software renderer
// does not survive drawing into a window that no longer exists, so each frame asks first.
bool GlView::stillThere() {
    if (gone_) return false;
    xcb_connection_t* c = xcbConnection();
    if (!c || !handle()) return true; // not on X: nothing to ask
    const auto cookie = xcb_get_geometry(c, static_cast<xcb_drawable_t>(winId()));
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, cookie, &error);
    std::free(reply);
    if (error) {
        std::free(error);
        markGone();
    }
    return !gone_;
}

void GlView::markGone() {
    if (gone_) return;
    gone_ = true;
    if (onNativeGone) onNativeGone();
}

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

bool GlView::makeCurrent() { return context_ && stillThere() && context_->makeCurrent(this); }

void GlView::present() {
    // Swapping a window that is not on screen is undefined; the frame is simply not shown.
    // makeCurrent asked the X server for this frame, and no event has been handled since.
    if (context_ && isExposed() && !gone_) context_->swapBuffers(this);
}

void GlView::release() {
    if (context_) context_->doneCurrent();
}

void GlView::releaseContext() {
    if (!context_) return;
    context_->doneCurrent();
    context_.reset();
}

SurfaceSize GlView::pixelSize() const {
    const QSize pixels = size() * devicePixelRatio();
    return {pixels.width(), pixels.height()};
}

bool GlView::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (onDrag) onDrag(static_cast<QDragMoveEvent*>(e));
        return true;
    case QEvent::Drop:
        if (onDrop) onDrop(static_cast<QDropEvent*>(e));
        return true;
    default: return QWindow::event(e);
    }
}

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
