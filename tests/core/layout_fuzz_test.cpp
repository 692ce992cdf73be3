// Mutated layouts against the reader: each one gives a located error or a layout that keeps
// the format's promises (unique names, places on the floor, slots in range, no overlaps),
// never a crash or a hang.
#include "script/LayoutParser.h"
#include "support/Fuzz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::layout;
using kelvane::test::mutate;
using kelvane::test::readFile;

namespace {

// Two example layouts and two inline ones, which between them use axes, wafer slots, facing,
// heading, a quoted non-ASCII title and a YAML anchor. An empty seed would mean an example file
// could not be read.
std::vector<std::string> seeds() {
    std::vector<std::string> out = {
        readFile(std::string(KELVANE_EXAMPLES_DIR) + "/cluster.yaml"),
        readFile(std::string(KELVANE_EXAMPLES_DIR) + "/front-end.yaml"),
        "robots: [{name: A, model: frog-leg, at: [1, -1], axes: {R1: 0.5, wafer1: 1}}]\n"
        "stations: [{name: B, kind: buffer, at: [1, 1], slots: 4, wafers: [1, 4]},\n"
        "           {name: C, kind: aligner, at: [2, 1], facing: A}]\n",
        "title: \"Grüße\"\nfloor: false\nrobots:\n  - &r {name: A, model: single-scara, at: "
        "[0, 0]}\nstations:\n  - {name: S, kind: chamber, at: [0, 0.3], heading: 180}\n",
    };
    for (const std::string& s : out)
        EXPECT_FALSE(s.empty());
    return out;
}

// The format's own words and values at its limits, beside YAML's pieces.
std::vector<std::string> tokens() {
    // Adds this format's keys and names to the generic YAML pieces, with values at the edges: 7.76
    // and -8 lie just past the floor limit of 7.75, and TM is a name for facing: to refer to.
    std::vector<std::string> out = kelvane::test::yamlTokens();
    for (const char* t : {"7.76", "-8", "0.29", "name: ", "at: ", "facing: ", "heading: ",
                          "slots: ", "wafers: ", "kind: ", "model: ", "robots", "stations", "TM"})
        out.emplace_back(t);
    return out;
}

} // namespace

TEST(LayoutFuzz, MutatedLayoutsGiveALocatedErrorOrASoundLayout) {
    // A rejected input hands its message back through error and returns, while an accepted one
    // must pass every check that follows.
    kelvane::test::fuzzReader("layouts", seeds(), tokens(), 20261215,
                              [](const std::string& input, std::string& error) {
                                  auto parsed = script::parseLayout(input, "f.yaml");
                                  if (!parsed) {
                                      error = parsed.error();
                                      return;
                                  }
                                  const Layout& l = parsed.value();
                                  // An accepted layout must hold at least one robot, since an
                                  // empty robots list is an error.
                                  ASSERT_FALSE(l.robots.empty());
                                  std::set<std::string> names;
                                  for (const Robot& r : l.robots) {
                                      // Robots and stations share one name set, so a station that
                                      // reuses a robot's name also fails here.
                                      ASSERT_TRUE(names.insert(r.name).second);
                                      ASSERT_LE(std::fabs(r.x), kFloorHalf);
                                      ASSERT_LE(std::fabs(r.y), kFloorHalf);
                                  }
                                  for (std::size_t a = 0; a < l.stations.size(); ++a) {
                                      const Station& s = l.stations[a];
                                      ASSERT_TRUE(names.insert(s.name).second);
                                      // wafers holds one flag per slot, whatever slot numbers the
                                      // input listed.
                                      ASSERT_EQ(s.wafers.size(), static_cast<std::size_t>(s.slotCount));
                                      ASSERT_TRUE(std::isfinite(s.heading));
                                      // Each station is checked against every earlier one, so
                                      // every pair is tested once.
                                      for (std::size_t b = 0; b < a; ++b)
                                          ASSERT_FALSE(overlaps(s, l.stations[b]));
                                  }
                              });
}
