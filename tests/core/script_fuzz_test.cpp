// Mutated scripts against the parser (and the player, for those that parse): each one gives a
// located error or a valid script, never a crash or a hang. The suite's AddressSanitizer and
// UndefinedBehaviorSanitizer run is where this counts most.
#include "script/ScriptParser.h"
#include "script/ScriptPlayer.h"
#include "support/Fuzz.h"
#include "support/ScriptText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::script;
using kelvane::test::mutate;
using kelvane::test::readFile;

namespace {

std::vector<std::string> seeds() {
    std::vector<std::string> out = {
        readFile(std::string(KELVANE_EXAMPLES_DIR) + "/pick-and-place.yaml"),
        readFile(std::string(KELVANE_EXAMPLES_DIR) + "/robot-test.yaml"),
        "settings: {Chk_Ortho: 1, Tkb_Zoom: 4, Shp_Color_Back: '#203040'}\n"
        "steps: [{move: {Tkb_Zoom: 1.0, Tkb_Trans: 0.5}, seconds: 0.2}, {wait: 0.1},\n"
        "        {set: {Edt_TextData: \"Grüße\", Cmb_TextDir: Y, Cmb_TextSize: S}}]\n"
        "loop: true\n",
        "steps:\n- &s {set: {Chk_DrawFloor: false}}\n- *s\n- wait: 0.05\n",
        "steps:\n  - move:\n      Tkb_RBT_XAxis: -4.5\n      Tkb_RBT_TAxis: 359.9\n"
        "    seconds: 1.5\n  - set:\n      Edt_TextData: |\n        two\n        lines\n",
    };
    for (const std::string& s : out)
        EXPECT_FALSE(s.empty());
    return out;
}

// The format's own words beside YAML's pieces.
std::vector<std::string> tokens() {
    std::vector<std::string> out = kelvane::test::yamlTokens();
    for (const char* t :
         {"%YAML 1.2\n", "Tkb_", "Chk_", "seconds", "steps", "move", "set", "wait", "loop"})
        out.emplace_back(t);
    return out;
}

} // namespace

TEST(ScriptFuzz, MutatedScriptsGiveALocatedErrorOrAValidScript) {
    kelvane::test::fuzzReader("scripts", seeds(), tokens(), 20240613,
                              [](const std::string& input, std::string& error) {
                                  auto parsed = parseScript(input, "f.yaml");
                                  if (!parsed) {
                                      error = parsed.error();
                                      return;
                                  }
                                  kelvane::test::checkPlays(parsed.value());
                              });
}
