#pragma once
// A script parsed from text in a test; a parse error fails the test.
#include "script/ScriptParser.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane::test {

inline script::Script scriptOf(const std::string& text) {
    auto parsed = script::parseScript(text, "s.yaml");
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<script::Script>(std::move(parsed));
}

} // namespace kelvane::test
