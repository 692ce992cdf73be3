#pragma once
// Text from the command line shown back in a message. An argument may hold anything: control
// characters that would move the cursor or change the terminal, bytes that are no UTF-8, or a
// megabyte of text. It is shown escaped and cut, so the message stays one readable line.
#include <string>
#include <string_view>

namespace kelvane {

// At most this many characters of an argument are shown.
inline constexpr std::size_t kShownLength = 120;

// The text with control characters and invalid UTF-8 escaped (\n, \t, \x1B, \u{202E}), a
// backslash doubled, and anything beyond kShownLength characters cut with a note of the
// length.
std::string escaped(std::string_view text);

// The escaped text between single quotes.
std::string quoted(std::string_view text);

} // namespace kelvane
