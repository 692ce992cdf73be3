#pragma once
// Where a run of frames goes: numbered PNG files or a video. The robot test's cycle and any
// other source of frames feed one of these, one frame after another, all of one size.
#include "snapshot/Image.h"

#include <string>

namespace kelvane::snapshot {

class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // Throws Error when the frame cannot be stored.
    virtual void write(const Image& frame) = 0;
    // Completes the output; a sink destroyed without it leaves no partial output behind
    // where it can.
    virtual void finish() = 0;
};

// frame-00.png, frame-01.png, ... in a directory, which is made if it is missing.
class PngSequenceWriter final : public FrameSink {
  public:
    // Throws Error when the directory cannot be made.
    explicit PngSequenceWriter(std::string dir);
    void write(const Image& frame) override;
    void finish() override {}

  private:
    std::string dir_;
    int next_ = 0;
};

} // namespace kelvane::snapshot
