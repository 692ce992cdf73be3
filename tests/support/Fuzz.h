#pragma once
// What the fuzz tests of the YAML readers share: mutations of valid seed files, and a watchdog
// that aborts the run, naming the input, when one input takes far longer than any should.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kelvane::test {

// A file's whole text (empty when it cannot be read).
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Pieces that mean something to YAML, to insert: brackets, indentation, anchors, tags, block
// scalars, document markers, numbers at the edges, a cut UTF-8 sequence, a byte order mark,
// a NUL byte and a carriage return.
inline std::vector<std::string> yamlTokens() {
    std::vector<std::string> out;
    for (const char* t : {"[",
                          "]",
                          "{",
                          "}",
                          ":",
                          ": ",
                          "- ",
                          "\n",
                          "\n  ",
                          "#",
                          "'",
                          "\"",
                          ",",
                          "&a ",
                          "*a",
                          "!!str ",
                          "? ",
                          "|",
                          ">",
                          "---\n",
                          "...\n",
                          "\t",
                          "\\",
                          ".inf",
                          "-.nan",
                          "1e999",
                          "0x",
                          "\xC3",
                          "\xEF\xBB\xBF",
                          "\r"})
        out.emplace_back(t);
    out.emplace_back(1, '\0');
    return out;
}

// A seed with one to four edits: bit flips, random bytes, tokens, deletions, splices with
// another seed, repeated pieces.
inline std::string mutate(const std::vector<std::string>& seeds,
                          const std::vector<std::string>& tokens, std::mt19937& rng) {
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
            s.insert(at, tokens[pick(tokens.size() - 1)]);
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

// A hang would otherwise only show as the suite's time-out.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              while (!stop_) {
                  const std::uint64_t seen = progress_;
                  if (!wake_.wait_for(lock, limit, [&] { return stop_ || progress_ != seen; })) {
                      std::fprintf(stderr, "input %llu took over %lld s:\n%s\n",
                                   static_cast<unsigned long long>(seen),
                                   static_cast<long long>(limit.count()), current_.c_str());
                      std::ofstream(testing::TempDir() + "/fuzz-hang.yaml", std::ios::binary)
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

// Feeds 10,000 mutated inputs (the same on every run for one `seed`) to `read(input, error)`,
// which sets `error` to the reader's message or checks the valid result itself. Every error
// must be located as "f.yaml:LINE:COLUMN: ..." (or f.csv); both outcomes must be common. Stops at the
// first failure, naming the input.
template <typename Read>
void fuzzReader(const char* what, const std::vector<std::string>& seeds,
                const std::vector<std::string>& tokens, unsigned seed, Read&& read) {
    std::mt19937 rng(seed);
    const std::regex located(R"(^f\.(yaml|csv):[0-9]+:[0-9]+: [^\n]+)");
    constexpr int kInputs = 10000;
    int valid = 0, errors = 0;
    Watchdog watchdog(std::chrono::seconds(20));
    for (int i = 0; i < kInputs; ++i) {
        const std::string input = mutate(seeds, tokens, rng);
        watchdog.next(input);
        std::string error;
        read(input, error);
        if (!error.empty()) {
            ++errors;
            ASSERT_TRUE(std::regex_search(error, located)) << error << "\ninput:\n" << input;
        } else {
            ++valid;
        }
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "input:\n" << input;
            return;
        }
    }
    std::printf("%d mutated %s: %d valid, %d errors\n", kInputs, what, valid, errors);
    EXPECT_GT(valid, kInputs / 20) << "the mutations should leave some valid";
    EXPECT_GT(errors, kInputs / 2);
}

} // namespace kelvane::test
