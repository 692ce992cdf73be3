#pragma once
// A script parsed from text in a test; a parse error fails the test.
#include "script/ScriptParser.h"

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

} // namespace kelvane::test
