#pragma once
#include "snapshot/Image.h"
#include "snapshot/Options.h"
#include "state/Settings.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace kelvane::test {

inline PixelDiff compareImages(const snapshot::Image& a, const snapshot::Image& b) {
    auto pixel = [](const snapshot::Image& img) {
        return [&img](int x, int y, int out[3]) {
            const std::uint8_t* p = img.pixel(x, y);
            out[0] = p[0], out[1] = p[1], out[2] = p[2];
        };
    };
    return comparePixels(a.width, a.height, b.width, b.height, pixel(a), pixel(b));
}

// The controls that these settings give, as the tool's command line sets them.
inline ControlValues controlsFor(const std::vector<std::string>& settings) {
    return (controlsFromSettings(settings)).value();
}

// A fresh directory for each test, removed afterwards.
class ScratchDir : public ::testing::Test {
  protected:
    std::filesystem::path dir;

    void SetUp() override {
        std::string templ =
            (std::filesystem::temp_directory_path() / "kelvane-snapshot-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Every entry of `dir`, files and directories, relative to it.
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            names.insert(e.path().lexically_relative(dir).string());
        return names;
    }
};

} // namespace kelvane::test
