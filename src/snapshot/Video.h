#pragma once
// Video files of the viewer's frames, encoded with FFmpeg's libraries at a fixed frame rate.
// The file's extension chooses the format:
//   .mp4   H.264 (libx264) in MP4, 4:2:0. H.264 in 4:2:0 needs even sides, so an odd width or
//          height gets one more column or row that repeats the edge (681x304 becomes 682x304);
//          the picture is never scaled.
//   .webm  VP9 (libvpx) in WebM, 4:2:0, at the exact size.
//   .gif   an endlessly looping GIF at the exact size, each frame with its own 256 colours
//          chosen from the frame (median cut), without dithering.
// The video goes to a temporary file beside the target and is renamed over it by finish();
// a writer destroyed before that, or a failure, leaves no file behind.
#include "snapshot/FrameSink.h"

#include <memory>
#include <string>

namespace kelvane::snapshot {

inline constexpr int kVideoFrameRate = 20; // the robot test's ticks a second

enum class VideoFormat { Mp4, WebM, Gif };

// The format that `path`'s extension names (in any case). Throws Error for any other.
VideoFormat videoFormatOf(const std::string& path);

class VideoWriter final : public FrameSink {
  public:
    // Throws Error when the format is unknown, its encoder is missing or the file cannot be
    // made.
    VideoWriter(const std::string& path, int width, int height);
    ~VideoWriter() override;

    // `frame` must have the size given at construction.
    void write(const Image& frame) override;
    void finish() override;

    // The size the video holds, which for MP4 may be one pixel more than asked.
    int videoWidth() const;
    int videoHeight() const;

  private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
};

} // namespace kelvane::snapshot
