#pragma once
// The snapshot tool's command line: control settings as NAME=VALUE with the viewer's control
// names, the output and the picture size. Parsing draws nothing and touches no file.
#include "script/Script.h"
#include "snapshot/Export.h"
#include "snapshot/Image.h"
#include "state/Controls.h"
#include "state/PanelLayout.h"
#include "state/Settings.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvane::snapshot {

// The view of the viewer's window as it opens.
inline constexpr int kDefaultWidth = kStartViewWidth;
inline constexpr int kDefaultHeight = kStartViewHeight;
inline constexpr int kMaxSide = 8192;
inline constexpr int kDefaultFps = 20; // one frame a tick
inline constexpr int kMaxFps = 60;
inline constexpr int kDefaultQuality = 75; // 1 (smallest file) to 100 (best picture)
inline constexpr double kMaxClearance = 1.0; // the floor is 15.5 across

struct Options {
    ControlValues controls = ControlValues::defaults();
    std::vector<Setting> settings; // the NAME=VALUE settings `controls` holds, in order
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    std::string output;      // -o: one picture
    std::string sequenceDir; // --sequence: one picture per robot-test tick
    std::string video;       // --video: the robot test's cycle as a video
    std::string format;      // --format: the video's format when its name has no extension
    bool quiet = false;      // --quiet: no progress bar
    std::string script;      // --script: a motion script played for the sequence
    std::string layout;      // --layout: the user's robots and stations instead of the row
    std::vector<script::EquipmentValue> equipment; // ROBOT.AXIS=VALUE settings, for a layout
    std::optional<double> from, to; // --from, --to: the part of a script exported, in seconds
    int fps = kDefaultFps;          // --fps: frames a second of a video or sequence
    int quality = kDefaultQuality;  // --quality: of an MP4 or WebM video
    bool check = false;              // --check SCRIPT (held in `script`): interference, no pictures
    std::optional<double> clearance; // --clearance: below it counts as touching
    std::string json;                // --json: the check's report as JSON too
    std::string timeline;            // --timeline: the checked script's timeline as SVG too
    bool help = false;
};

// Throws Error with a message that names the problem (and, for a name, the valid names).
Options parseOptions(const std::vector<std::string>& args);

// The usage text, with every setting the tool takes.
std::string usage();

} // namespace kelvane::snapshot
