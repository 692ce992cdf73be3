// Mutated scripts against the parser (and the player, for those that parse): each one gives a
// located error or a valid script, never a crash or a hang. The suite's AddressSanitizer and
// UndefinedBehaviorSanitizer run is where this counts most.
#include "script/ScriptParser.h"
#include "script/ScriptPlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace kelvane;
using namespace kelvane::script;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> seeds() {
    std::vector<std::string> out = {
        readFile(std::string(KELVANE_EXAMPLES_DIR) + "/pick-and-place.yaml"),
        readFile(std::string(KELVANE_EXAMPLES_DIR) + "/robot-test.yaml"),
        "settings: {Chk_Ortho: 1, Tkb_Zoom: 4, Shp_Color_Back: '#203040'}\n"
        "steps: [{move: {Tkb_Zoom: 1.0, Tkb_Trans: 0.5}, seconds: 0.2}, {wait: 0.1},\n"
        "        {set: {Edt_TextData: \"Grüße\", Cmb_TextDir: Y, Cmb_TextSize: S}}]\n"
        "loop: true\n",
        "steps:\n- &s {set: {Chk_DrawFloor: false}}\n- *s\n- wait: 0.05\n",
        "steps:\n  - move:\n      Tkb_RBT_XAxis: -4.5\n      Tkb_RBT_TAxis: 359.9\n"
        "    seconds: 1.5\n  - set:\n      Edt_TextData: |\n        two\n        lines\n",
    };
    for (const std::string& s : out)
        EXPECT_FALSE(s.empty());
    return out;
}

// Pieces that mean something to YAML or to the format, to insert.
const char* const kTokens[] = {
    "[",    "]",     "{",     "}",     ":",     ": ",           "- ",      "\n",
    "\n  ", "#",     "'",     "\"",    ",",     "&a ",          "*a",      "!!str ",
    "? ",   "|",     ">",     "---\n", "...\n", "\t",           "\\",      "%YAML 1.2\n",
    ".inf", "-.nan", "1e999", "0x",    "Tkb_",  "Chk_",         "seconds", "steps",
    "move", "set",   "wait",  "loop",  "\xC3",  "\xEF\xBB\xBF", "\0",      "\r"};

std::string mutate(const std::vector<std::string>& seeds, std::mt19937& rng) {
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n)(rng);
    };
    std::string s = seeds[pick(seeds.size() - 1)];
    const std::size_t edits = 1 + pick(3);
    for (std::size_t e = 0; e < edits; ++e) {
        const std::size_t at = pick(s.size());
        switch (pick(5)) {
        case 0: // flip a bit
            if (!s.empty()) s[std::min(at, s.size() - 1)] ^= static_cast<char>(1u << pick(7));
            break;
        case 1: // insert a random byte
            s.insert(at, 1, static_cast<char>(pick(255)));
            break;
        case 2: { // insert a token
            const std::size_t k = pick(std::size(kTokens) - 1);
            s.insert(at, std::string(kTokens[k], kTokens[k][0] ? std::strlen(kTokens[k]) : 1));
            break;
        }
        case 3: // delete a range
            s.erase(at, pick(16));
            break;
        case 4: { // splice: this one's start, another one's end
            const std::string& other = seeds[pick(seeds.size() - 1)];
            s = s.substr(0, at) + other.substr(pick(other.size()));
            break;
        }
        default: { // repeat a piece
            const std::size_t len = pick(40);
            s.insert(at, s.substr(at, len));
            break;
        }
        }
    }
    return s;
}

// Aborts the run, naming the input, when one input takes far longer than any should: a hang
// would otherwise only show as the suite's time-out.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              while (!stop_) {
                  const std::uint64_t seen = progress_;
                  if (!wake_.wait_for(lock, limit, [&] { return stop_ || progress_ != seen; })) {
                      std::fprintf(stderr, "script input %llu took over %lld s:\n%s\n",
                                   static_cast<unsigned long long>(seen),
                                   static_cast<long long>(limit.count()), current_.c_str());
                      std::ofstream(testing::TempDir() + "/script-fuzz-hang.yaml", std::ios::binary)
                          << current_;
                      std::abort();
                  }
              }
          }) {}
    ~Watchdog() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void next(const std::string& input) {
        {
            const std::lock_guard lock(mutex_);
            ++progress_;
            current_ = input;
        }
        wake_.notify_one();
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::uint64_t progress_ = 0;
    std::string current_;
    std::thread thread_;
};

} // namespace

TEST(ScriptFuzz, MutatedScriptsGiveALocatedErrorOrAValidScript) {
    const std::vector<std::string> base = seeds();
    std::mt19937 rng(20240613); // fixed: the same inputs on every run
    const std::regex located(R"(^f\.yaml:[0-9]+:[0-9]+: [^\n]+)");
    constexpr int kInputs = 10000;
    int valid = 0, errors = 0;
    Watchdog watchdog(std::chrono::seconds(20));
    for (int i = 0; i < kInputs; ++i) {
        const std::string input = mutate(base, rng);
        watchdog.next(input);
        auto parsed = parseScript(input, "f.yaml");
        if (const auto* error = std::get_if<std::string>(&parsed)) {
            ++errors;
            ASSERT_TRUE(std::regex_search(*error, located)) << *error << "\ninput:\n" << input;
            continue;
        }
        ++valid;
        const Script& script = std::get<Script>(parsed);
        ASSERT_FALSE(script.steps.empty()) << input;
        ASSERT_LE(script.ticks(), kMaxTicks) << input;
        // A valid script plays: a few hundred ticks at most, so looping ones end too.
        ScriptPlayer player(script);
        ControlSet panel;
        player.start(panel);
        for (int t = 0; t < 300 && player.tick(panel); ++t) {
        }
    }
    std::printf("%d mutated scripts: %d valid, %d errors\n", kInputs, valid, errors);
    EXPECT_GT(valid, kInputs / 20) << "the mutations should leave some scripts valid";
    EXPECT_GT(errors, kInputs / 2);
}
