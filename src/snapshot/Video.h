#pragma once
// Video files of the viewer's frames, encoded with FFmpeg's libraries at a frame rate chosen
// when the video starts (20 a second, one frame a tick, unless told otherwise).
// The file's extension chooses the format, unless the caller names one (for "-" or a pipe):
//   .mp4   H.264 (libx264) in MP4, 4:2:0. H.264 in 4:2:0 needs even sides, so an odd width or
//          height gets one more column or row that repeats the edge (681x304 becomes 682x304);
//          the picture is never scaled.
//   .webm  VP9 (libvpx) in WebM, 4:2:0, at the exact size.
//   .gif   an endlessly looping GIF at the exact size, each frame with its own 256 colours
//          chosen from the frame (median cut), without dithering.
// MP4 and WebM frames hold at most kMaxVideoMacroblocks blocks of 16x16 (see videoSizeProblem).
// The video goes to a temporary file beside the target and is renamed over it by finish();
// a writer destroyed before that, or a failure, leaves no file behind. A stream (a pipe,
// standard output, a device) is written as it comes; an MP4 there is fragmented.
#include "snapshot/FrameSink.h"

#include <memory>
#include <string>
#include <string_view>

namespace kelvane::snapshot {

enum class VideoFormat { Mp4, WebM, Gif };

inline constexpr int kVideoFrameRate = 20; // the robot test's ticks a second

// How a video is encoded: its frames a second, and for MP4 and WebM a quality from 1
// (smallest file) to 100 (best picture), mapped onto the encoder's constant-quality factor:
// H.264's CRF 51 to 10 (75 gives 20), VP9's 63 to 22 (75 gives 32). A GIF keeps its pixels.
struct VideoSettings {
    int fps = kVideoFrameRate;
    int quality = 75;
};

// The encoder's constant-quality factor (CRF) for a quality of 1 to 100.
int videoCrf(VideoFormat format, int quality);


// The format `named` (mp4, webm or gif, as --format gives it) or else the one that `path`'s
// extension names (in any case). Throws Error for any other, and for a name without either.
VideoFormat videoFormatOf(const std::string& path, std::string_view named = {});

// The most 16x16 blocks a frame of an MP4 or WebM video may hold (4096x2304 pixels).
inline constexpr long long kMaxVideoMacroblocks = 36864;

// Why a video of this format cannot have this size, or empty.
std::string videoSizeProblem(VideoFormat format, int width, int height);

class VideoWriter final : public FrameSink {
  public:
    // Throws Error when the format is unknown, its encoder is missing or the file cannot be
    // made.
    VideoWriter(const std::string& path, int width, int height, std::string_view format = {},
                VideoSettings settings = {});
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
