#pragma once
// A script parsed from text in a test; a parse error fails the test.
#include "script/ScriptParser.h"
#include "script/ScriptPlayer.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane::test {

inline script::Script scriptOf(const std::string& text) {
    auto parsed = script::parseScript(text, "s.yaml");
    if (!parsed) {
        ADD_FAILURE() << parsed.error();
        return {};
    }
    return std::move(parsed).value();
}

// What a reader's fuzz test asks of every script it accepts: it has steps and at most an
// hour's ticks, and it plays (a few hundred ticks at most, so looping ones end too).
inline void checkPlays(const script::Script& script) {
    ASSERT_FALSE(script.steps.empty());
    ASSERT_LE(script.ticks(), script::kMaxTicks);
    script::ScriptPlayer player(script);
    ControlSet panel;
    player.start(panel);
    for (int t = 0; t < 300 && player.tick(panel); ++t) {
    }
}

} // namespace kelvane::test
