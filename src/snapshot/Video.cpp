#include "snapshot/Video.h"

#include "snapshot/OutputFile.h"
#include "state/Messages.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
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
// Each frame gets a palette of its own, fitted by FFmpeg's palette filters, and no dithering:
// the frames are flat and smoothly lit surfaces with few distinct colours, which a fitted
// palette keeps within a few levels, where dithering only adds noise. Measured on the robot
// test at 681x304: 51.5 dB a frame on average, against 50.5 dB with one palette for the whole
// video, which would also hold every frame in memory until the last.
constexpr const char* kGifColours = "split[a][b];[a]palettegen=stats_mode=single[p];"
                                    "[b][p]paletteuse=dither=none:new=1";

class GifPalette {
  public:
    GifPalette() = default;
    GifPalette(const GifPalette&) = delete;
    GifPalette& operator=(const GifPalette&) = delete;
    ~GifPalette() {
        av_frame_free(&input_);
        avfilter_graph_free(&graph_);
    }

    // Returns an error text, empty when the filters are ready for RGB frames of this size.
    std::string open(int width, int height, int fps) {
        graph_ = avfilter_graph_alloc();
        input_ = av_frame_alloc();
        if (!graph_ || !input_) return "out of memory";
        const std::string args = "video_size=" + std::to_string(width) + "x" +
                                 std::to_string(height) +
                                 ":pix_fmt=" + std::to_string(AV_PIX_FMT_RGB24) + ":time_base=1/" +
                                 std::to_string(fps) + ":pixel_aspect=1/1";
        int result = avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in",
                                                  args.c_str(), nullptr, graph_);
        if (result >= 0)
            result = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out",
                                                  nullptr, nullptr, graph_);
        if (result >= 0) {
            // The graph's open ends: its input is fed by `source_`, its output feeds `sink_`.
            AVFilterInOut* fed = avfilter_inout_alloc();
            AVFilterInOut* feeds = avfilter_inout_alloc();
            if (!fed || !feeds) {
                result = AVERROR(ENOMEM);
            } else {
                fed->name = av_strdup("in");
                fed->filter_ctx = source_;
                feeds->name = av_strdup("out");
                feeds->filter_ctx = sink_;
                result = avfilter_graph_parse_ptr(graph_, kGifColours, &feeds, &fed, nullptr);
            }
            avfilter_inout_free(&fed);
            avfilter_inout_free(&feeds);
        }
        if (result >= 0) result = avfilter_graph_config(graph_, nullptr);
        if (result < 0) return "cannot set up the GIF colours: " + avError(result);
        width_ = width;
        height_ = height;
        return {};
    }

    // Gives one RGB frame (rows of width*3 bytes) to the filters, or with `rgb` null, tells
    // them the video ends. The PAL8 frames come out of `take`.
    int give(const std::uint8_t* rgb, std::int64_t pts) {
        if (!rgb) return av_buffersrc_add_frame(source_, nullptr);
        input_->format = AV_PIX_FMT_RGB24;
        input_->width = width_;
        input_->height = height_;
        if (int result = av_frame_get_buffer(input_, 0); result < 0) return result;
        const std::size_t row = static_cast<std::size_t>(input_->width) * 3;
        for (int y = 0; y < input_->height; ++y)
            std::memcpy(input_->data[0] + static_cast<std::ptrdiff_t>(y) * input_->linesize[0],
                        rgb + static_cast<std::size_t>(y) * row, row);
        input_->pts = pts;
        return av_buffersrc_add_frame(source_, input_); // takes the frame, leaves `input_` blank
    }

    // The next frame the filters have ready: 0, or AVERROR(EAGAIN) or AVERROR_EOF for none.
    int take(AVFrame* out) { return av_buffersink_get_frame(sink_, out); }

  private:
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr; // owned by the graph
    AVFilterContext* sink_ = nullptr;   // owned by the graph
    AVFrame* input_ = nullptr;
    int width_ = 0, height_ = 0;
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
                "; name the file .mp4 (H.264), .webm (VP9) or .gif");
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
    VideoSettings settings;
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
    GifPalette gifPalette;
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
        codec->time_base = AVRational{1, settings.fps};
        codec->framerate = AVRational{settings.fps, 1};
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
            av_dict_set(&options, "crf", std::to_string(videoCrf(format, settings.quality)).c_str(), 0);
        } else if (format == VideoFormat::WebM) {
            codec->bit_rate = 0; // constant quality
            av_dict_set(&options, "crf", std::to_string(videoCrf(format, settings.quality)).c_str(), 0);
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
        if (format == VideoFormat::Gif) {
            // The filters hand over frames of their own; `frame` only holds each in turn.
            if (const std::string problem = gifPalette.open(videoWidth, videoHeight, settings.fps);
                !problem.empty())
                fail(problem);
            return;
        }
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

    // Encodes the frames the palette filters have ready.
    void drainGif() {
        for (;;) {
            const int got = gifPalette.take(frame);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            check(got, "cannot fit the GIF colours");
            const int sent = avcodec_send_frame(codec, frame);
            av_frame_unref(frame);
            check(sent, "encoding failed");
            drain();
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
        if (format == VideoFormat::Gif) {
            check(gifPalette.give(image.rgb.data(), frames++), "cannot fit the GIF colours");
            drainGif();
            return;
        }
        check(av_frame_make_writable(frame), "cannot allocate a frame");
        const std::uint8_t* rgb = evenSided(image);
        const int stride = videoWidth * 3;
        sws_scale(scaler, &rgb, &stride, 0, videoHeight, frame->data, frame->linesize);
        frame->pts = frames++;
        check(avcodec_send_frame(codec, frame), "encoding failed");
        drain();
    }

    void finish() {
        if (finished) return;
        if (frames == 0) fail("no frames to write");
        if (format == VideoFormat::Gif) {
            check(gifPalette.give(nullptr, frames), "cannot fit the GIF colours");
            drainGif();
        }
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

int videoCrf(VideoFormat format, int quality) {
    quality = std::clamp(quality, 1, 100);
    // Linear over each encoder's useful range; 75 gives the factors measured as the default.
    if (format == VideoFormat::WebM) return int(std::lround(63 - 0.413 * quality));
    return int(std::lround(51 - 0.41 * quality));
}

VideoWriter::VideoWriter(const std::string& path, int width, int height, std::string_view format,
                         VideoSettings settings)
    : encoder_(std::make_unique<Encoder>()) {
    Encoder& e = *encoder_;
    e.path = path;
    if (settings.fps < 1 || settings.fps > 1000)
        e.fail("a video cannot have " + std::to_string(settings.fps) + " frames a second");
    e.settings = settings;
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
