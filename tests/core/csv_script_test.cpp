// Trajectories read from CSV: every tick samples its own time, interpolated between the rows
// around it, however the rows are spaced and however long the log.
#include "script/CsvScript.h"
#include "script/ScriptPlayer.h"
#include "support/Fuzz.h"
#include "support/ScriptText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::script;

namespace {

// Parses the text as a CSV log named log.csv. A parse error is recorded as a test failure and an
// empty Script is returned, so the calling test goes on and its size assertions report the
// problem.
Script csvOf(const std::string& text) {
    auto parsed = parseCsvScript(text, "log.csv");
    if (!parsed) {
        ADD_FAILURE() << parsed.error();
        return {};
    }
    return std::move(parsed).value();
}

// R1's position after each tick of playing, the start first.
std::vector<int> playedR1(const Script& script) {
    ScriptPlayer player(script);
    ControlSet panel;
    player.start(panel);
    // The position before the first tick is recorded too, so a script of n ticks gives n+1
    // entries.
    std::vector<int> out = {panel.position(TrackBar::RBT_R1Axis)};
    // tick returns false once the script has finished.
    while (player.tick(panel))
        out.push_back(panel.position(TrackBar::RBT_R1Axis));
    return out;
}

} // namespace

// Playback runs at 20 ticks a second, and each tick expects the straight line between its
// surrounding rows. Tick 4 at 0.2 s gives 0.6*0.2/0.3 = 0.4, position 40. Tick 10 at 0.5 s gives
// 0.6 - 1.4*0.2/0.7 = 0.2, position 20.
TEST(CsvScript, EachTickSamplesItsTimeBetweenTheRowsAroundIt) {
    // Uneven rows: 0.3 s is no tick's time, so the ticks around it interpolate.
    const Script s = csvOf("time,Tkb_RBT_R1Axis\n0,0\n0.3,0.6\n1.0,-0.8\n");
    ASSERT_EQ(s.ticks(), 20);
    const std::vector<int> r1 = playedR1(s);
    ASSERT_EQ(r1.size(), 21u);
    for (int k = 0; k <= 20; ++k) {
        const double t = k / 20.0;
        const double v = t <= 0.3 ? 0.6 * t / 0.3 : 0.6 + (-1.4) * (t - 0.3) / 0.7;
        // R1 positions are hundredths of the logged value, rounded to the nearest.
        EXPECT_EQ(r1[std::size_t(k)], std::lround(v * 100)) << "tick " << k;
    }
}

TEST(CsvScript, ALongLogAtAnOddRateDoesNotDrift) {
    // Ten minutes sampled 7 times a second: R1 from -1 to 1.
    std::string text = "# from the controller\r\ntime , Tkb_RBT_R1Axis\r\n";
    for (int i = 0; i <= 600 * 7; ++i) {
        char row[96];
        const double t = double(i) / 7;
        // %.17g prints enough digits for the double to read back unchanged, so each row holds
        // exactly the time i/7.
        std::snprintf(row, sizeof row, "%.17g,%.17g\r\n", t, -1 + 2 * t / 600);
        text += row;
    }
    const Script s = csvOf(text);
    // 600 s at 20 ticks a second gives 12000 ticks, whatever the spacing of the rows.
    ASSERT_EQ(s.ticks(), 600 * 20);
    const std::vector<int> r1 = playedR1(s);
    ASSERT_EQ(r1.size(), 600u * 20 + 1);
    // Checks every 1000th tick. Tick 6000 is 300 s, halfway through, where R1 must be exactly 0.
    for (int k = 0; k <= 12000; k += 1000)
        EXPECT_EQ(r1[std::size_t(k)], std::lround((-1 + 2 * (k / 20.0) / 600) * 100)) << k;
}

TEST(CsvScript, RobotAxesStillStretchesAndTheNameDecides) {
    // A robot's T takes any angle and plays within a turn.
    const Script turn = csvOf("time,TM.T\n0,-90\n1,90\n");
    ASSERT_EQ(turn.equipmentSettings.size(), 1u);
    EXPECT_EQ(turn.equipmentSettings[0].key.name, "TM");
    // -90 is held as 2700, which is 270 degrees in tenths, so the start angle is wrapped into one
    // turn.
    EXPECT_EQ(turn.equipmentSettings[0].value, 2700);
    ASSERT_EQ(turn.steps.size(), 20u);
    ASSERT_EQ(turn.steps[9].equipment.size(), 1u);
    // Index 9 is the tenth of 20 steps over 1 s, i.e. 0.5 s, where the line from -90 to 90 passes
    // 0.
    EXPECT_EQ(turn.steps[9].equipment[0].value, 0); // half way: 0 degrees
    // The step's line is 2, the row at time 0 that starts this stretch, not the row at time 1 it
    // moves toward.
    EXPECT_EQ(turn.steps[9].line, 2);

    // Before the first row its values hold; a stretch where nothing moves is one wait.
    const Script still = csvOf("Tkb_RBT_ZAxis,time\n0.02,1\n0.02,2\n");
    ASSERT_EQ(still.settings.size(), 1u);
    // A Z of 0.02 is stored as 20, in thousandths. It is held from time 0 until the first row at 1
    // s.
    EXPECT_EQ(still.settings[0].number, 20);
    ASSERT_EQ(still.steps.size(), 1u);
    EXPECT_EQ(still.steps[0].kind, Step::Kind::Wait);
    // The rows end at 2 s, so there are 40 ticks, all played by the single wait.
    EXPECT_EQ(still.ticks(), 40);

    // The extension check ignores case and needs a dot before it. parseScriptText picks the CSV
    // parser by file name, so the same text fails as YAML.
    EXPECT_TRUE(isCsvName("a/LOG.Csv"));
    EXPECT_FALSE(isCsvName("csv"));
    EXPECT_TRUE(parseScriptText("time,TM.R1\n0,0\n", "x.csv"));
    EXPECT_FALSE(parseScriptText("time,TM.R1\n0,0\n", "x.yaml"));
}

// Each expected message begins with file:line:column of the offending cell or row.
TEST(CsvScript, MistakesAreLocated) {
    const struct {
        std::string text, message;
    } cases[] = {
        {"", "log.csv:1:1: the file is empty"},
        {"time,Tkb_RBT_R1Axis\n", "log.csv:2:1: no samples"},
        {"t,Tkb_RBT_R1Axis\n0,1\n", "log.csv:1:1: no time column"},
        {"time\n0\n", "log.csv:1:1: no axes"},
        {"time, Tkb_RBT_R1Axs\n", "log.csv:1:7: unknown column 'Tkb_RBT_R1Axs'; did you mean "
                                  "'Tkb_RBT_R1Axis'?"},
        {"time,Chk_Light1\n", "log.csv:1:6: 'Chk_Light1' cannot follow a trajectory"},
        {"time,TM.W\n", "log.csv:1:6: invalid column 'TM.W': expected ROBOT.AXIS"},
        {"time,TM.R1,TM.R1\n", "log.csv:1:12: duplicate column 'TM.R1'"},
        {"time,TM.R1\n0,0\n0.5\n", "log.csv:3:1: expected 2 values as the header names, got 1"},
        {"time,TM.R1\n0,0\n0,1\n", "log.csv:3:1: time '0' does not come after"},
        {"time,TM.R1\n-1,0\n", "log.csv:2:1: wrong time '-1'"},
        {"time,TM.R1\n3600.1,0\n", "log.csv:2:1: wrong time '3600.1'"},
        {"time,TM.R1\n0,1.5\n", "log.csv:2:3: value 1.5 out of range for TM.R1: expected "
                                "-1.00 to 1.00"},
        {"time,TM.R1\n0,one\n", "log.csv:2:3: wrong type for TM.R1: expected a number"},
        {"time,TM.T\n0,nan\n", "log.csv:2:3: wrong value for TM.T: expected an angle"},
        {std::string("time,TM.R1\n0\0,0\n", 16), "log.csv:2:2: a NUL byte"},
    };
    for (const auto& c : cases) {
        auto parsed = parseCsvScript(c.text, "log.csv");
        ASSERT_FALSE(parsed) << c.text;
        // rfind from position 0 tests only whether the error begins with the expected text, so
        // longer messages still match.
        EXPECT_EQ(parsed.error().rfind(c.message, 0), 0u) << parsed.error();
    }
}

// A fixed seed makes the mutations repeat run to run. The callback either hands the parse error
// back to fuzzReader or plays the parsed script through checkPlays.
TEST(CsvScriptFuzz, MutatedLogsGiveALocatedErrorOrAValidScript) {
    const std::vector<std::string> seeds = {
        "time,Tkb_RBT_R1Axis,TM.T\n0,0,-90\n0.3,0.6,45\n1.0,-0.8,400\n",
        "# log\nTkb_Zoom , time\n1.5,0.1\n\n2.5,0.25\r\n",
        "time,TM.R1,TM.Z\n0,0.1,0.01\n0.5,0.2,0.02\n1,0.3,0.03\n2,0.4,0.04\n",
    };
    const std::vector<std::string> tokens = {
        ",", "\n", "\r\n", " ", "#", "time", "TM.R1", "TM.T", "Tkb_RBT_XAxis", "Chk_Light1",
        "-", ".", "0", "0.25", "1", "1e308", "3600", "nan", ".inf", "\xEF\xBB\xBF", std::string(1, '\0')};
    kelvane::test::fuzzReader("CSV logs", seeds, tokens, 20241216,
                              [](const std::string& input, std::string& error) {
                                  auto parsed = parseCsvScript(input, "f.csv");
                                  if (!parsed) {
                                      error = parsed.error();
                                      return;
                                  }
                                  kelvane::test::checkPlays(parsed.value());
                              });
}
