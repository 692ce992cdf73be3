#pragma once
// Frames drawn in the view's own GL context into a buffer of their own and read back: what
// the view shows, and its size, stay as they are. For exports made from the window.
#include "snapshot/Image.h"

#include <QString>

#include <cstdint>

namespace kelvane {

class GlView;

class OffscreenFrames {
  public:
    // A colour and depth buffer of this size in device pixels; error() says why when it
    // cannot be made.
    OffscreenFrames(GlView& view, int width, int height);
    ~OffscreenFrames();
    OffscreenFrames(const OffscreenFrames&) = delete;
    OffscreenFrames& operator=(const OffscreenFrames&) = delete;

    bool ready() const { return framebuffer_ != 0; }
    const QString& error() const { return error_; }

    // Makes the context current with drawing going into the buffer; false when it cannot.
    bool bind();
    // The picture drawn, top row first, as RGB.
    snapshot::Image read();
    // The context back on the view's own buffer, and released.
    void release();

  private:
    GlView& view_;
    int width_, height_;
    unsigned framebuffer_ = 0;
    unsigned renderbuffers_[2] = {0, 0}; // colour, depth
    QString error_;
};

} // namespace kelvane
