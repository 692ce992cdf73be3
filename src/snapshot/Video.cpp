#include "snapshot/Video.h"

#include "snapshot/OutputFile.h"
#include "state/Messages.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <unistd.h>
#include <vector>

namespace kelvane::snapshot {
namespace {

std::string avError(int err) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, text, sizeof text);
    return text;
}

std::string lowerExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

struct FormatTraits {
    const char* muxer;
    const char* encoder;
    AVPixelFormat pixels;
};

FormatTraits traitsOf(VideoFormat format) {
    switch (format) {
    case VideoFormat::Mp4: return {"mp4", "libx264", AV_PIX_FMT_YUV420P};
    case VideoFormat::WebM: return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P};
    case VideoFormat::Gif: return {"gif", "gif", AV_PIX_FMT_PAL8};
    }
    return {};
}

// ---- GIF colours ------------------------------------------------------------------------
// The frames are flat and smoothly lit surfaces with few distinct colours, so a palette fitted
// to the frame by median cut over a 5-bit-a-channel histogram keeps them close without the
// noise of dithering. The first frame's palette is kept while it fits a frame nearly as well
// as the frame's own: an unchanged palette lets the encoder store only the changed part.

constexpr int kCellBits = 5;
constexpr int kCells = 1 << (3 * kCellBits);

struct Cell {
    std::uint64_t count = 0;
    std::array<std::uint64_t, 3> sum{}; // of the 8-bit channels
    std::array<double, 3> mean() const {
        const double n = static_cast<double>(count);
        return {sum[0] / n, sum[1] / n, sum[2] / n};
    }
};

struct Palette {
    std::array<std::uint32_t, 256> colors{}; // 0xAARRGGBB as PAL8 frames hold them
    std::size_t size = 0;                    // entries in use
};
// One entry stays unused: the encoder marks the pixels that did not change since the last
// frame with an index no pixel uses, which shrinks a GIF several times.
constexpr std::size_t kColors = 255;

int cellOf(const std::uint8_t* p) {
    constexpr int shift = 8 - kCellBits;
    return (p[0] >> shift) << (2 * kCellBits) | (p[1] >> shift) << kCellBits | (p[2] >> shift);
}

class GifColors {
  public:
    // Fills `indices` (width*height) and `palette` for one RGB frame.
    void quantize(const std::uint8_t* rgb, std::size_t pixels, std::uint8_t* indices,
                  Palette& palette) {
        std::fill(cells_.begin(), cells_.end(), Cell{});
        used_.clear();
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* p = rgb + i * 3;
            Cell& c = cells_[static_cast<std::size_t>(cellOf(p))];
            if (c.count == 0) used_.push_back(cellOf(p));
            ++c.count;
            for (int k = 0; k < 3; ++k)
                c.sum[static_cast<std::size_t>(k)] += p[k];
        }
        const Palette fitted = medianCut();
        std::vector<std::uint8_t> fittedMap, firstMap;
        const double fittedError = map(fitted, fittedMap);
        bool useFirst = false;
        if (first_) {
            const double firstError = map(*first_, firstMap);
            useFirst = firstError <= 1.25 * fittedError + 4.0;
        } else {
            first_ = fitted;
        }
        palette = useFirst ? *first_ : fitted;
        const std::vector<std::uint8_t>& chosen = useFirst ? firstMap : fittedMap;
        for (std::size_t u = 0; u < used_.size(); ++u)
            lut_[static_cast<std::size_t>(used_[u])] = chosen[u];
        for (std::size_t i = 0; i < pixels; ++i)
            indices[i] = lut_[static_cast<std::size_t>(cellOf(rgb + i * 3))];
    }

  private:
    struct Box {
        std::size_t begin, end;
        double error;
        int axis;
    };

    Box measure(std::size_t begin, std::size_t end) const {
        double n = 0;
        std::array<double, 3> s{}, s2{};
        for (std::size_t i = begin; i < end; ++i) {
            const Cell& c = cells_[static_cast<std::size_t>(used_[i])];
            const auto m = c.mean();
            const double w = static_cast<double>(c.count);
            n += w;
            for (std::size_t k = 0; k < 3; ++k) {
                s[k] += w * m[k];
                s2[k] += w * m[k] * m[k];
            }
        }
        Box box{begin, end, 0.0, 0};
        double widest = -1;
        for (std::size_t k = 0; k < 3; ++k) {
            const double spread = s2[k] - s[k] * s[k] / n; // n times the variance
            box.error += spread;
            if (spread > widest) widest = spread, box.axis = static_cast<int>(k);
        }
        return box;
    }

    Palette medianCut() {
        std::vector<Box> boxes{measure(0, used_.size())};
        while (boxes.size() < kColors) {
            auto worst =
                std::max_element(boxes.begin(), boxes.end(),
                                 [](const Box& a, const Box& b) { return a.error < b.error; });
            if (worst->end - worst->begin < 2 || worst->error <= 0) break;
            const Box box = *worst;
            const auto axis = static_cast<std::size_t>(box.axis);
            auto first = used_.begin() + static_cast<std::ptrdiff_t>(box.begin);
            auto last = used_.begin() + static_cast<std::ptrdiff_t>(box.end);
            std::sort(first, last, [&](int a, int b) {
                return cells_[static_cast<std::size_t>(a)].mean()[axis] <
                       cells_[static_cast<std::size_t>(b)].mean()[axis];
            });
            std::uint64_t total = 0, below = 0;
            for (auto it = first; it != last; ++it)
                total += cells_[static_cast<std::size_t>(*it)].count;
            std::size_t split = box.begin + 1;
            for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
                below += cells_[static_cast<std::size_t>(used_[i])].count;
                split = i + 1;
                if (2 * below >= total) break;
            }
            *worst = measure(box.begin, split);
            boxes.push_back(measure(split, box.end));
        }
        Palette palette;
        palette.colors.fill(0xFF000000u);
        palette.size = boxes.size();
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            std::uint64_t n = 0;
            std::array<std::uint64_t, 3> s{};
            for (std::size_t i = boxes[b].begin; i < boxes[b].end; ++i) {
                const Cell& c = cells_[static_cast<std::size_t>(used_[i])];
                n += c.count;
                for (std::size_t k = 0; k < 3; ++k)
                    s[k] += c.sum[k];
            }
            std::uint32_t rgb = 0;
            for (std::size_t k = 0; k < 3; ++k)
                rgb = rgb << 8 | static_cast<std::uint32_t>((s[k] + n / 2) / n);
            palette.colors[b] = 0xFF000000u | rgb;
        }
        return palette;
    }

    // The nearest entry for each used cell; returns the mean squared distance per pixel.
    double map(const Palette& palette, std::vector<std::uint8_t>& out) const {
        out.resize(used_.size());
        double error = 0, pixels = 0;
        for (std::size_t u = 0; u < used_.size(); ++u) {
            const Cell& c = cells_[static_cast<std::size_t>(used_[u])];
            const auto m = c.mean();
            double best = std::numeric_limits<double>::max();
            for (std::size_t e = 0; e < palette.size; ++e) {
                const std::uint32_t color = palette.colors[e];
                const double dr = m[0] - ((color >> 16) & 0xFF);
                const double dg = m[1] - ((color >> 8) & 0xFF);
                const double db = m[2] - (color & 0xFF);
                const double d = dr * dr + dg * dg + db * db;
                if (d < best) best = d, out[u] = static_cast<std::uint8_t>(e);
            }
            error += best * static_cast<double>(c.count);
            pixels += static_cast<double>(c.count);
        }
        return pixels > 0 ? error / pixels : 0.0;
    }

    std::vector<Cell> cells_ = std::vector<Cell>(kCells);
    std::vector<std::uint8_t> lut_ = std::vector<std::uint8_t>(kCells);
    std::vector<int> used_; // the cells this frame uses
    std::optional<Palette> first_;
};

} // namespace

namespace {

std::optional<VideoFormat> formatNamed(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "mp4") return VideoFormat::Mp4;
    if (lower == "webm") return VideoFormat::WebM;
    if (lower == "gif") return VideoFormat::Gif;
    return std::nullopt;
}

// Writes the encoder's output to a descriptor as it comes, without reopening it by a name or
// seeking: a pipe cannot seek, and a file that standard output appends to must keep what is
// already in it.
int writeToDescriptor(void* opaque, std::uint8_t* data, int size) {
    const int fd = *static_cast<int*>(opaque);
    for (int done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, static_cast<std::size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return AVERROR(n < 0 ? errno : EIO);
        done += static_cast<int>(n);
    }
    return size;
}

} // namespace

VideoFormat videoFormatOf(const std::string& path, std::string_view named) {
    if (!named.empty()) {
        if (const auto format = formatNamed(named)) return *format;
        throw Error("unknown video format " + quoted(named) + ": expected mp4, webm or gif");
    }
    const std::string ext = lowerExtension(path);
    if (const auto format = ext.empty() ? std::nullopt : formatNamed(ext.substr(1))) return *format;
    throw Error("cannot write " + quoted(path) + ": " +
                (ext.empty() ? std::string("no video format given")
                             : "unknown video format " + quoted(ext)) +
                "; name the file .mp4 (H.264), .webm (VP9) or .gif, or give --format mp4, webm "
                "or gif");
}

std::string videoSizeProblem(VideoFormat format, int width, int height) {
    // H.264 level 5.1, the highest that common players and phones decode, holds at most 36,864
    // macroblocks of 16x16 a frame (4096x2304); larger pictures need level 6, which many refuse.
    // libvpx's VP9 encoder takes about 140 bytes a pixel: at 8192x8192 the export peaked at
    // 7.6 GiB, at this bound at 1.3 GiB (and an MP4 at 0.4 GiB). A GIF's cost is the frame
    // itself and the drawing's (8192x8192 peaks at 1.4 GiB).
    if (format == VideoFormat::Gif) return {};
    const long long blocks = static_cast<long long>((width + 15) / 16) * ((height + 15) / 16);
    if (blocks <= kMaxVideoMacroblocks) return {};
    return std::string(format == VideoFormat::Mp4 ? "an MP4" : "a WebM") + " video holds at most " +
           std::to_string(kMaxVideoMacroblocks * 256) + " pixels a frame (4096x2304), not " +
           std::to_string(width) + "x" + std::to_string(height) +
           "; choose a smaller --size, or a GIF";
}

struct VideoWriter::Encoder {
    std::string path;
    VideoFormat format;
    int width, height;           // of the frames given
    int videoWidth, videoHeight; // of the frames stored
    std::optional<OutputFile> file;
    AVFormatContext* muxer = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::vector<std::uint8_t> padded; // the frame with its edge repeated to even sides
    GifColors gifColors;
    std::int64_t frames = 0;
    bool finished = false;
    bool headerWritten = false;
    int streamFd = -1; // a stream output: written through `customIo`
    AVIOContext* customIo = nullptr;

    ~Encoder() {
        // The muxer frees what it keeps between packets (a GIF's last frame) only in its
        // trailer: a failed export must still end it, though its output is dropped.
        if (headerWritten && !finished) av_write_trailer(muxer);
        if (customIo) {
            av_freep(&customIo->buffer);
            avio_context_free(&customIo);
            if (muxer) muxer->pb = nullptr;
        }
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (muxer) {
            if (muxer->pb) avio_closep(&muxer->pb);
            avformat_free_context(muxer);
        }
        // `file` goes last, and unless committed its temporary with it.
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw Error("cannot write " + quoted(path) + ": " + what);
    }
    void check(int result, const char* what) const {
        if (result < 0) fail(std::string(what) + ": " + avError(result));
    }

    void open() {
        const FormatTraits traits = traitsOf(format);
        const AVCodec* encoder = avcodec_find_encoder_by_name(traits.encoder);
        if (!encoder)
            fail(std::string("this system's FFmpeg has no ") + traits.encoder + " encoder");
        file.emplace(path);
        // "file:" keeps a ':' in the name from being read as another protocol.
        const std::string url = "file:" + file->streamPath();
        check(avformat_alloc_output_context2(&muxer, nullptr, traits.muxer, url.c_str()),
              "cannot set up the container");
        codec = avcodec_alloc_context3(encoder);
        if (!codec) fail("out of memory");
        codec->width = videoWidth;
        codec->height = videoHeight;
        codec->pix_fmt = traits.pixels;
        codec->time_base = AVRational{1, kVideoFrameRate};
        codec->framerate = AVRational{kVideoFrameRate, 1};
        codec->sample_aspect_ratio = AVRational{1, 1};
        if (traits.pixels == AV_PIX_FMT_YUV420P) {
            // What players assume for sRGB-like pictures: BT.709 in limited range.
            codec->color_range = AVCOL_RANGE_MPEG;
            codec->colorspace = AVCOL_SPC_BT709;
            codec->color_primaries = AVCOL_PRI_BT709;
            codec->color_trc = AVCOL_TRC_BT709;
        }
        if (muxer->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        // Measured on the robot test's cycle at 681x304 (bench/video_bench): x264 "veryfast"
        // writes MP4 in a third of the time PNG files take, at 31.7 dB. libvpx's realtime
        // mode at its fastest setting costs 0.2 dB and 40% more bytes against "good" at 5
        // but is five times faster (a quarter of the PNG time instead of four times it).
        if (format == VideoFormat::Mp4) {
            av_dict_set(&options, "preset", "veryfast", 0);
            av_dict_set(&options, "crf", "20", 0);
        } else if (format == VideoFormat::WebM) {
            codec->bit_rate = 0; // constant quality
            av_dict_set(&options, "crf", "32", 0);
            av_dict_set(&options, "deadline", "realtime", 0);
            av_dict_set(&options, "cpu-used", "8", 0);
            av_dict_set(&options, "row-mt", "1", 0);
        }
        const int opened = avcodec_open2(codec, encoder, &options);
        av_dict_free(&options);
        check(opened, "cannot start the encoder");

        stream = avformat_new_stream(muxer, nullptr);
        if (!stream) fail("out of memory");
        check(avcodec_parameters_from_context(stream->codecpar, codec), "cannot set up the stream");
        stream->time_base = codec->time_base;
        stream->avg_frame_rate = codec->framerate;
        stream->r_frame_rate = codec->framerate;
        stream->sample_aspect_ratio = codec->sample_aspect_ratio;

        if (file->isStream()) {
            streamFd = file->streamFd();
            constexpr int kBufferSize = 1 << 16;
            auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
            if (!buffer) fail("out of memory");
            customIo = avio_alloc_context(buffer, kBufferSize, 1, &streamFd, nullptr,
                                          writeToDescriptor, nullptr);
            if (!customIo) {
                av_free(buffer);
                fail("out of memory");
            }
            muxer->pb = customIo;
            muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
        } else {
            check(avio_open2(&muxer->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr),
                  "cannot open the file");
        }
        AVDictionary* muxOptions = nullptr;
        // The index at the front lets a browser start playing before the whole file is in. A
        // stream cannot go back for the index at all: there the index comes in pieces.
        const bool seekable = !file->isStream();
        if (format == VideoFormat::Mp4)
            av_dict_set(&muxOptions, "movflags",
                        seekable ? "+faststart" : "+frag_keyframe+empty_moov+default_base_moof", 0);
        const int header = avformat_write_header(muxer, &muxOptions);
        av_dict_free(&muxOptions);
        check(header, "cannot write the header");
        headerWritten = true;

        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!frame || !packet) fail("out of memory");
        frame->format = traits.pixels;
        frame->width = videoWidth;
        frame->height = videoHeight;
        check(av_frame_get_buffer(frame, 0), "cannot allocate a frame");
        if (traits.pixels == AV_PIX_FMT_YUV420P) {
            scaler = sws_getContext(videoWidth, videoHeight, AV_PIX_FMT_RGB24, videoWidth,
                                    videoHeight, AV_PIX_FMT_YUV420P,
                                    SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
            if (!scaler) fail("cannot set up the colour conversion");
            sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                     sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
        }
    }

    // Hands what the encoder has ready to the container.
    void drain() {
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            check(got, "encoding failed");
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            check(av_interleaved_write_frame(muxer, packet), "write failed");
        }
    }

    const std::uint8_t* evenSided(const Image& image) {
        if (videoWidth == width && videoHeight == height) return image.rgb.data();
        const std::size_t row = static_cast<std::size_t>(width) * 3;
        const std::size_t paddedRow = static_cast<std::size_t>(videoWidth) * 3;
        padded.resize(paddedRow * static_cast<std::size_t>(videoHeight));
        for (int y = 0; y < videoHeight; ++y) {
            const std::uint8_t* src = image.pixel(0, std::min(y, height - 1));
            std::uint8_t* dst = padded.data() + static_cast<std::size_t>(y) * paddedRow;
            std::memcpy(dst, src, row);
            if (videoWidth > width) std::memcpy(dst + row, src + row - 3, 3);
        }
        return padded.data();
    }

    void write(const Image& image) {
        if (finished) fail("the video is already complete");
        if (image.width != width || image.height != height)
            fail("a frame of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                 " in a video of " + std::to_string(width) + "x" + std::to_string(height));
        check(av_frame_make_writable(frame), "cannot allocate a frame");
        if (format == VideoFormat::Gif) {
            Palette palette;
            // PAL8 rows may be padded; quantize a row at a time would split the histogram, so
            // fill a packed buffer when they are.
            if (frame->linesize[0] == width) {
                gifColors.quantize(image.rgb.data(), image.rgb.size() / 3, frame->data[0], palette);
            } else {
                padded.resize(static_cast<std::size_t>(width) * height);
                gifColors.quantize(image.rgb.data(), padded.size(), padded.data(), palette);
                for (int y = 0; y < height; ++y)
                    std::memcpy(frame->data[0] +
                                    static_cast<std::ptrdiff_t>(y) * frame->linesize[0],
                                padded.data() + static_cast<std::size_t>(y) * width,
                                static_cast<std::size_t>(width));
            }
            std::memcpy(frame->data[1], palette.colors.data(), sizeof palette.colors);
        } else {
            const std::uint8_t* rgb = evenSided(image);
            const int stride = videoWidth * 3;
            sws_scale(scaler, &rgb, &stride, 0, videoHeight, frame->data, frame->linesize);
        }
        frame->pts = frames++;
        check(avcodec_send_frame(codec, frame), "encoding failed");
        drain();
    }

    void finish() {
        if (finished) return;
        if (frames == 0) fail("no frames to write");
        check(avcodec_send_frame(codec, nullptr), "encoding failed");
        drain();
        finished = true; // the trailer is written once, even when it fails
        check(av_write_trailer(muxer), "write failed");
        if (customIo) {
            avio_flush(customIo);
            check(customIo->error, "write failed");
        } else {
            check(avio_closep(&muxer->pb), "write failed");
        }
        file->commitWritten();
    }
};

VideoWriter::VideoWriter(const std::string& path, int width, int height, std::string_view format)
    : encoder_(std::make_unique<Encoder>()) {
    Encoder& e = *encoder_;
    e.path = path;
    e.format = videoFormatOf(path, format);
    if (const std::string problem = videoSizeProblem(e.format, width, height); !problem.empty())
        e.fail(problem);
    e.width = width;
    e.height = height;
    const bool even = e.format == VideoFormat::Mp4;
    e.videoWidth = even ? (width + 1) / 2 * 2 : width;
    e.videoHeight = even ? (height + 1) / 2 * 2 : height;
    if (width < 1 || height < 1 || e.videoWidth > 65535 || e.videoHeight > 65535)
        e.fail("a video cannot be " + std::to_string(width) + "x" + std::to_string(height));
    // The libraries would print their own notes and errors around the one message the caller
    // gives; every failure comes back here as an error code.
    av_log_set_level(AV_LOG_QUIET);
    e.open();
}

VideoWriter::~VideoWriter() = default;

void VideoWriter::write(const Image& frame) { encoder_->write(frame); }
void VideoWriter::finish() { encoder_->finish(); }
int VideoWriter::videoWidth() const { return encoder_->videoWidth; }
int VideoWriter::videoHeight() const { return encoder_->videoHeight; }

} // namespace kelvane::snapshot
