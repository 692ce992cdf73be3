// Videos written by the snapshot tool's writer, decoded again with FFmpeg's libraries: what a
// player would see, frame by frame.
#include "SnapshotSupport.h"
#include "snapshot/Progress.h"
#include "snapshot/Snapshot.h"
#include "snapshot/Video.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kelvane::snapshot;

namespace {

struct Decoded {
    int frames = 0;
    int width = 0, height = 0;
    AVRational frameRate{0, 1};       // as the container states it
    std::vector<double> startSeconds; // of each frame, as a player would show it
    Image picked;                     // the frame asked for, as RGB
};

// Decodes every frame of `path`; keeps frame `pick` as RGB.
Decoded decodeVideo(const std::string& path, int pick) {
    Decoded d;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << path;
        return d;
    }
    std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closeFormat(
        &format, avformat_close_input);
    EXPECT_GE(avformat_find_stream_info(format, nullptr), 0);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        ADD_FAILURE() << "no video stream in " << path;
        return d;
    }
    const AVStream* stream = format->streams[index];
    d.frameRate = stream->avg_frame_rate;
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    std::unique_ptr<AVCodecContext*, void (*)(AVCodecContext**)> freeCodec(&codec,
                                                                           avcodec_free_context);
    avcodec_parameters_to_context(codec, stream->codecpar);
    EXPECT_GE(avcodec_open2(codec, decoder, nullptr), 0);
    d.width = codec->width;
    d.height = codec->height;

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto receive = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            d.startSeconds.push_back(static_cast<double>(frame->best_effort_timestamp) *
                                     av_q2d(stream->time_base));
            if (d.frames++ == pick) {
                // Back to RGB with the coefficients and range the stream states.
                SwsContext* sws = sws_getContext(
                    frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                    frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR | SWS_ACCURATE_RND,
                    nullptr, nullptr, nullptr);
                const int space =
                    frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
                sws_setColorspaceDetails(
                    sws, sws_getCoefficients(space), frame->color_range == AVCOL_RANGE_JPEG,
                    sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
                d.picked.width = frame->width;
                d.picked.height = frame->height;
                d.picked.rgb.resize(static_cast<std::size_t>(frame->width) * frame->height * 3);
                uint8_t* out[1] = {d.picked.rgb.data()};
                const int stride[1] = {frame->width * 3};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, out, stride);
                sws_freeContext(sws);
            }
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            EXPECT_GE(avcodec_send_packet(codec, packet), 0);
            receive();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(codec, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    return d;
}

// The part of `image` at the top left of the given size.
Image cropped(const Image& image, int width, int height) {
    Image out;
    out.width = width;
    out.height = height;
    for (int y = 0; y < height; ++y)
        out.rgb.insert(out.rgb.end(), image.pixel(0, y), image.pixel(0, y) + width * 3);
    return out;
}

double psnr(const Image& a, const Image& b) {
    double squared = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = double(a.rgb[i]) - double(b.rgb[i]);
        squared += d * d;
    }
    const double mse = squared / static_cast<double>(a.rgb.size());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

namespace {

// The robot test's cycle at the viewer's start size, drawn once for every format.
const std::vector<Image>& cycleFrames() {
    static const std::vector<Image> frames = [] {
        std::vector<Image> out;
        renderSequence(kelvane::ControlValues::defaults(), 681, 304,
                       [&](int, const Image& image) { out.push_back(image); });
        return out;
    }();
    return frames;
}

void writeVideo(const std::string& path, const std::vector<Image>& frames) {
    VideoWriter writer(path, frames.front().width, frames.front().height);
    for (const Image& f : frames)
        writer.write(f);
    writer.finish();
}

} // namespace

using VideoFile = kelvane::test::ScratchDir;

TEST_F(VideoFile, EachFormatHoldsTheCycleAtTwentyFramesASecond) {
    // Tick 54: the arm out again with a wafer, among the busiest pictures of the cycle.
    constexpr int kTick = 54;
    // PSNR of the decoded frame against the PNG of the same tick (PNG is lossless, so the
    // drawn frame is that PNG). Measured at 681x304: MP4 31.7 dB, WebM 31.3 dB (4:2:0 blurs
    // the one-pixel frame lines and label strokes), GIF 51.5 dB. The frame of the tick
    // before or after scores 26 to 28 dB, so each bound also tells a frame from its
    // neighbour: a dropped, doubled or shifted frame fails.
    const struct {
        const char* name;
        int width, height; // H.264 in 4:2:0 needs even sides: one column repeats the edge
        double minPsnr;
    } cases[] = {
        {"cycle.mp4", 682, 304, 29.0},
        {"cycle.webm", 681, 304, 29.0},
        {"cycle.gif", 681, 304, 38.0},
    };
    const std::vector<Image>& frames = cycleFrames();
    ASSERT_EQ(frames.size(), 88u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        writeVideo(path, frames);
        EXPECT_EQ(files(), std::set<std::string>{c.name}); // no temporary left beside it
        const Decoded d = decodeVideo(path, kTick);
        EXPECT_EQ(d.frames, 88);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.frameRate.num, 20 * d.frameRate.den)
            << d.frameRate.num << "/" << d.frameRate.den;
        ASSERT_EQ(d.startSeconds.size(), 88u);
        for (std::size_t i = 0; i < d.startSeconds.size(); ++i)
            EXPECT_NEAR(d.startSeconds[i] - d.startSeconds[0], i * 0.05, 1e-3) << "frame " << i;

        ASSERT_EQ(d.picked.width, c.width);
        const Image shown = cropped(d.picked, 681, 304);
        EXPECT_GE(psnr(shown, frames[kTick]), c.minPsnr);
        EXPECT_LT(psnr(shown, frames[kTick - 1]), c.minPsnr);
        EXPECT_LT(psnr(shown, frames[kTick + 1]), c.minPsnr);
        fs::remove(path);
    }
}

TEST_F(VideoFile, OddSizesAndTinyFramesEncode) {
    // 4:2:0 at odd sides and below the encoders' macroblock size.
    const std::vector<Image> frames(3, cropped(cycleFrames()[0], 33, 17));
    for (const char* name : {"odd.mp4", "odd.webm", "odd.gif"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        writeVideo(path, frames);
        const Decoded d = decodeVideo(path, 0);
        EXPECT_EQ(d.frames, 3);
        EXPECT_EQ(d.height, std::string(name) == "odd.mp4" ? 18 : 17);
    }
}

TEST_F(VideoFile, FailuresLeaveNoFile) {
    { std::ofstream(dir / "plain") << "x"; }
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"clip.avi",
         "unknown video format '.avi'; name the file .mp4 (H.264), .webm (VP9) or .gif"},
        {"clip", "no video format given"},
        {"missing/clip.mp4", "No such file or directory"},
        {"plain/clip.webm", "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        try {
            VideoWriter writer(path, 64, 48);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("cannot write '" + path + "': "),
                      std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_EQ(files(), std::set<std::string>{"plain"});
    }
}

TEST_F(VideoFile, AnUnfinishedVideoLeavesTheOldFileAlone) {
    const std::string path = (dir / "clip.mp4").string();
    { std::ofstream(path) << "old video"; }
    {
        VideoWriter writer(path, 64, 48);
        writer.write(cropped(cycleFrames()[0], 64, 48));
        EXPECT_EQ(files().size(), 2u); // the target and the temporary beside it
        // A frame of another size is refused, and the writer goes away unfinished.
        EXPECT_THROW(writer.write(cropped(cycleFrames()[0], 32, 48)), Error);
    }
    EXPECT_EQ(files(), std::set<std::string>{"clip.mp4"});
    std::ifstream f(path);
    std::string content;
    std::getline(f, content);
    EXPECT_EQ(content, "old video");
}

namespace {

// A terminal stand-in: what the bar wrote, and a clock the test moves.
struct FakeTerminal {
    std::FILE* file = std::tmpfile();
    std::chrono::steady_clock::time_point now{};
    ~FakeTerminal() { std::fclose(file); }
    Progress::Clock clock() {
        return [this] { return now; };
    }
    std::string text() {
        std::fflush(file);
        std::rewind(file);
        std::string out;
        for (int ch; (ch = std::fgetc(file)) != EOF;)
            out.push_back(static_cast<char>(ch));
        return out;
    }
};

} // namespace

TEST(ProgressBar, RedrawsInPlaceOnATerminal) {
    FakeTerminal term;
    {
        Progress progress(term.file, true, 88, term.clock());
        progress.update(0);
        for (int done = 1; done <= 44; ++done) {
            term.now += std::chrono::milliseconds(250);
            progress.update(done);
        }
        // Frames closer together than a tenth of a second are not drawn one by one.
        term.now += std::chrono::milliseconds(10);
        progress.update(45);
        const std::string half = term.text();
        EXPECT_EQ(half.rfind("\r[", 0), 0u) << half;
        EXPECT_EQ(half.find('\n'), std::string::npos) << half;
        EXPECT_NE(half.find("\r[###############...............] 44/88 frames  elapsed 0:11  "
                            "remaining 0:11\033[K"),
                  std::string::npos)
            << half;
        EXPECT_EQ(half.find("45/88"), std::string::npos) << half;
        EXPECT_NE(half.find("0/88 frames  elapsed 0:00  remaining --:--"), std::string::npos);

        progress.update(88); // the last frame draws at once, and finish() adds only the end
        progress.finish();
        const std::string done = term.text();
        EXPECT_NE(done.find("\r[##############################] 88/88 frames  elapsed 0:11  "
                            "remaining 0:00\033[K\n"),
                  std::string::npos)
            << done;
        EXPECT_EQ(done.back(), '\n');
        EXPECT_EQ(done.find("88/88"), done.rfind("88/88")) << "drawn once";
    }
    const std::string all = term.text();
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1); // only the finished bar's
}

TEST(ProgressBar, AnAbandonedBarEndsItsLine) {
    FakeTerminal term;
    {
        Progress progress(term.file, true, 10, term.clock());
        progress.update(3);
    }
    const std::string text = term.text();
    EXPECT_EQ(text.back(), '\n') << text; // an error message after it starts on its own line
    EXPECT_EQ(Progress::line(30, 10, 3725.0).find("10/10 frames  elapsed 1:02:05"), 33u);
}

TEST(ProgressBar, SilentWhenNotWanted) {
    FakeTerminal term;
    {
        Progress progress(term.file, false, 88, term.clock());
        for (int done = 0; done <= 88; ++done) {
            term.now += std::chrono::seconds(1);
            progress.update(done);
        }
        progress.finish();
    }
    EXPECT_EQ(term.text(), "");
    EXPECT_FALSE(progressWanted(true)); // --quiet wins even on a terminal
}

TEST(ProgressBar, FitsANarrowTerminal) {
    // Each redraw must stay on its line: shorter than the terminal, whatever its width.
    for (const int width : {80, 50, 30, 12, 1}) {
        SCOPED_TRACE(width);
        FakeTerminal term;
        {
            Progress progress(term.file, true, 2080, term.clock(), [width] { return width; });
            for (int done = 0; done <= 2080; done += 160) {
                term.now += std::chrono::seconds(1);
                progress.update(done);
            }
            progress.finish();
        }
        std::string text = term.text();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
        std::size_t longest = 0;
        for (std::size_t at = 0; (at = text.find('\r', at)) != std::string::npos; ++at) {
            const std::size_t end = text.find('\033', at);
            longest = std::max(longest, end - at - 1);
        }
        EXPECT_LT(longest, static_cast<std::size_t>(std::max(width, 2))) << text;
    }
    EXPECT_EQ(Progress::line(44, 88, 11, 50), "[##########..........] 44/88 frames  elapsed 0:11");
}

TEST_F(VideoFile, RateAndQualityAsAsked) {
    const std::vector<Image> frames(cycleFrames().begin(), cycleFrames().begin() + 12);
    // The quality's scale meets the encoders' factors at its ends and its default.
    EXPECT_EQ(videoCrf(VideoFormat::Mp4, 75), 20);
    EXPECT_EQ(videoCrf(VideoFormat::WebM, 75), 32);
    EXPECT_EQ(videoCrf(VideoFormat::Mp4, 100), 10);
    EXPECT_EQ(videoCrf(VideoFormat::WebM, 1), 63);
    for (const char* name : {"rate.mp4", "rate.webm", "rate.gif"}) {
        SCOPED_TRACE(name);
        std::vector<std::uintmax_t> bytes;
        std::vector<double> quality;
        for (int q : {10, 95}) {
            const std::string path = (dir / name).string();
            VideoWriter writer(path, 681, 304, {}, VideoSettings{10, q});
            for (const Image& f : frames)
                writer.write(f);
            writer.finish();
            const Decoded d = decodeVideo(path, 5);
            EXPECT_EQ(d.frames, 12);
            EXPECT_EQ(d.frameRate.num, 10 * d.frameRate.den);
            ASSERT_EQ(d.startSeconds.size(), 12u);
            EXPECT_NEAR(d.startSeconds[11] - d.startSeconds[0], 1.1, 1e-3);
            bytes.push_back(fs::file_size(path));
            quality.push_back(psnr(cropped(d.picked, 681, 304), frames[5]));
            fs::remove(path);
        }
        if (std::string(name) == "rate.gif") continue; // a GIF keeps its pixels either way
        EXPECT_LT(bytes[0], bytes[1]);
        EXPECT_LT(quality[0] + 2, quality[1]) << quality[0] << " dB against " << quality[1];
    }
}
