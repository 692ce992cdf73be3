#pragma once
// Reads a layout written in YAML: the robots and stations of the user's equipment. Problems
// come back as one message "FILE:LINE:COLUMN: what is wrong and what was expected", as a
// script's do, and nothing of a layout with a problem is returned.
#include "layout/Layout.h"
#include "state/Result.h"

#include <string>
#include <string_view>

namespace kelvane::script {

inline constexpr std::size_t kMaxLayoutBytes = 256 * 1024;
inline constexpr int kMaxLayoutDepth = 8;
inline constexpr std::size_t kMaxTitleLength = 60; // characters

// A layout, or the message of its first problem. `fileName` only names the source in messages.
Result<layout::Layout> parseLayout(std::string_view text, const std::string& fileName);

// Reads and parses the file, which must be a regular one (never waits on a FIFO); at most
// kMaxLayoutBytes are read.
Result<layout::Layout> loadLayout(const std::string& path);

} // namespace kelvane::script
