#pragma once
// The view panel's native GL drawable: a QWindow with one OpenGL context. It renders only when
// asked (no redraw on expose except for a frame that was asked for while it was hidden) and
// reports resizes and mouse events to its owner.
#include "render/GlSurface.h"

#include <QAbstractNativeEventFilter>
#include <QWindow>

#include <functional>
#include <memory>

class QOpenGLContext;
class QDragMoveEvent;
class QDropEvent;
class QMouseEvent;
class QWheelEvent;

namespace kelvane {

class GlView : public QWindow, public GlSurface, private QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    GlView();
    ~GlView() override;

    // Creates the native window and the context and binds it. On failure returns false and
    // leaves a sentence saying why in error().
    bool createContext();
    const QString& error() const { return error_; }

    bool makeCurrent() override;
    void present() override; // swaps, only while the view is on screen
    void release() override;
    bool visible() const override { return isExposed() && !gone_; }
    void releaseContext(); // unbind and delete the context
    QOpenGLContext* context() const { return context_.get(); }

    SurfaceSize pixelSize() const override;

    // The native window was destroyed behind the toolkit's back (by another X client): no
    // frame may be drawn into it any more.
    bool nativeGone() const { return gone_; }
    std::function<void()> onNativeGone;

    std::function<void()> onResize;
    std::function<void()> onExpose; // the view came (back) on screen
    std::function<void(QMouseEvent*)> onMousePress;
    std::function<void(QMouseEvent*)> onMouseMove;
    std::function<void(QMouseEvent*)> onMouseRelease;
    std::function<void(QWheelEvent*)> onWheel;
    // Drags entering and moving over the view, and drops on it.
    std::function<void(QDragMoveEvent*)> onDrag;
    std::function<void(QDropEvent*)> onDrop;

  protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

  private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    bool stillThere(); // asks the X server, once per frame
    void markGone();

    std::unique_ptr<QOpenGLContext> context_;
    bool gone_ = false;
    QString error_;
};

} // namespace kelvane
