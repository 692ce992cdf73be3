#pragma once
// Where GL draws: a window's context, an offscreen buffer. It is separate from GlApi, which
// only makes the calls, so any GlApi (also one that wraps another) draws on any surface.

namespace kelvane {

struct SurfaceSize {
    int width = 0, height = 0;
};

class GlSurface {
  public:
    virtual ~GlSurface() = default;
    virtual bool makeCurrent() = 0;
    virtual void present() = 0; // show the frame just drawn
    virtual void release() = 0; // unbind
    virtual bool visible() const = 0;
    // The drawable size in device pixels: what the viewport and projection cover.
    virtual SurfaceSize pixelSize() const = 0;
};

// No surface at all: always ready, nothing shown, of the size it is given. For drawing
// through an interface that needs no GL context, such as a recorder.
class NoSurface final : public GlSurface {
  public:
    explicit NoSurface(SurfaceSize size = {1, 1}) : size_(size) {}
    bool makeCurrent() override { return true; }
    void present() override {}
    void release() override {}
    bool visible() const override { return true; }
    SurfaceSize pixelSize() const override { return size_; }

  private:
    SurfaceSize size_;
};

// Binds a surface for a scope and always releases it, whatever way the scope is left.
class SurfaceBinding {
  public:
    explicit SurfaceBinding(GlSurface& surface)
        : surface_(surface), bound_(surface.makeCurrent()) {}
    ~SurfaceBinding() {
        if (bound_) surface_.release();
    }
    SurfaceBinding(const SurfaceBinding&) = delete;
    SurfaceBinding& operator=(const SurfaceBinding&) = delete;
    explicit operator bool() const { return bound_; }

  private:
    GlSurface& surface_;
    bool bound_;
};

} // namespace kelvane
