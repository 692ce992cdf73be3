#include "state/ReadingOrder.h"

#include <algorithm>
#include <numeric>

namespace kelvane {

std::vector<std::size_t> readingOrder(const std::vector<Place>& places, int rowTolerance) {
    std::vector<std::size_t> order(places.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return places[a].y < places[b].y; });
    // A row starts at its topmost rectangle and takes every one that begins close enough
    // below it; then each row reads from the left.
    auto rowStart = order.begin();
    while (rowStart != order.end()) {
        const int top = places[*rowStart].y;
        const auto rowEnd = std::find_if(
            rowStart, order.end(), [&](std::size_t i) { return places[i].y - top > rowTolerance; });
        std::stable_sort(rowStart, rowEnd,
                         [&](std::size_t a, std::size_t b) { return places[a].x < places[b].x; });
        rowStart = rowEnd;
    }
    return order;
}

} // namespace kelvane
