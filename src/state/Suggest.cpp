/*
 * Suggests a known name for a mistyped one. A case-blind edit distance ranks the candidates,
 * closest picks the nearest one, and didYouMean joins the chosen names into a single question.
 */
#include "state/Suggest.h"

#include "state/Messages.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace kelvane {
namespace {

// Levenshtein distance kept in one row. row[j] holds the cost of turning a's first i characters
// into b's first j, and diagonal carries the previous row's row[j-1]. Comparing "Zoom" with "zom"
// gives 1, one deleted 'o', since case is ignored.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

} // namespace

std::string closest(std::string_view name, const std::vector<std::string>& candidates) {
    std::string best;
    std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
    // Only a strictly smaller distance replaces the best, so among ties the earlier candidate
    // wins; with no candidates the result stays empty.
    for (const std::string& c : candidates)
        if (const std::size_t d = editDistance(name, c); d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    return best;
}

std::string didYouMean(const std::vector<std::string>& names) {
    std::string out = "did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + quoted(names[i]);
    return out + "?";
}

} // namespace kelvane
