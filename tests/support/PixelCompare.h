#pragma once
// Picture comparison for the real-pixel tests. Mesa's renderers round differently at the
// edges of faces and smooth lines: llvmpipe and softpipe disagree on a few percent of the
// pixels, but on at most 0.02% by more than 48 (the 36-robot grid). One wrong glyph of the
// label changes about 0.08% of a half-size view by far more, a missing wafer or a moved arm
// far more still. A pixel counts as different when one of its channels differs by more than
// kChannelTolerance; two pictures match while at most kMaxDifferentFraction of their pixels
// differ.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace kelvane::test {

inline constexpr int kChannelTolerance = 48;
inline constexpr double kMaxDifferentFraction = 0.0005;

struct PixelDiff {
    bool sameSize = false;
    long pixels = 0;
    long different = 0; // pixels beyond the channel tolerance
    long changed = 0;   // pixels that differ at all
    int maxChannel = 0; // largest channel difference

    bool matches() const {
        return sameSize && different <= static_cast<long>(pixels * kMaxDifferentFraction);
    }
    std::string describe() const {
        if (!sameSize) return "the sizes differ";
        return std::to_string(different) + " of " + std::to_string(pixels) +
               " pixels differ by more than " + std::to_string(kChannelTolerance) + " (" +
               std::to_string(changed) + " differ at all, by at most " +
               std::to_string(maxChannel) + ")";
    }
};

// `a` and `b` give a pixel's red, green and blue at (x, y) as three ints.
template <typename PixelA, typename PixelB>
PixelDiff comparePixels(int width, int height, int widthB, int heightB, PixelA a, PixelB b) {
    PixelDiff d;
    d.sameSize = width == widthB && height == heightB;
    if (!d.sameSize) return d;
    d.pixels = static_cast<long>(width) * height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int pa[3], pb[3];
            a(x, y, pa);
            b(x, y, pb);
            int m = 0;
            for (int k = 0; k < 3; ++k)
                m = std::max(m, std::abs(pa[k] - pb[k]));
            d.maxChannel = std::max(d.maxChannel, m);
            d.changed += m > 0;
            d.different += m > kChannelTolerance;
        }
    return d;
}

} // namespace kelvane::test
