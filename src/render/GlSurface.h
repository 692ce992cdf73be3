#pragma once
// Where GL draws: a window's context, an offscreen buffer. It is separate from GlApi, which
// only makes the calls, so any GlApi (also one that wraps another) draws on any surface.

namespace kelvane {

class GlSurface {
  public:
    virtual ~GlSurface() = default;
    virtual bool makeCurrent() = 0;
    virtual void present() = 0; // show the frame just drawn
    virtual void release() = 0; // unbind
    virtual bool visible() const = 0;
};

// No surface at all: always ready, nothing shown. For drawing through an interface that needs
// no GL context, such as a recorder.
class NoSurface final : public GlSurface {
  public:
    bool makeCurrent() override { return true; }
    void present() override {}
    void release() override {}
    bool visible() const override { return true; }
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
