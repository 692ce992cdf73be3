// The web page's viewer without a browser: each control change answered as the window's
// handler answers it, the link's pairs, the mouse, the wheel and the robot test.
#include "support/RecorderGl.h"
#include "state/Json.h"
#include "web/Page.h"

#include "state/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace kelvane;
using kelvane::test::Op;
using kelvane::test::RecorderGl;

namespace {

struct PageFixture : ::testing::Test {
    RecorderGl gl;
    bool bound = true;
    web::Page page{gl, [this] { return bound; }};

    void SetUp() override { ASSERT_TRUE(page.open({}, 340, 152).empty()); }
    int position(TrackBar t) const { return page.controls().position(t); }
    // Frames drawn by one call.
    template <class F> int framesOf(F&& f) {
        const int before = page.framesDrawn();
        f();
        return page.framesDrawn() - before;
    }
};

TEST_F(PageFixture, EachChangeDrawsAsTheWindowsHandlerDoes) {
    struct Case {
        const char* pair;
        int frames;
    };
    const Case cases[] = {
        {"Tkb_X_Angle=300", 1},        // view bar
        {"Tkb_RBT_R1Axis=50", 1},      // robot bar
        {"Tkb_Text_X=20", 1},          // label bar
        {"Tkb_Light1_Pos_X=100", 1},   // the lights, then a frame: the link shows them
        {"Chk_Light2=0", 1},           // the lights, then a frame
        {"Chk_RBT_MultiDraw=1", 1},    // box
        {"Cmb_TextDir=Y", 1},          // list
        {"Edt_TextData=Hello", 1},     // text field
        {"Shp_Color_Back=#102030", 1}, // GL state again, then one frame
        {"Chk_Ortho=1", 3},            // zoom into its new range, to its start, the switch
        {"Chk_RBT_Test_Rotate=0", 0},  // read with the next change that draws
        {"Chk_ShowDetail=1", 0},       // the page's layout; the canvas's resize draws
        {"Tkb_X_Angle=300", 0},        // no change
        {"Tkb_X_Angle=5000", 1},       // clamped to the end of the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        std::string error;
        EXPECT_EQ(framesOf([&] { error = page.set(c.pair); }), c.frames);
        EXPECT_EQ(error, "");
    }
    EXPECT_EQ(position(TrackBar::X_Angle), 900);
    EXPECT_EQ(position(TrackBar::Zoom), zoomRange(true).start);
    EXPECT_EQ(page.controls().maximum(TrackBar::Zoom), zoomRange(true).maximum);
}

TEST_F(PageFixture, LightBarsSetTheLightsAndDraw) {
    gl.clearLog();
    page.set("Tkb_Light1_Diff=40");
    EXPECT_EQ(gl.count(Op::Clear), 1u);
    EXPECT_FLOAT_EQ(gl.light(GL_LIGHT0, GL_DIFFUSE)[0], 0.4f);
}

TEST_F(PageFixture, ARestoredContextIsSetUpAgainAndDrawn) {
    page.set("Shp_Color_Back=#336699");
    gl.clearLog();
    EXPECT_EQ(framesOf([&] { page.restore(); }), 1);
    EXPECT_NEAR(gl.clearColorValue()[2], 0x99 / 255.0, 1e-6);
}

TEST_F(PageFixture, ResetViewBringsBackTheStartView) {
    for (const char* pair :
         {"Chk_Ortho=1", "Tkb_X_Angle=300", "Tkb_Zoom=200", "Tkb_Y_Shift=40", "Tkb_RBT_R1Axis=50"})
        page.set(pair);
    EXPECT_GT(framesOf([&] { page.resetView(); }), 0);
    EXPECT_EQ(position(TrackBar::X_Angle), controlInfo(TrackBar::X_Angle).start);
    EXPECT_EQ(position(TrackBar::Y_Shift), controlInfo(TrackBar::Y_Shift).start);
    EXPECT_EQ(position(TrackBar::Zoom), zoomRange(true).start); // the projection's own start
    EXPECT_EQ(position(TrackBar::RBT_R1Axis), 50);              // not part of the view
    page.set("Chk_Ortho=0");
    page.set("Tkb_Zoom=0");
    page.resetView();
    EXPECT_EQ(position(TrackBar::Zoom), controlInfo(TrackBar::Zoom).start);
}

TEST_F(PageFixture, AColourSetsTheGlStateUpAgain) {
    page.set("Shp_Color_Back=#336699");
    const auto clear = gl.clearColorValue();
    EXPECT_NEAR(clear[0], 0x33 / 255.0, 1e-6);
    EXPECT_NEAR(clear[2], 0x99 / 255.0, 1e-6);
}

TEST_F(PageFixture, NothingIsDrawnWithoutTheContext) {
    bound = false;
    EXPECT_EQ(framesOf([&] { page.set("Tkb_X_Angle=0"); }), 0);
    EXPECT_EQ(position(TrackBar::X_Angle), 0); // the control still changes
}

TEST_F(PageFixture, ABadPairChangesNothing) {
    for (const char* pair : {"Tkb_No_Such=3", "Tkb_X_Angle=ten", "Chk_Light1=2", "nothing"}) {
        SCOPED_TRACE(pair);
        EXPECT_EQ(framesOf([&] { EXPECT_NE(page.set(pair), ""); }), 0);
    }
    EXPECT_EQ(page.controls().values.position, ControlValues::defaults().position);
    // One line, which lists the valid names.
    const std::string unknown = page.set("Tkb_No_Such=3");
    EXPECT_EQ(unknown.find('\n'), std::string::npos);
    for (const char* name :
         {"Tkb_X_Angle", "Chk_DrawFloor", "Shp_Color_Back", "Cmb_TextDir", "Edt_TextData"})
        EXPECT_NE(unknown.find(name), std::string::npos) << name;
}

TEST_F(PageFixture, ALinkOpensItsViewAndLeavesOutBadPairs) {
    const std::vector<std::string> messages = page.open(
        {"Tkb_Zoom=300", "Chk_Ortho=1", "Tkb_X_Angle=x", "Cmb_TextDir=Q", "Chk_RBT_MultiDraw=1"},
        340, 152);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("Tkb_X_Angle=x: ", 0), 0u);
    EXPECT_EQ(messages[1].rfind("Cmb_TextDir=Q: ", 0), 0u);
    // The zoom is set last, inside the range of the projection the link asks for.
    EXPECT_EQ(position(TrackBar::Zoom), 300);
    EXPECT_TRUE(page.state().Ortho && page.state().MultiDraw);
    EXPECT_EQ(position(TrackBar::X_Angle), controlInfo(TrackBar::X_Angle).start);
}

TEST_F(PageFixture, TheLinkHoldsWhatDiffersFromTheStart) {
    const auto link = [&] {
        const std::string json = page.stateJson();
        const std::size_t at = json.find("\"link\":[");
        return json.substr(at + 8, json.find(']', at) - at - 8);
    };
    EXPECT_EQ(link(), "");
    page.set("Tkb_X_Angle=300");
    page.set("Edt_TextData=Kelvane \xC3\xA9");
    page.set("Shp_Color_Back=#203040");
    // Colours as the pickers show them, #RRGGBB.
    EXPECT_EQ(link(), "\"Tkb_X_Angle=300\",\"Shp_Color_Back=#203040\","
                      "\"Edt_TextData=Kelvane \xE2\x90\xA1\"");
    // Each pair opens the same controls again.
    RecorderGl other;
    web::Page copy(other, [] { return true; });
    copy.open({"Tkb_X_Angle=300", "Shp_Color_Back=#203040", "Edt_TextData=Kelvane \xE2\x90\xA1"},
              340, 152);
    EXPECT_EQ(settingTexts(copy.controls().values), settingTexts(page.controls().values));
    page.set("Tkb_X_Angle=150");
    EXPECT_EQ(link().find("Tkb_X_Angle"), std::string::npos);
}

TEST_F(PageFixture, EnablingFollowsTheWindowsRules) {
    struct Case {
        std::vector<std::string> settings;
        ControlId control;
        bool enabled;
    };
    const Case cases[] = {
        {{}, TrackBar::X_Angle, true},
        {{}, TrackBar::Light1_Pos_X, true},
        {{"Chk_Light1=0"}, TrackBar::Light1_Diff, false},
        {{"Chk_Light1=0"}, TrackBar::Light2_Diff, true},
        {{"Chk_Light2=0"}, TrackBar::Light2_Amb, false},
        {{"Chk_DrawText=0"}, TrackBar::TextWidth, false},
        {{"Chk_DrawText=0"}, ControlId{TextField{}}, false},
        {{"Chk_DrawText=0"}, ListBox::TextSize, false},
        {{"Chk_DrawText=0"}, CheckBox::TextDir_Lock, false},
        {{}, ListBox::TextDir, true},
        {{"Chk_TextDir_Lock=1"}, ListBox::TextDir, false},
        {{"Chk_TextDir_Lock=1"}, ListBox::TextSize, true},
        {{"Chk_TextDir_Lock=1", "Chk_DrawText=0"}, ListBox::TextDir, false},
        {{}, CheckBox::RBT_DualArm, false},
        {{"Chk_RBT_MultiDraw=1"}, CheckBox::RBT_DualArm, true},
        {{}, CheckBox::Text_Vibrate, false},
        {{}, Swatch::Color_Back, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(page.open(c.settings, 340, 152).empty());
        EXPECT_EQ(page.enabling().enabled(c.control), c.enabled)
            << (c.settings.empty() ? "start" : c.settings.front()) << " / "
            << settingText(page.controls().values, c.control);
    }
}

TEST_F(PageFixture, ALeftDragTurnsTheViewAndTheWheelZooms) {
    page.mouseDown(mouse::Button::Left, false, 100, 100);
    const int frames = framesOf([&] { page.mouseMove(140, 120); });
    EXPECT_EQ(frames, 2); // one for each bar that moved, as in the window
    EXPECT_EQ(position(TrackBar::Z_Angle), -300 + 3 * 40);
    EXPECT_EQ(position(TrackBar::X_Angle), 150 + 3 * 20);

    // A notch is a right drag of a few pixels: it moves the zoom bar through its range
    // checks, and leaves the drag under way as it was.
    const int zoom = position(TrackBar::Zoom);
    page.wheel(120);
    const int notch = position(TrackBar::Zoom) - zoom;
    EXPECT_GT(notch, 0);
    page.wheel(-60);
    page.wheel(-60);
    EXPECT_EQ(position(TrackBar::Zoom), zoom);
    page.mouseMove(150, 120);
    EXPECT_EQ(position(TrackBar::Z_Angle), -300 + 3 * 50);
    page.mouseUp();
    for (int i = 0; i < 200; ++i)
        page.wheel(120);
    EXPECT_EQ(position(TrackBar::Zoom), page.controls().maximum(TrackBar::Zoom));

    // Shift at the press: the left button shifts instead.
    page.mouseDown(mouse::Button::Left, true, 0, 0);
    page.mouseMove(-10, 0);
    EXPECT_EQ(position(TrackBar::X_Shift), -30);
}

TEST_F(PageFixture, TheRobotTestDrivesTheControlsAndDraws) {
    page.set("Tkb_RBT_R1Axis=40");
    EXPECT_EQ(framesOf([&] { page.tick(); }), 0); // not running
    page.testButton();
    EXPECT_TRUE(page.testRunning());
    EXPECT_EQ(position(TrackBar::RBT_R1Axis), 0); // home first
    int frames = 0;
    for (int i = 0; i < 5; ++i)
        frames += framesOf([&] { page.tick(); });
    EXPECT_EQ(position(TrackBar::RBT_R1Axis), 40);
    EXPECT_GE(frames, 5);
    page.testButton();
    EXPECT_FALSE(page.testRunning());
    page.tick();
    EXPECT_EQ(position(TrackBar::RBT_R1Axis), 40);
}

TEST(JsonString, EscapesWhatJsonMust) {
    EXPECT_EQ(kelvane::jsonString("a\"b\\c\n\x7F\xE2\x90\xA1"),
              "\"a\\\"b\\\\c\\u000a\\u007f\xE2\x90\xA1\"");
}

TEST(ControlTableJson, NamesEveryControl) {
    const std::string table = web::controlTableJson();
    for (std::size_t i = 0; i < kTrackBarCount; ++i)
        EXPECT_NE(table.find(std::string("\"") + controlInfo(static_cast<TrackBar>(i)).name + "\""),
                  std::string::npos);
    EXPECT_NE(table.find("\"View Setting\""), std::string::npos);
    EXPECT_NE(table.find("\"tickMs\":50"), std::string::npos);
}

} // namespace

// Layouts on the page: two robots, so that the panel's robot and the others both count.
constexpr const char* kTwoRobots = R"(title: Two robots
robots:
  - {name: A, model: dual-scara, at: [0, 0], axes: {T: 30}}
  - {name: B, model: single-scara, at: [1, 0], heading: 90}
stations:
  - {name: PM, kind: chamber, at: [0, 0.45], facing: A, wafers: [1]}
)";

struct LayoutPageFixture : PageFixture {
    void SetUp() override {} // the layout comes before the view opens, as the address's does
    void openTwoRobots() {
        ASSERT_EQ(page.openLayout(kTwoRobots, "two.yaml"), "");
        ASSERT_TRUE(page.open({}, 340, 152).empty());
    }
};

TEST(PlainFileName, TakesOnlyANameBesideThePage) {
    for (const char* good : {"cluster.yaml", "front-end_2.yml", "a.b.yaml"})
        EXPECT_TRUE(web::plainFileName(good)) << good;
    for (const char* bad : {"", "cluster", "cluster.txt", "../cluster.yaml", "a/cluster.yaml",
                            "/etc/x.yaml", "http://host/x.yaml", "//host/x.yaml", ".x.yaml",
                            "a..b.yaml", "a%2fb.yaml", "C:\\x.yaml", "a b.yaml", "x.yaml?y"})
        EXPECT_FALSE(web::plainFileName(bad)) << bad;
}

TEST_F(LayoutPageFixture, ALinkRestoresEveryRobotsAxes) {
    openTwoRobots();
    const auto bar = [&](const char* name, TrackBar t) {
        return std::string(name) + "=" + std::to_string(position(t));
    };
    EXPECT_EQ(page.link(),
              (std::vector<std::string>{"layout=two.yaml", bar("Tkb_Zoom", TrackBar::Zoom),
                                        bar("Tkb_X_Shift", TrackBar::X_Shift),
                                        bar("Tkb_Y_Shift", TrackBar::Y_Shift),
                                        bar("Tkb_Z_Shift", TrackBar::Z_Shift)}))
        << "the start: the framing only";
    page.set("Tkb_RBT_R1Axis=50"); // robot A, on the panel
    page.set("Tkb_X_Angle=300");
    page.selectRobot(1);
    page.set("Tkb_RBT_TAxis=1234"); // robot B
    page.set("Chk_RBT_R1_Wafer=1");
    page.selectRobot(0);
    std::vector<std::string> pairs = page.link();
    ASSERT_EQ(pairs.front(), "layout=two.yaml");
    for (const char* pair : {"A.R1=0.50", "B.T=123.4", "B.wafer1=true", "Tkb_X_Angle=300"})
        EXPECT_NE(std::find(pairs.begin(), pairs.end(), pair), pairs.end()) << pair;

    RecorderGl other;
    web::Page copy(other, [] { return true; });
    ASSERT_EQ(copy.openLayout(kTwoRobots, "two.yaml"), "");
    pairs.erase(pairs.begin());
    EXPECT_EQ(copy.open(pairs, 340, 152), std::vector<std::string>{});
    EXPECT_EQ(copy.controls().values.position, page.controls().values.position);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(copy.equipment()->axes(r, copy.controls()),
                  page.equipment()->axes(r, page.controls()));
    EXPECT_EQ(copy.link(), page.link());
}

TEST_F(LayoutPageFixture, BadLayoutsAndPairsChangeNothing) {
    EXPECT_EQ(page.openLayout("robots: [", "bad.yaml").rfind("bad.yaml:", 0), 0u);
    EXPECT_EQ(page.openLayout("robots:\n  - {name: A, model: scara}\n", "bad.yaml")
                  .rfind("bad.yaml:2:22: unknown model 'scara'", 0),
              0u);
    EXPECT_EQ(page.equipment(), nullptr);
    // Without a layout, robot pairs have nothing to act on.
    const auto messages = page.open({"A.R1=0.5", "robot=A"}, 340, 152);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("A.R1=0.5: ", 0), 0u);

    RecorderGl other;
    web::Page withLayout(other, [] { return true; });
    ASSERT_EQ(withLayout.openLayout(kTwoRobots, "two.yaml"), "");
    const auto problems = withLayout.open({"C.R1=0.5", "A.Q=1", "robot=C", "B.R1=0.25"}, 340, 152);
    EXPECT_EQ(problems.size(), 3u);
    EXPECT_EQ(withLayout.equipment()->axes(1, withLayout.controls()).R1, 25);
    // A bad layout dropped on a view with a layout keeps the one shown.
    EXPECT_NE(withLayout.openLayout("robots: 3", "worse.yaml"), "");
    EXPECT_EQ(withLayout.link().front(), "layout=two.yaml");
}

TEST_F(LayoutPageFixture, ALayoutDroppedOnTheViewReplacesTheRowAndDisablesItsSwitches) {
    PageFixture::SetUp();
    page.set("Chk_RBT_MultiDraw=1");
    page.set("Tkb_X_Angle=300");
    EXPECT_EQ(framesOf([&] { EXPECT_EQ(page.openLayout(kTwoRobots, "two.yaml"), ""); }), 1);
    EXPECT_FALSE(page.controls().values[CheckBox::RBT_MultiDraw]);
    EXPECT_EQ(position(TrackBar::X_Angle), 300) << "the tilt stays; the framing follows it";
    EXPECT_EQ(position(TrackBar::RBT_TAxis), 300) << "robot A's start on the bars";
    const std::string json = page.stateJson();
    EXPECT_NE(json.find("\"layout\":{\"name\":\"two.yaml\",\"title\":\"Two robots\","
                        "\"robots\":[\"A\",\"B\"],\"selected\":0}"),
              std::string::npos);
    // Selecting the other robot shows its axes and draws.
    EXPECT_EQ(framesOf([&] { page.selectRobot(1); }), 1);
    EXPECT_EQ(position(TrackBar::RBT_TAxis), 0);
}

std::string readExample(const char* name) {
    std::ifstream in(std::string(KELVANE_EXAMPLES_DIR) + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The cluster example as one pass (it loops for the page's visitors), read on `page`.
void readOnePass(web::Page& page) {
    std::string program = readExample("cluster-transfer.yaml");
    const std::size_t loop = program.find("loop: true");
    ASSERT_NE(loop, std::string::npos);
    program.replace(loop, 10, "loop: false");
    ASSERT_EQ(page.readScript(program, "cluster-transfer.yaml"), "");
}

TEST_F(LayoutPageFixture, ADroppedScriptPlaysOnItsLayoutInWallClockTime) {
    PageFixture::SetUp();
    readOnePass(page);
    EXPECT_EQ(page.scriptLayout(), "cluster.yaml");
    // Its TM.R1 keys need the layout it names.
    EXPECT_NE(page.play(), "");
    EXPECT_FALSE(page.playing());
    ASSERT_EQ(page.openLayout(readExample("cluster.yaml"), "cluster.yaml"), "");
    ASSERT_EQ(page.play(), "");
    ASSERT_TRUE(page.playing());
    const script::Timeline& timeline = *page.timeline();
    ASSERT_GT(timeline.length(), 100);

    // The script's clock follows the wall clock times the speed; however many ticks a slow
    // frame covers, the view draws once.
    struct Case {
        double speed, ms;
        int ticks, frames;
    };
    const Case cases[] = {
        {1, 50, 1, 1}, {1, 20, 0, 0}, {1, 30, 1, 1}, // the part of a tick left over counts
        {1, 500, 10, 1}, {4, 100, 8, 1},  {0.25, 200, 1, 1},
        {0.1, 200, 1, 1},                 // held at the slowest speed
        {1, 60000, 20, 1},                // a tab put away comes back a second on at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << "x " << c.ms << " ms");
        page.setSpeed(c.speed);
        const int before = timeline.at();
        EXPECT_EQ(framesOf([&] { page.elapse(c.ms); }), c.frames);
        EXPECT_EQ(timeline.at() - before, c.ticks);
    }
    page.setSpeed(1);
    int frames = 0;
    while (page.playing() && frames < 10000) {
        gl.clearLog(); // only the frame count matters here
        page.elapse(50);
        ++frames;
    }
    EXPECT_FALSE(page.playing()) << "a script that does not loop stops at its end";
    EXPECT_EQ(timeline.at(), timeline.length());
    // Where it ends: LL1's wafer is in PM2, PM2's in LL2.
    const layout::Equipment& e = *page.equipment();
    EXPECT_FALSE(e.wafers(*e.station("LL1"))[0]);
    EXPECT_TRUE(e.wafers(*e.station("PM2"))[0]);
    EXPECT_TRUE(e.wafers(*e.station("LL2"))[0]);
    // Play at the end starts it again.
    page.playPause();
    EXPECT_TRUE(page.playing());
    EXPECT_EQ(timeline.at(), 0);
    EXPECT_TRUE(e.wafers(*e.station("LL1"))[0]);
}

TEST_F(LayoutPageFixture, ASoughtTickShowsWhatPlayingUpToItShows) {
    const std::string cluster = readExample("cluster.yaml");
    // One page plays from its start, after the user had turned the view and shown robot
    // arms elsewhere: the script starts from the start values and the layout's start all
    // the same.
    PageFixture::SetUp();
    ASSERT_EQ(page.openLayout(cluster, "cluster.yaml"), "");
    page.set("Tkb_X_Angle=300");
    page.set("Tkb_RBT_R1Axis=90");
    readOnePass(page);
    ASSERT_EQ(page.play(), "");

    RecorderGl otherGl;
    web::Page other(otherGl, [] { return true; });
    ASSERT_EQ(other.openLayout(cluster, "cluster.yaml"), "");
    ASSERT_TRUE(other.open({}, 340, 152).empty());
    readOnePass(other);
    ASSERT_EQ(other.play(), "");
    EXPECT_EQ(page.controls().values.position, other.controls().values.position);

    const int tick = 2 * script::Timeline::kKeepEvery + 17;
    for (int i = 0; i < tick; ++i) {
        gl.clearLog(); // only the last frame matters here
        page.elapse(50);
    }
    other.seek(tick + 30); // past it and back: from a kept state, not the one shown
    other.seek(tick);
    EXPECT_FALSE(other.playing()) << "a seek pauses";
    ASSERT_EQ(page.timeline()->at(), tick);
    EXPECT_EQ(other.controls().values.position, page.controls().values.position);
    EXPECT_EQ(other.controls().values.checked, page.controls().values.checked);
    const layout::Equipment &a = *page.equipment(), &b = *other.equipment();
    for (int r = 0; r < int(a.layout().robots.size()); ++r)
        EXPECT_EQ(a.axes(r, page.controls()), b.axes(r, other.controls()));
    for (int s = 0; s < int(a.layout().stations.size()); ++s)
        EXPECT_EQ(a.wafers(s), b.wafers(s));
    // The same frame: the drawing calls of one more frame of each match.
    gl.clearLog();
    otherGl.clearLog();
    page.resetView();
    other.resetView();
    ASSERT_EQ(gl.primitives.size(), otherGl.primitives.size());
    for (std::size_t i = 0; i < gl.primitives.size(); ++i) {
        const auto &p = gl.primitives[i].vertices, &q = otherGl.primitives[i].vertices;
        ASSERT_EQ(p.size(), q.size()) << "primitive " << i;
        for (std::size_t v = 0; v < p.size(); ++v)
            ASSERT_TRUE(p[v].world.x == q[v].world.x && p[v].world.y == q[v].world.y &&
                        p[v].world.z == q[v].world.z)
                << "primitive " << i << " vertex " << v;
    }

    // Stepping: one tick on and back lands on the same state; the ends hold.
    const auto was = other.controls().values.position;
    other.step(1);
    other.step(-1);
    EXPECT_EQ(other.controls().values.position, was);
    other.step(-100000);
    EXPECT_EQ(other.timeline()->at(), 0);
    other.step(100000);
    EXPECT_EQ(other.timeline()->at(), other.timeline()->length());

    // The link holds the script and the time, not the robots' axes it gives.
    other.seek(65);
    const std::vector<std::string> link = other.link();
    EXPECT_EQ(link.front(), "layout=cluster.yaml");
    EXPECT_EQ(link[link.size() - 2], "script=cluster-transfer.yaml");
    EXPECT_EQ(link.back(), "t=3.25");
    for (const std::string& pair : link)
        EXPECT_EQ(pair.find("TM."), std::string::npos) << pair;
    const std::string json = other.stateJson();
    EXPECT_NE(json.find("\"time\":\"3.25 / "), std::string::npos) << json;
}

TEST_F(LayoutPageFixture, ThePoseOfTheSelectedRobotReadsAsAMoveStep) {
    PageFixture::SetUp();
    EXPECT_EQ(page.poseStep().rfind("move: {Tkb_RBT_R1Axis: ", 0), 0u) << page.poseStep();
    ASSERT_EQ(page.openLayout(kTwoRobots, "two.yaml"), "");
    page.selectRobot(1);
    page.set("Tkb_RBT_TAxis=905");
    page.set("Tkb_RBT_R1Axis=12");
    const std::string pose = page.poseStep();
    EXPECT_EQ(pose.rfind("move: {B.R1: 0.12, B.R2: ", 0), 0u) << pose;
    EXPECT_NE(pose.find("B.T: 90.5"), std::string::npos) << pose;
}

// A string member of the state's JSON; our strings carry no escapes.
std::string stringField(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    const std::size_t at = json.find(key);
    if (at == std::string::npos) return "<missing>";
    const std::size_t from = at + key.size();
    return json.substr(from, json.find('"', from) - from);
}

TEST_F(LayoutPageFixture, TheLineUnderTheViewNamesWhatTouchesInTheShownFrame) {
    // A pose from the address that puts the arm into the load lock's wall: no time without
    // a script.
    ASSERT_EQ(page.openLayout(readExample("cluster.yaml"), "cluster.yaml"), "");
    ASSERT_TRUE(page.open({"TM.R1=1.0", "TM.wafer1=true", "TM.T=0"}, 340, 152).empty());
    const std::string still = stringField(page.stateJson(), "contact");
    EXPECT_EQ(still.rfind("TM ", 0), 0u) << still;
    EXPECT_EQ(still.find(" s"), std::string::npos) << still;

    // While the script plays: the shown tick's contact, with its time; empty when clear.
    readOnePass(page);
    ASSERT_EQ(page.play(), "");
    const struct {
        int tick;
        const char* line;
    } cases[] = {{118, "TM arm 2 \u2014 PM2 slit, 5.90 s"}, {80, ""}, {140, ""}, {0, ""}};
    for (const auto& c : cases) {
        page.seek(c.tick);
        EXPECT_EQ(stringField(page.stateJson(), "contact").substr(0, std::strlen(c.line)),
                  c.line)
            << c.tick;
        if (!*c.line) {
            EXPECT_EQ(stringField(page.stateJson(), "contact"), "") << c.tick;
        }
    }
    // Another layout shows nothing touching until it is drawn touching.
    page.seek(118);
    ASSERT_EQ(page.openLayout(kTwoRobots, "two.yaml"), "");
    EXPECT_EQ(stringField(page.stateJson(), "contact"), "");
}

TEST_F(LayoutPageFixture, APlayedScriptHasALanePerRobotAndStation) {
    PageFixture::SetUp();
    EXPECT_EQ(page.lanesJson(), "null");
    ASSERT_EQ(page.openLayout(readExample("cell-dual-arm.yaml"), "cell-dual-arm.yaml"), "");
    ASSERT_EQ(page.readScript(readExample("cell-dual-arm-run.yaml"), "cell-dual-arm-run.yaml"),
              "");
    EXPECT_EQ(page.lanesJson(), "null") << "read, not yet played";
    ASSERT_EQ(page.play(), "");
    const std::string json = page.lanesJson();
    const int length = page.timeline()->length();
    EXPECT_EQ(json.rfind("{\"ticks\":" + std::to_string(length) +
                             ",\"length\":" + std::to_string(length) + ",",
                         0),
              0u)
        << json.substr(0, 80);
    std::vector<std::string> labels;
    for (std::size_t at = 0; (at = json.find("\"label\":\"", at)) != std::string::npos; ++at)
        labels.push_back(stringField(json.substr(at), "label"));
    EXPECT_EQ(labels, (std::vector<std::string>{"TM", "IN", "OUT", "PM1", "PM2"}));
    // A span says what it is and when, as the timeline picture's hover text does.
    EXPECT_NE(json.find("\"TM waiting for processing: "), std::string::npos);
    EXPECT_NE(json.find("[2,40,115,1,\"wafer IN.1 on arm 1 from IN to PM1: 2.00 s to 5.75 s\"]"),
              std::string::npos)
        << json.substr(0, 600);
    // The state tells the page when to ask again: each play, and nothing without lanes.
    const std::string playedOnce = page.stateJson();
    ASSERT_EQ(page.play(), "");
    EXPECT_NE(page.stateJson().find("\"lanes\":2"), std::string::npos);
    EXPECT_NE(playedOnce.find("\"lanes\":1"), std::string::npos);
    ASSERT_EQ(page.openLayout(readExample("cell-dual-arm.yaml"), "cell-dual-arm.yaml"), "");
    EXPECT_EQ(page.lanesJson(), "null");
}
