// The timeline: any tick, reached in any order, is the state playing up to it gives.
#include "script/LayoutParser.h"
#include "script/ScriptFile.h"
#include "script/ScriptPlayer.h"
#include "script/Start.h"
#include "script/Timeline.h"

#include <tuple>
#include <utility>
#include "script/Transfer.h"
#include "support/ScriptText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace kelvane;
using namespace kelvane::script;
using kelvane::test::scriptOf;

namespace {

// Everything a tick decides: the panel, every robot's axes and every station's wafers.
struct Moment {
    // The panel's values as a tick leaves them; only its position, checked, color, item and
    // textData members take part in the comparison below.
    ControlValues panel;
    std::vector<layout::Axes> robots;
    std::vector<std::vector<bool>> slots;
    // Compares the panel through those five members, then every robot's axes and every station's
    // wafers in layout order, so two moments are equal only if the whole visible state matches.
    bool operator==(const Moment& o) const {
        return panel.position == o.panel.position && panel.checked == o.panel.checked &&
               panel.color == o.panel.color && panel.item == o.panel.item &&
               panel.textData == o.panel.textData && robots == o.robots && slots == o.slots;
    }
};

// Reads a tick's state from the panel and, when equipment is given, asks it for each robot's axes
// against that panel and each station's wafers in the order the layout lists them; with no
// equipment, robots and slots stay empty and only the panel is compared.
Moment momentOf(const ControlSet& panel, const layout::Equipment* equipment) {
    Moment m{panel.values, {}, {}};
    if (!equipment) return m;
    for (std::size_t i = 0; i < equipment->layout().robots.size(); ++i)
        m.robots.push_back(equipment->axes(int(i), panel));
    for (std::size_t i = 0; i < equipment->layout().stations.size(); ++i)
        m.slots.push_back(equipment->wafers(int(i)));
    return m;
}

// The example cluster and its transfer program, prepared as the tool prepares them.
struct Cluster {
    layout::Layout layout;
    Script script;
    // Loads the example layout and transfer script from the examples folder and prepares the
    // script against that layout; prepareScript is expected to return a false or empty result for
    // the script to be usable.
    Cluster() {
        const std::string dir = KELVANE_EXAMPLES_DIR;
        layout = loadLayout(dir + "/cluster.yaml").value();
        script = readScriptFile(dir + "/cluster-transfer.yaml").value();
        // Looping is turned off and two passes are fixed so the script has a definite end, which
        // the player and the Timeline must agree on.
        script.loop = false;
        script.passes = 2;
        EXPECT_FALSE(prepareScript(script, &layout, "cluster-transfer.yaml"));
    }
    // A throwaway Equipment selects index 0 into a fresh ControlSet; only the panel it writes is
    // kept, so every caller gets the same starting panel.
    ControlSet start() const {
        ControlSet panel;
        layout::Equipment(layout).select(0, panel);
        return panel;
    }
};

} // namespace

// Plays the script tick by tick, recording each moment, then seeks a separate Timeline to a fixed
// and a random list of ticks and checks that each seek reproduces the recorded moment.
TEST(Timeline, EveryTickSoughtInAnyOrderIsWhatPlayingGives) {
    const Cluster cluster;
    // Played straight through, as the window plays.
    ControlSet panel = cluster.start();
    layout::Equipment equipment(cluster.layout);
    equipment.select(0, panel);
    // played[0] is the state before any tick, and each successful tick appends one more, so
    // played[t] is the state after t ticks.
    ScriptPlayer player(cluster.script);
    player.start(panel, &equipment);
    std::vector<Moment> played{momentOf(panel, &equipment)};
    while (player.tick(panel, &equipment))
        played.push_back(momentOf(panel, &equipment));

    Timeline timeline(cluster.script, cluster.start(), layout::Equipment(cluster.layout));
    // length() counts ticks, while played also holds the starting moment, hence the + 1.
    ASSERT_EQ(timeline.length() + 1, int(played.size()));
    // The script must span more than four keep intervals, so seeks land both on kept states and
    // between them.
    ASSERT_GT(timeline.length(), 4 * Timeline::kKeepEvery);
    // A fixed seed gives the same random order on every run, so a failing tick can be reproduced.
    std::mt19937 random(20261216);
    std::vector<int> order;
    // Walks down from the end in steps of 7 (length 100 gives 100, 93, …, 2), so every seek after
    // the first goes backward.
    for (int t = timeline.length(); t >= 0; t -= 7)
        order.push_back(t);
    for (int k = 0; k < 200; ++k)
        order.push_back(int(random() % unsigned(timeline.length() + 1)));
    for (int t : order) {
        timeline.seek(t);
        ASSERT_EQ(timeline.at(), t);
        ASSERT_EQ(momentOf(timeline.controls(), timeline.equipment()), played[std::size_t(t)])
            << "tick " << t;
    }
    // Stepping both ways through a kept state.
    timeline.seek(2 * Timeline::kKeepEvery + 1);
    // Three steps back from 2k + 1 (k = kKeepEvery) cross the kept state at 2k and land on 2k − 2;
    // the following advance reaches 2k − 1.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(timeline.back());
    EXPECT_EQ(momentOf(timeline.controls(), timeline.equipment()),
              played[2 * Timeline::kKeepEvery - 2]);
    ASSERT_TRUE(timeline.advance());
    EXPECT_EQ(momentOf(timeline.controls(), timeline.equipment()),
              played[2 * Timeline::kKeepEvery - 1]);
}

// A hand-written script with no equipment: a half-second move, a quarter-second wait and a set,
// small enough to count its ticks and lines by hand.
TEST(Timeline, EndsLoopsAndLines) {
    const std::string text = R"(settings: {Chk_RBT_Test_Rotate: false}
steps:
  - move: {Tkb_RBT_R1Axis: 1.0}
    seconds: 0.5
  - wait: 0.25
  - set: {Chk_RBT_R1_Wafer: true}
)";
    Timeline once(scriptOf(text), ControlSet(), std::nullopt);
    EXPECT_EQ(once.length(), 16); // 10 + 5 + 1
    // The 16 ticks make 0.8 seconds, which is 0.05 seconds per tick.
    EXPECT_DOUBLE_EQ(once.totalSeconds(), 0.8);
    EXPECT_EQ(once.line(), 3);
    once.seek(12);
    EXPECT_EQ(once.line(), 5);
    EXPECT_EQ(once.controls().values[TrackBar::RBT_R1Axis], 100);
    once.seek(1000);
    EXPECT_EQ(once.at(), 16);
    EXPECT_EQ(once.line(), 6);
    EXPECT_TRUE(once.controls().values[CheckBox::RBT_R1_Wafer]);
    EXPECT_FALSE(once.advance()) << "a script that does not loop stays at its end";
    // playedTo(due) is where playing stands once `due` ticks are due: the tick itself while it is
    // below the end, then the end tick, marked as ended from tick 16 on.
    for (const auto& [due, tick, ended] : {std::tuple{0, 0, false}, {15, 15, false},
                                          {16, 16, true}, {1000, 16, true}})
        EXPECT_EQ((std::pair{once.playedTo(due).tick, once.playedTo(due).ended}),
                  (std::pair{tick, ended})) << "due " << due;
    EXPECT_TRUE(once.failure().empty());

    // The same script with loop: true still has a length of one pass.
    Timeline looped(scriptOf(text + "loop: true\n"), ControlSet(), std::nullopt);
    EXPECT_EQ(looped.length(), 16);
    looped.seek(16);
    // Advancing from the end wraps to tick 0 and restores the start: R1Axis is back to 0 and the
    // wafer box is cleared.
    EXPECT_TRUE(looped.advance());
    EXPECT_EQ(looped.at(), 0);
    EXPECT_EQ(looped.controls().values[TrackBar::RBT_R1Axis], 0);
    EXPECT_FALSE(looped.controls().values[CheckBox::RBT_R1_Wafer]);
    // Playing on past the end: tick 0 comes one tick after the last, and it never ends.
    for (const auto& [due, tick] : {std::pair{16, 16}, {17, 0}, {18, 1}, {34, 0}})
        EXPECT_EQ(looped.playedTo(due).tick, tick) << "due " << due;
    EXPECT_FALSE(looped.playedTo(1000).ended);

    // loop: 2 plays the pass twice, which doubles the length to 32.
    Timeline twice(scriptOf(text + "loop: 2\n"), ControlSet(), std::nullopt);
    EXPECT_EQ(twice.length(), 32);
    EXPECT_FALSE(twice.back()) << "nothing before the start";
}

TEST(Timeline, AProgramStoppedByAWaferEndsThereAndSaysWhy) {
    const Cluster cluster;
    Script script = scriptOf(R"(settings: {Chk_RBT_Test_Rotate: false}
steps:
  - pick: {robot: TM, arm: 1, station: LL1}
  - pick: {robot: TM, arm: 1, station: LL2}
)");
    ASSERT_FALSE(prepareScript(script, &cluster.layout, "s.yaml"));
    Timeline timeline(script, cluster.start(), layout::Equipment(cluster.layout));
    ASSERT_GT(timeline.length(), 0);
    // One tick before the end no failure has happened yet, so the failure is bound to the tick
    // that fails and not to the whole timeline.
    timeline.seek(timeline.length() - 1);
    EXPECT_TRUE(timeline.failure().empty());
    timeline.seek(timeline.length());
    // The failure message carries the name given to prepareScript together with the failing step's
    // line.
    EXPECT_NE(timeline.failure().find("s.yaml:4"), std::string::npos) << timeline.failure();
    EXPECT_EQ(timeline.line(), 4);
}

// An export from the window starts from the script's start with the window's look: its
// camera, lights and drawing style, never its robots, wafers, label or the turning view.
TEST(Timeline, AStartTakesTheViewsLookAndNothingThatMoves) {
    const ControlValues start = ControlValues::defaults();
    ControlValues view = start;
    view[TrackBar::Z_Angle] += 300;
    view[TrackBar::Zoom] += 5;
    view[TrackBar::Light2_Pos_X] += 7;
    view[CheckBox::DrawFill] = !start[CheckBox::DrawFill];
    view[CheckBox::DrawFloor] = !start[CheckBox::DrawFloor];
    view[Swatch::Color_Back] = 0x123456;
    view[Swatch::Color_Chamber] = 0x654321;
    // looks is the start with only the look changes applied; nothing changed after this line may
    // reach the export.
    ControlValues looks = view; // what the start must take
    view[TrackBar::RBT_TAxis] += 400;
    view[TrackBar::Text_X] += 3;
    view[CheckBox::RBT_R1_Wafer] = !start[CheckBox::RBT_R1_Wafer];
    view[CheckBox::RBT_Test_Rotate] = !start[CheckBox::RBT_Test_Rotate];
    view[Swatch::Color_RBT_Body] = 0x010203;
    view.textData = "moved";
    view[ListBox::TextSize] = 2;
    // Every position, checked and color entry must equal looks, meaning the look entries come from
    // the view and the robot, text, wafer, rotate and body-colour entries come from the start;
    // item and textData come wholly from the start.
    const ControlValues exported = withView(start, view);
    EXPECT_EQ(exported.position, looks.position);
    EXPECT_EQ(exported.checked, looks.checked);
    EXPECT_EQ(exported.color, looks.color);
    EXPECT_EQ(exported.item, start.item);
    EXPECT_EQ(exported.textData, start.textData);
}
