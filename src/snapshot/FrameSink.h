#pragma once
// Where a run of frames goes: numbered PNG files or a video. The robot test's cycle and any
// other source of frames feed one of these, one frame after another, all of one size.
#include "snapshot/Image.h"
#include "snapshot/OutputFile.h"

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

// frame-00.png, frame-01.png, ... in a directory, which is made if it is missing. The folder
// changes only when the whole set is written: finish() puts every file in place at once.
class PngSequenceWriter final : public FrameSink {
  public:
    // Throws Error when the directory cannot be made or a frame's name is taken by something
    // other than a file.
    PngSequenceWriter(const std::string& dir, int frames);
    void write(const Image& frame) override;
    void finish() override;
    const OutputFolder& folder() const { return folder_; }

  private:
    OutputFolder folder_;
    std::size_t next_ = 0;
};

} // namespace kelvane::snapshot
