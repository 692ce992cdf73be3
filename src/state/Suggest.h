#pragma once
// "Did you mean" for a misspelt name: the known name nearest to it.
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The candidate nearest to `name` by edit distance, ignoring case.
std::string closest(std::string_view name, const std::vector<std::string>& candidates);

// "did you mean 'a'?" or "did you mean 'a', 'b' or 'c'?", each name quoted.
std::string didYouMean(const std::vector<std::string>& names);

} // namespace kelvane
