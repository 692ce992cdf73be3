// Real pixels: scenes drawn offscreen by the drawing core against reference pictures.
// After an intended change of the picture, regenerate the references with
//   KELVANE_UPDATE_REFERENCES=1 ctest -R snapshot_tests
// and look at every picture before committing it.
#include "render/CheckedGl.h"
#include "render/NativeGl.h"
#include "snapshot/Snapshot.h"
#include "snapshot/SnapshotSupport.h"
#include "support/SnapshotScenes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace kelvane;
using namespace kelvane::snapshot;
using namespace kelvane::test;

namespace {

// Half the viewer's start view keeps the reference files small.
constexpr int kRefWidth = 340;
constexpr int kRefHeight = 152;

std::string referencePath(const std::string& name) {
    return std::string(KELVANE_REFERENCE_DIR) + "/" + name + ".png";
}

bool updating() {
    const char* v = std::getenv("KELVANE_UPDATE_REFERENCES");
    return v && *v && std::string(v) != "0";
}

Image render(const std::vector<std::string>& settings, int w = kRefWidth, int h = kRefHeight) {
    return renderFrame(controlsFor(settings), w, h);
}

class ReferenceScene : public ::testing::TestWithParam<SnapshotScene> {};

} // namespace

TEST_P(ReferenceScene, MatchesItsReferencePicture) {
    const SnapshotScene& scene = GetParam();
    const Image actual = render(scene.settings);
    if (updating()) {
        writePng(referencePath(scene.name), actual);
        GTEST_SKIP() << "reference written: " << referencePath(scene.name);
    }
    const Image expected = readPng(referencePath(scene.name));
    const PixelDiff diff = compareImages(actual, expected);
    if (!diff.matches()) writePng(std::string(scene.name) + ".actual.png", actual);
    EXPECT_TRUE(diff.matches()) << scene.name << ": " << diff.describe()
                                << "; the picture drawn is " << scene.name
                                << ".actual.png in the test's directory";
}

// Any GL interface draws the picture, also one that wraps the real one: through an
// error-checking wrapper every scene draws the same picture and raises no GL error.
TEST_P(ReferenceScene, DrawsWithoutGlErrorsThroughAWrapper) {
    const SnapshotScene& scene = GetParam();
    NativeGl native;
    CheckedGl checked(native);
    const Image wrapped = renderFrame(controlsFor(scene.settings), kRefWidth, kRefHeight, &checked);
    EXPECT_TRUE(checked.errors().empty()) << scene.name << ":\n" << checked.describe();
    EXPECT_TRUE(compareImages(wrapped, render(scene.settings)).matches()) << scene.name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReferenceScene, ::testing::ValuesIn(snapshotScenes()),
                         [](const auto& info) { return std::string(info.param.name); });

// The tolerance must still see the smallest parts that matter: one change each, against the
// reference it would otherwise match.
TEST(ReferenceTolerance, CatchesAMissingOrMovedPart) {
    if (updating()) GTEST_SKIP();
    const struct {
        const char* reference;
        std::vector<std::string> settings;
        const char* what;
    } cases[] = {
        {"arms_wafers",
         {"Tkb_RBT_R1Axis=100", "Chk_RBT_R2_Wafer=1", "Tkb_RBT_R2Axis=100"},
         "the wafers of arm 1 missing"},
        {"arms_wafers",
         {"Tkb_RBT_R1Axis=90", "Chk_RBT_R1_Wafer=1", "Chk_RBT_R2_Wafer=1", "Tkb_RBT_R2Axis=100"},
         "arm 1 a tenth less out"},
        {"start_row", {"Tkb_Text_X=5"}, "the label moved by 0.05"},
        {"start_row", {"Chk_DrawFrame=0"}, "no frame lines"},
        {"label_y",
         {"Cmb_TextDir=Y", "Tkb_Z_Angle=-600", "Edt_TextData=Kelvane 0.8"},
         "one other glyph"},
        {"label_locked", {"Chk_TextDir_Lock=1", "Tkb_Z_Angle=450"}, "a larger label"},
    };
    for (const auto& c : cases) {
        const PixelDiff diff =
            compareImages(render(c.settings), readPng(referencePath(c.reference)));
        EXPECT_FALSE(diff.matches())
            << c.what << " passed as " << c.reference << ": " << diff.describe();
    }
}

// A position beyond a track bar's range draws what the range's end draws.
TEST(SnapshotSettings, PositionsClampAsTheTrackBars) {
    const Image clamped = render({"Tkb_RBT_R1Axis=500", "Tkb_X_Angle=-99999999999"});
    const Image atEnd = render({"Tkb_RBT_R1Axis=100", "Tkb_X_Angle=-900"});
    EXPECT_EQ(clamped.rgb, atEnd.rgb);
}

// The sequence drives the same core as a single picture: after the last tick of the first
// phase arm 1 is fully out and the view has turned eleven steps.
TEST(SnapshotSequence, TicksDrawWhatTheControlsThenHold) {
    std::vector<Image> frames;
    renderSequence(controlsFor({}), kRefWidth, kRefHeight, [&](int tick, const Image& image) {
        EXPECT_EQ(tick, static_cast<int>(frames.size()));
        frames.push_back(image);
    });
    ASSERT_EQ(frames.size(), 88u);

    const Image armOut = render({"Tkb_RBT_R1Axis=100", "Tkb_Z_Angle=-245"});
    EXPECT_TRUE(compareImages(frames[10], armOut).matches())
        << compareImages(frames[10], armOut).describe();
    // Tick 25 (phase 2, c = 3): the wafer is on hand 1, the arm at 70, the label lifted by
    // the vibration offset sin(108 degrees) x 0.01.
    const Image carrying = render({"Tkb_RBT_R1Axis=70", "Tkb_RBT_ZAxis=20", "Chk_RBT_R1_Wafer=1",
                                   "Tkb_Z_Angle=-170", "Tkb_Text_Z=51"});
    EXPECT_TRUE(compareImages(frames[25], carrying).matches())
        << compareImages(frames[25], carrying).describe();
    // The last tick brings the robot home.
    const Image home = render({"Tkb_Z_Angle=140"});
    EXPECT_TRUE(compareImages(frames[87], home).matches())
        << compareImages(frames[87], home).describe();
}

// Without the view turning, a tick shows the frame of its last control change, drawn before
// the tick moved the label: the label bobs one tick late, and a tick that changes nothing
// leaves the picture as it was.
TEST(SnapshotSequence, WithoutRotationATickShowsItsLastChange) {
    std::vector<Image> frames;
    renderSequence(controlsFor({"Chk_RBT_Test_Rotate=0"}), kRefWidth, kRefHeight,
                   [&](int, const Image& image) { frames.push_back(image); });
    ASSERT_EQ(frames.size(), 88u);
    // Tick 0 sets arm 1 to 0 again: nothing changes.
    EXPECT_EQ(frames[0].rgb, render({}).rgb);
    // Tick 1 moves arm 1 to 10 while the label still sits at the offset of tick 0, zero.
    EXPECT_EQ(frames[1].rgb, render({"Tkb_RBT_R1Axis=10"}).rgb);
}
