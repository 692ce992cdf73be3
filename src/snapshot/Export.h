#pragma once
// Exporting a script's timeline as frames, without any GL: which ticks the frames show, where
// they go (numbered PNG files or a video) and the loop that walks the timeline. Whoever calls
// it draws each state in its own GL context: the snapshot tool through OSMesa, the window
// through its view's context.
#include "script/Timeline.h"
#include "snapshot/FrameSink.h"
#include "snapshot/Image.h"
#include "snapshot/Video.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace kelvane::snapshot {

inline constexpr int kSequenceFrames = 88; // one cycle of the robot test: 8 phases of 11 ticks

// Seconds as a message shows them: 2.5, 18.4.
std::string secondsText(double seconds);

// The ticks that frames at `fps` a second show of the part of a timeline from tick `from` to
// tick `to`: frame f shows the state at the end of its time, the tick nearest to
// from + (f + 1) * 20 / fps (halves round up), never beyond `to`. At 20 a second that is each
// tick from from + 1 to `to`, as a played script's frames are; 10 takes every other tick, and
// rates above 20 show some ticks on two frames. At least one frame.
std::vector<int> frameTicks(int from, int to, int fps);

// The ticks from `from` to `to` seconds (each the nearest tick; none given: the start and the
// end) of a timeline `length` ticks long. Throws Error when they give no part of it; the
// message names the bounds as `names` says (the tool's options, a dialog's fields).
struct SpanNames {
    std::string_view from = "--from", to = "--to";
};
std::pair<int, int> exportedSpan(std::optional<double> from, std::optional<double> to,
                                 int length, SpanNames names = {});

// The file name of a tick's frame within the sequence directory: frame-00.png, with as many
// digits as the last of `count` frames needs, so the names sort in order.
std::string sequenceFrameName(int tick, int count = kSequenceFrames);

// Whether a name is one of a sequence's frames, of any run and length ("frame-" and at least
// two digits).
bool isSequenceFrameName(std::string_view name);

// A file that an export must not overwrite: the script it plays.
struct InputFile {
    dev_t device = 0;
    ino_t inode = 0;
    std::string shown; // its name as the user gave it
};

// Where frames go: a video (its format from `format` or the name's extension) or a folder
// of PNG files.
struct ExportTarget {
    std::string video;
    std::string sequenceDir;
    std::string format;
    VideoSettings settings;
};

// Opens the output for `frames` frames of this size. Throws Error when it cannot be written,
// its format or encoder is missing, or it would overwrite `input`; nothing has changed then.
std::unique_ptr<FrameSink> openFrameSink(const ExportTarget& target, int frames, int width,
                                         int height, const std::optional<InputFile>& input);

// The state the timeline is at, drawn: its RGB pixels.
using DrawState = std::function<Image(const script::Timeline&)>;
// Takes frame `frame`; false stops the walk.
using TakeFrame = std::function<bool(int frame, const Image&)>;

// The timeline at these ticks, each tick drawn once by `draw` (frames of one tick share the
// picture), each frame given to `take` in order. False when `take` stopped it. The timeline
// is left at the last tick drawn.
bool walkTimeline(script::Timeline& timeline, const std::vector<int>& ticks,
                  const DrawState& draw, const TakeFrame& take);

} // namespace kelvane::snapshot
