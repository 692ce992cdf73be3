/*
 * Checks parseScript and loadScript on script text: readout values become control positions,
 * durations become ticks at 20 per second by a running total, and each kind of bad input gives one
 * located message. Every error begins with the file name, then line and column counted from 1, and
 * the tests match it by prefix or by substring. Inputs just past the size, step and nesting limits
 * and values of huge length must end in a short message rather than run on. Missing files, folders
 * and invalid files are reported under their own path.
 */
#include "script/ScriptParser.h"
#include "support/ScriptText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::script;
using kelvane::test::scriptOf;

namespace {

// Returns the message, or '(no error)' so a case that parses shows that in the failure output.
std::string errorOf(const std::string& text) {
    auto parsed = parseScript(text, "s.yaml");
    if (!parsed) return parsed.error();
    return "(no error)";
}

} // namespace

TEST(ScriptParser, ReadsValuesInReadoutUnits) {
    const Script s = scriptOf(R"(# a comment
settings: {Chk_RBT_Test_Rotate: 0, Tkb_Z_Angle: -30, Tkb_Zoom: -2.5}
steps:
  - move: {Tkb_RBT_R1Axis: 1.0, Tkb_RBT_ZAxis: 0.02, Tkb_Trans: 0.5}
    seconds: 0.5
  - set: {Chk_RBT_R1_Wafer: true, Shp_Color_Back: "#203040", Cmb_TextDir: Y,
          Edt_TextData: "Grüße", Tkb_Resolution: 12, Chk_Light1: false}
  - wait: 1.0
  - move: {Tkb_RBT_XAxis: -0.0004}   # rounds to the nearest step
    seconds: 0.07
loop: true
)");
    ASSERT_EQ(s.steps.size(), 4u);
    EXPECT_TRUE(s.loop);
    ASSERT_EQ(s.settings.size(), 3u);
    // Settings keep the script's order, so index 0 is Chk_RBT_Test_Rotate.
    EXPECT_EQ(std::get<CheckBox>(s.settings[0].control), CheckBox::RBT_Test_Rotate);
    EXPECT_EQ(s.settings[0].number, 0);
    // Tkb_Z_Angle -30 is stored in tenths as -300, and Tkb_Zoom -2.5 in hundredths as -250.
    EXPECT_EQ(s.settings[1].number, -300);
    EXPECT_EQ(s.settings[2].number, -250);

    const Step& move = s.steps[0];
    EXPECT_EQ(move.kind, Step::Kind::Move);
    // 0.5 seconds at 20 ticks per second gives 10 ticks.
    EXPECT_EQ(move.ticks, 10);
    EXPECT_EQ(move.line, 4);
    ASSERT_EQ(move.targets.size(), 3u);
    EXPECT_EQ(move.targets[0].bar, TrackBar::RBT_R1Axis);
    // R1 1.0 in hundredths is 100, Z 0.02 in thousandths is 20, and Tkb_Trans 0.5 in tenths is 5.
    EXPECT_EQ(move.targets[0].position, 100);
    EXPECT_EQ(move.targets[1].position, 20);
    EXPECT_EQ(move.targets[2].position, 5);

    const Step& set = s.steps[1];
    EXPECT_EQ(set.kind, Step::Kind::Set);
    // A set takes one tick and counts as one tick of time in the running total.
    EXPECT_EQ(set.ticks, 1);
    ASSERT_EQ(set.settings.size(), 6u);
    EXPECT_EQ(set.settings[0].number, 1);
    EXPECT_EQ(set.settings[1].number, 0x403020); // 0xBBGGRR
    EXPECT_EQ(set.settings[2].number, 1);
    // Each of the two letters outside ASCII becomes one \x7F, although each takes two bytes in
    // UTF-8.
    EXPECT_EQ(set.settings[3].text, "Gr\x7F\x7F"
                                    "e")
        << "one slot per character";
    EXPECT_EQ(set.settings[4].number, 12);
    EXPECT_EQ(set.settings[5].number, 0);

    EXPECT_EQ(s.steps[2].kind, Step::Kind::Wait);
    // 1.0 seconds is 20 ticks.
    EXPECT_EQ(s.steps[2].ticks, 20);
    // 0.07 seconds is 1.4 ticks: the running total moves from 31 to 32.4, which rounds to 32, so
    // this step takes one tick.
    EXPECT_EQ(s.steps[3].ticks, 1);
    // -0.0004 is -0.4 thousandths and rounds to 0.
    EXPECT_EQ(s.steps[3].targets[0].position, 0);
    EXPECT_EQ(s.ticks(), 10 + 1 + 20 + 1);
}

// A script with only steps has no loop and no settings, and 0.05 seconds makes exactly one tick.
TEST(ScriptParser, LoopIsOptionalAndSettingsToo) {
    const Script s = scriptOf("steps:\n- wait: 0.05\n");
    EXPECT_FALSE(s.loop);
    EXPECT_TRUE(s.settings.empty());
    EXPECT_EQ(s.ticks(), 1);
}

// Each step ends at the tick nearest to the running total of the seconds before it, halves
// rounding up, so durations shorter than a tick add up instead of each taking one.
TEST(ScriptParser, StepsEndAtTheTickNearestTheRunningTotal) {
    // Builds a list of n copies of one step under steps:.
    const auto repeated = [](const std::string& step, int n) {
        std::string text = "steps:\n";
        for (int i = 0; i < n; ++i)
            text += "- " + step + "\n";
        return text;
    };
    struct Case {
        std::string text;
        std::vector<int> ticks; // of the first steps
        int total;
    };
    // 0.025 seconds is half a tick: totals 0.5, 1.0, 1.5 and 2.0 round to 1, 1, 2 and 2, so the
    // steps take 1, 0, 1 and 0 ticks and 100 of them take 50. For 0.01 seconds around a set,
    // totals 0.2, 1.2 and 1.4 all round to 1, giving 0, 1 and 0.
    const Case cases[] = {
        {repeated("wait: 0.025", 100), {1, 0, 1, 0}, 50},
        {repeated("{move: {Tkb_RBT_R1Axis: 0.5}, seconds: 0.025}", 40), {1, 0, 1, 0}, 20},
        {repeated("wait: 0.07", 3), {1, 2, 1}, 4},  // 1.4, 2.8, 4.2
        {repeated("wait: 0.1", 30), {2, 2, 2}, 60}, // no drift over many decimal steps
        {"steps: [wait: 0.01, set: {Chk_DrawFloor: 0}, wait: 0.01]\n", {0, 1, 0}, 1},
        {"steps: [wait: 0.03, set: {Chk_DrawFloor: 0}, wait: 0.03]\n",
         {1, 1, 0},
         2},                                // 0.6, 1.6, 2.2
        {"steps: [wait: 0.001]\n", {1}, 1}, // a pass shows at least one picture
    };
    for (const Case& c : cases) {
        // Labels failures with the first 60 characters of the script.
        SCOPED_TRACE(c.text.substr(0, 60));
        const Script s = scriptOf(c.text);
        // Stops the case before indexing past the parsed steps.
        ASSERT_GE(s.steps.size(), c.ticks.size());
        for (std::size_t i = 0; i < c.ticks.size(); ++i)
            EXPECT_EQ(s.steps[i].ticks, c.ticks[i]) << "step " << i;
        // The total also covers the steps after the listed ones.
        EXPECT_EQ(s.ticks(), c.total);
    }
}

// Each case gives the expected message or a piece of it, looked for anywhere in the error.
TEST(ScriptParser, ErrorsNameThePlaceAndWhatWasExpected) {
    using namespace std::string_view_literals;
    // The text is a string_view so the NUL case keeps its embedded byte; a plain C string would
    // end there.
    struct Case {
        std::string_view text;
        const char* message;
    };
    const Case cases[] = {
        // Empty, and what is not a script.
        {"", "s.yaml:1:1: the script is empty: expected 'steps:' with a list of steps"},
        {"# only a comment\n", "s.yaml:1:1: the script is empty"},
        {"- wait: 1\n", "s.yaml:1:1: expected a mapping with 'steps:' (and optionally "
                        "'settings:' and 'loop:'), got a list"},
        {"loop: true\n", "s.yaml:1:1: no steps: expected 'steps:' with a list of steps"},
        {"steps: []\n", "s.yaml:1:8: no steps: expected a list of at least one step"},
        {"steps:\n", "s.yaml:2:1: no steps"},
        {"steps: 3\n", "s.yaml:1:8: expected a list of steps, got '3'"},
        {"stepz: []\n",
         "s.yaml:1:1: unknown key 'stepz': expected layout, settings, poses, steps or loop; "
         "did you mean 'steps'?"},
        {"steps: [wait: 1]\nsteps: []\n", "s.yaml:2:1: duplicate key 'steps'"},
        {"steps: [{wait: 1}]\n---\nsteps: []\n",
         "s.yaml:2:1: a script is one YAML document; another begins here"},
        {"steps: [wait: 1]\nloop: maybe\n",
         "s.yaml:2:7: expected true, false or a number of passes from 1 to 1000 for loop, got "
         "'maybe'"},
        // Syntax.
        {"steps: [wait: 1\n", "s.yaml:2:1: not valid YAML: end of sequence flow not found"},
        {"steps:\n  - wait: 1\n - wait: 2\n", "s.yaml:3:2: not valid YAML: end of map not found"},
        {", steps: []\n", "s.yaml:1:1: not valid YAML: unexpected ','"},
        {"# a comment\n]\n", "s.yaml:2:1: not valid YAML: illegal flow end"},
        // Unknown controls, with the closest name.
        {"steps:\n- move: {Tkb_RBT_R1Axs: 1}\n  seconds: 1\n",
         "s.yaml:2:10: unknown control 'Tkb_RBT_R1Axs'; did you mean 'Tkb_RBT_R1Axis'?"},
        {"steps:\n- set: {chk_light1: 1}\n",
         "s.yaml:2:9: unknown control 'chk_light1'; did you mean 'Chk_Light1'?"},
        {"settings: {Shp_Colour_Back: '#000000'}\nsteps: [wait: 1]\n",
         "s.yaml:1:12: unknown control 'Shp_Colour_Back'; did you mean 'Shp_Color_Back'?"},
        // What the script holds is shown escaped: no terminal control reaches the screen.
        {"steps:\n- set: {\"Tkb_\\e[2J\": 1}\n",
         "s.yaml:2:9: unknown control 'Tkb_\\x1B[2J'; did you mean 'Tkb_Zoom'?"},
        {"steps:\n- move: {Chk_Light1: 1}\n  seconds: 1\n",
         "s.yaml:2:10: Chk_Light1 cannot move: only track bars (Tkb_...) move over time; change "
         "it with set"},
        // Values out of range, in readout units.
        {"steps:\n- move: {Tkb_RBT_R1Axis: 1.5}\n  seconds: 1\n",
         "s.yaml:2:26: value 1.5 out of range for Tkb_RBT_R1Axis: expected -1.00 to 1.00"},
        {"steps:\n- set: {Tkb_Z_Angle: -180.1}\n",
         "s.yaml:2:22: value -180.1 out of range for Tkb_Z_Angle: expected -180.0 to 180.0"},
        {"steps:\n- set: {Tkb_Resolution: 3}\n",
         "s.yaml:2:25: value 3 out of range for Tkb_Resolution: expected 4 to 100"},
        {"steps:\n- set: {Tkb_Trans: 1e308}\n", "out of range for Tkb_Trans: expected 0.0 to 1.0"},
        {"steps:\n- set: {Tkb_Trans: .nan}\n", "out of range for Tkb_Trans"},
        // Wrong types and missing values.
        {"steps:\n- set: {Tkb_Trans: half}\n",
         "s.yaml:2:20: wrong type for Tkb_Trans: expected a number from 0.0 to 1.0, got 'half'"},
        {"steps:\n- set: {Tkb_Trans: [1]}\n",
         "s.yaml:2:20: wrong type for Tkb_Trans: expected a number from 0.0 to 1.0, got a list"},
        {"steps:\n- set: {Chk_DrawFloor: yes}\n",
         "s.yaml:2:24: wrong type for Chk_DrawFloor: expected 0, 1, true or false, got 'yes'"},
        {"steps:\n- set:\n    Shp_Color_Back: #203040\n",
         "s.yaml:3:5: missing value for Shp_Color_Back: expected a colour \"#RRGGBB\" (in "
         "quotes: # starts a comment)"},
        {"steps:\n- set: {Shp_Color_Back: red}\n", "s.yaml:2:25: wrong type for Shp_Color_Back"},
        // Common slips, each with the way to write it.
        {"steps:\n- set: {Shp_Color_Back: 0xFF0000}\n",
         "s.yaml:2:25: wrong type for Shp_Color_Back: expected a colour \"#RRGGBB\" (in quotes: "
         "# starts a comment), got '0xFF0000'; write \"#FF0000\" (red, green, blue, in quotes)"},
        {"steps:\n- set:\n    Tkb_Trans: 0,5\n",
         "s.yaml:3:16: wrong type for Tkb_Trans: expected a number from 0.0 to 1.0, got '0,5'; "
         "'0,5' has a decimal comma: write 0.5"},
        {"steps:\n- set: {R1: 0.5}\n",
         "s.yaml:2:9: unknown control 'R1'; did you mean 'Tkb_RBT_R1Axis'?"},
        {"steps:\n- move: {Z: 0.5}\n  seconds: 1\n",
         "s.yaml:2:10: unknown control 'Z'; did you mean 'Tkb_Light1_Pos_Z', 'Tkb_Light2_Pos_Z', "
         "'Tkb_RBT_ZAxis' or 'Tkb_Text_Z'?"},
        {"steps:\n- set: {Cmb_TextSize: XL}\n",
         "s.yaml:2:23: wrong type for Cmb_TextSize: expected S, M or L, got 'XL'"},
        {"steps:\n- set: {Edt_TextData: 'twenty-one characters'}\n",
         "s.yaml:2:23: text too long for Edt_TextData: expected a text of at most 20 characters"},
        {"steps:\n- set: {}\n", "s.yaml:2:8: expected at least one control for set"},
        {"steps:\n- set: Chk_Light1\n",
         "s.yaml:2:8: expected a mapping of control names to values for set, got 'Chk_Light1'"},
        {"steps:\n- move: {}\n  seconds: 1\n", "s.yaml:2:9: expected at least one track bar"},
        {"steps:\n- {Tkb_Zoom: 1}\n", "s.yaml:2:4: unknown key 'Tkb_Zoom': expected move, set, "
                                      "wait, goto, pick, place, swap, by, seconds or turn; did you "
                                      "mean 'move'?"},
        {"steps:\n- wait\n",
         "s.yaml:2:3: expected a step (a mapping with move, set or wait), got 'wait'"},
        {"steps:\n- {seconds: 1}\n", "s.yaml:2:3: missing field: a step needs move, set or wait"},
        {"steps:\n- move: {Tkb_Zoom: 1}\n",
         "s.yaml:2:3: missing field 'seconds': a move of the panel's track bars needs its "
         "duration"},
        {"steps:\n- {wait: 1, set: {Chk_Light1: 0}}\n",
         "s.yaml:2:13: a step is one of move, set, wait, goto, pick, place, swap or by: this one "
         "has both wait and set"},
        {"steps:\n- {wait: 1, seconds: 1}\n", "s.yaml:2:13: seconds belongs to a move"},
        {"steps:\n- move: {Tkb_Zoom: 1, Tkb_Zoom: 2}\n  seconds: 1\n",
         "s.yaml:2:23: duplicate key 'Tkb_Zoom'"},
        // Durations.
        {"steps:\n- wait: -1\n",
         "s.yaml:2:9: a duration must be a finite number of seconds above 0, got '-1'"},
        {"steps:\n- wait: 0\n",
         "s.yaml:2:9: a duration must be a finite number of seconds above 0"},
        {"steps:\n- wait: .inf\n", "s.yaml:2:9: a duration must be a finite number"},
        {"steps:\n- move: {Tkb_Zoom: 1}\n  seconds: nan\n", "s.yaml:3:12: a duration must be"},
        {"steps:\n- move: {Tkb_Zoom: 1}\n  seconds:\n",
         "s.yaml:3:3: missing value for seconds: expected a number of seconds"},
        {"steps:\n- wait: soon\n",
         "s.yaml:2:9: wrong type for wait: expected a number of seconds above 0, got 'soon'"},
        {"steps:\n- wait: 1800\n- wait: 1800\n- wait: 0.05\n",
         "s.yaml:4:9: the script's motion goes beyond one hour here (at most 72000 ticks"},
        {"steps:\n- wait: 1e300\n", "s.yaml:2:9: the script's motion goes beyond one hour"},
        // Hints where yaml-cpp's own words mislead: a '#' inside brackets, tabs, a NUL byte.
        {"steps:\n  - set: {Chk_RBT_R1_Wafer: true, Shp_Color_RBT_Body: #C8D8F0}\n"
         "  - move: {Tkb_RBT_ZAxis: 0.03}\n    seconds: 0.3\n",
         "(the '#' on line 2 starts a comment, which hides the rest of that line and its "
         "closing bracket: put a colour in quotes, \"#RRGGBB\")"},
        {"steps:\n\t- wait: 1\n",
         "s.yaml:2:1: not valid YAML: a tab indents this line; indent with spaces"},
        {"steps:\n  - wait: 1\n  \t- wait: 2\n", "s.yaml:3:3: not valid YAML: a tab indents"},
        {"steps:\n- wait: 1\n\n  \0\n"sv, "s.yaml:4:3: a NUL byte (0x00) is not allowed"},
        // Text that is no UTF-8.
        {"steps:\n- set: {Edt_TextData: \"ab\xC3(\"}\n",
         "s.yaml:2:26: not UTF-8 text: byte 0xC3 is no valid UTF-8 here"},
    };
    // std::string(c.text) copies the full length of the view, NUL included.
    for (const Case& c : cases)
        EXPECT_NE(errorOf(std::string(c.text)).find(c.message), std::string::npos)
            << "script:\n"
            << c.text << "\ngot:      " << errorOf(std::string(c.text))
            << "\nexpected: " << c.message;
}

// Each input goes just past one limit and is refused with a message at the first place beyond it.
TEST(ScriptParser, RefusesWhatIsTooLargeOrTooDeep) {
    struct Case {
        std::string text;
        const char* message;
    };
    std::string manySteps = "steps:\n";
    for (int i = 0; i <= kMaxSteps; ++i)
        manySteps += "- wait: 0.05\n";
    std::string huge = "steps: [wait: 1]\n";
    huge += std::string(kMaxBytes, '#');
    // 'steps: ' takes seven columns, so column 23 is the 16th bracket.
    const Case cases[] = {
        {manySteps, "s.yaml:10002:3: too many steps: at most 10000 are allowed"},
        {huge, "s.yaml:2:1048560: the script is larger than 1 MiB"},
        {"steps: " + std::string(100000, '['), "s.yaml:1:23: nested deeper than a script needs"},
        {"steps: " + std::string(100000, '{'), "s.yaml:1:23: nested deeper than a script needs"},
        {[] {
             std::string t;
             for (int i = 0; i < 100; ++i)
                 t += std::string(static_cast<std::size_t>(i), ' ') + "a:\n";
             return t;
         }(),
         "s.yaml:17:17: nested deeper than a script needs (at most 16 levels)"},
        {[] {
             // Chains 5000 '- ' markers on one line, each a list inside the last; column 33 is
             // where the 17th begins, 1 + 16 * 2.
             std::string t = "steps:\n";
             for (int i = 0; i < 5000; ++i)
                 t += "- ";
             return t + "wait: 1\n";
         }(),
         "s.yaml:2:33: nested deeper than a script needs"},
    };
    for (const Case& c : cases) {
        // The expected text may be only part of the message, so it is searched for.
        const std::string error = errorOf(c.text);
        EXPECT_NE(error.find(c.message), std::string::npos)
            << "got: " << error.substr(0, 200) << "\nexpected: " << c.message;
    }
}

TEST(ScriptParser, EchoedValuesAreCut) {
    // A number of half a million digits makes a message of one short line.
    const std::string digits(500000, '7');
    // Two paths that echo a value: a track bar value out of range and a negative duration.
    for (const std::string& text : {"steps:\n- set: {Tkb_Trans: " + digits + "}\n",
                                    "steps:\n- wait: -0.00" + digits + "\n"}) {
        const std::string error = errorOf(text);
        // The whole message stays under 300 characters although the value has 500000 digits.
        EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
        EXPECT_NE(error.find("... (500"), std::string::npos) << error.substr(0, 300);
    }
}

TEST(ScriptParser, APlainColonQuoteOpensNoQuote) {
    // x:' is plain text: the nesting after it is still counted.
    const std::string deep = "settings: {Edt_TextData: x:'}\nsteps: " + std::string(100000, '[');
    EXPECT_NE(errorOf(deep).find("s.yaml:2:23: nested deeper than a script needs"),
              std::string::npos)
        << errorOf(deep);
    // The same text parses, giving the setting text x:' as written.
    EXPECT_EQ(
        (parseScript("settings: {Edt_TextData: x:'}\nsteps: [wait: 1]\n", "s.yaml")).value()
            .settings.front()
            .text,
        "x:'");
}

TEST(ScriptParser, FilesMissingOrUnreadableNameTheFile) {
    // The system's reason follows the file name.
    EXPECT_EQ((loadScript("/nonexistent/s.yaml")).error(),
              "/nonexistent/s.yaml: cannot open the script: No such file or directory");
    // '/' is a folder and is named as one.
    EXPECT_EQ((loadScript("/")).error(),
              "/: cannot open the script: it is a folder, not a file");
    const std::string path = testing::TempDir() + "/script_parser_test.yaml";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before loadScript reads it.
    std::ofstream(path) << "steps:\n- wait: x\n";
    // Errors inside a file use its path in place of a name such as s.yaml.
    EXPECT_EQ((loadScript(path)).error(),
              path + ":2:9: wrong type for wait: expected a number of seconds above 0, got 'x'");
    std::remove(path.c_str());
}

// Both example scripts must parse; a failure prints the parser's message.
TEST(ScriptParser, TheExamplesAreValid) {
    for (const char* name : {"pick-and-place.yaml", "robot-test.yaml"}) {
        const auto parsed = loadScript(std::string(KELVANE_EXAMPLES_DIR) + "/" + name);
        EXPECT_TRUE(parsed.ok()) << parsed.error();
    }
}
