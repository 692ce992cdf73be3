#pragma once
// The order in which a reader takes in rectangles laid out on a panel: row by row from the
// top, each row from the left. Rectangles whose tops differ by no more than `rowTolerance`
// stand on one row, so a check box a pixel or two off its neighbour's line still reads with it.
#include "state/Controls.h"

#include <cstddef>
#include <vector>

namespace kelvane {

inline constexpr int kRowTolerance = 6; // less than the 12 pixels of a track-bar row

// Indices into `places`, in reading order.
std::vector<std::size_t> readingOrder(const std::vector<Place>& places,
                                      int rowTolerance = kRowTolerance);

} // namespace kelvane
