#pragma once
// The snapshot tool's command line: control settings as NAME=VALUE with the viewer's control
// names, the output and the picture size. Parsing draws nothing and touches no file.
#include "Main/Controls.h"
#include "snapshot/Image.h"

#include <string>
#include <vector>

namespace kelvane::snapshot {

// The view of the viewer's window as it opens.
inline constexpr int kDefaultWidth = 681;
inline constexpr int kDefaultHeight = 304;
inline constexpr int kMaxSide = 8192;

// Zoom range of the orthographic projection, and the zoom it starts at.
inline constexpr int kOrthoZoomMinimum = 10;
inline constexpr int kOrthoZoomMaximum = 500;
inline constexpr int kOrthoZoomStart = 50;

struct Options {
    ControlValues controls = ControlValues::defaults();
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    std::string output;      // -o: one picture
    std::string sequenceDir; // --sequence: one picture per robot-test tick
    std::string video;       // --video: the robot test's cycle as a video
    bool quiet = false;      // --quiet: no progress bar
    bool help = false;
};

// Throws Error with a message that names the problem (and, for a name, the valid names).
Options parseOptions(const std::vector<std::string>& args);

// The usage text, with every setting the tool takes.
std::string usage();

// The label text as the viewer's edit field would hold it: one 8-bit character for each
// character typed. False when the text is no valid UTF-8 or is too long.
bool labelTextFromUtf8(const std::string& utf8, std::string& out);

} // namespace kelvane::snapshot
