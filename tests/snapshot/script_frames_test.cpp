// A script's frames against pictures of the same controls given as NAME=VALUE: after the
// script's settings and after each step, zero differing pixels.
#include "SnapshotSupport.h"
#include "snapshot/Snapshot.h"
#include "support/ScriptText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::test;

namespace {

constexpr int kWidth = 96, kHeight = 64;

struct ScriptCase {
    const char* what;
    std::string settings; // the script's settings, besides a still view
    std::string steps;    // a wait by default
    int tick;             // the frame compared
    std::vector<std::string> same; // the same controls as NAME=VALUE
};

const ScriptCase kCases[] = {
    {"background colour", "Shp_Color_Back: \"#FF0000\"", "", 0, {"Shp_Color_Back=#FF0000"}},
    {"frame colour", "Shp_Color_Frame: \"#00FF00\"", "", 0, {"Shp_Color_Frame=#00FF00"}},
    {"orthographic projection", "Chk_Ortho: true", "", 0, {"Chk_Ortho=1"}},
    {"locked label, turned view", "{Chk_TextDir_Lock: true, Tkb_Z_Angle: 45}", "", 0,
     {"Chk_TextDir_Lock=1", "Tkb_Z_Angle=450"}},
    {"a light's colour", "Shp_Color_Light1: \"#FF8000\"", "", 0, {"Shp_Color_Light1=#FF8000"}},
    {"a light switched off", "Chk_Light1: false", "", 0, {"Chk_Light1=0"}},
    {"transparency", "Tkb_Trans: 0.5", "", 0, {"Tkb_Trans=5"}},
    {"a colour set midway", "", "[{wait: 0.05}, {set: {Shp_Color_RBT_Body: \"#0000FF\"}}]", 1,
     {"Shp_Color_RBT_Body=#0000FF"}},
    {"the view turned under a locked label", "Chk_TextDir_Lock: true",
     "[{move: {Tkb_Z_Angle: 30}, seconds: 0.1}]", 1, {"Chk_TextDir_Lock=1", "Tkb_Z_Angle=300"}},
    // The window shows a moved light with its next frame; a tool's frame shows it at once.
    {"a light moved", "", "[{move: {Tkb_Light1_Pos_X: 20}, seconds: 0.05}]", 0,
     {"Tkb_Light1_Pos_X=200"}},
};

std::string scriptText(const ScriptCase& c) {
    std::string settings = c.settings;
    if (!settings.empty() && settings.front() == '{') settings = settings.substr(1, settings.size() - 2);
    return "settings: {Chk_RBT_Test_Rotate: false" + (settings.empty() ? "" : ", " + settings) +
           "}\nsteps: " + (c.steps.empty() ? "[{wait: 0.05}]" : c.steps) + "\n";
}

} // namespace

TEST(ScriptFrames, EqualThePicturesOfTheSameSettings) {
    for (const ScriptCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const script::Script s = scriptOf(scriptText(c));
        snapshot::Image frame;
        snapshot::renderTicks(ControlValues::defaults(), kWidth, kHeight, snapshot::scriptTicks(s),
                              [&](int tick, const snapshot::Image& image) {
                                  if (tick == c.tick) frame = image;
                              });
        std::vector<std::string> same = c.same;
        same.push_back("Chk_RBT_Test_Rotate=0");
        const snapshot::Image expected = snapshot::renderFrame(controlsFor(same), kWidth, kHeight);
        const PixelDiff diff = compareImages(frame, expected);
        ASSERT_TRUE(diff.sameSize);
        EXPECT_EQ(diff.changed, 0) << diff.describe() << "\n" << scriptText(c);
    }
}
