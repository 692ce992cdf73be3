#pragma once
// A GL context that draws into memory with Mesa's software renderer (OSMesa): no display,
// no window system. It is current from construction to destruction.
#include "snapshot/Image.h"

#include <cstdint>
#include <vector>

namespace kelvane::snapshot {

class OffscreenContext {
  public:
    // Throws Error when no context or no buffer of this size can be made.
    OffscreenContext(int width, int height);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // Waits for the drawing to end and returns the picture, top row first, as on screen.
    Image read() const;

  private:
    int width_;
    int height_;
    std::vector<std::uint8_t> buffer_; // RGBA, top row first
    void* context_ = nullptr;
};

} // namespace kelvane::snapshot
