// A timeline of a one-hour program: how long it takes to prepare (it plays the whole script once,
// keeping a state every few ticks) and to seek anywhere in it. A seek must stay well under a
// frame: scrubbing shows each moment the slider passes.
#include "layout/Equipment.h"
#include "layout/Framing.h"
#include "script/LayoutParser.h"
#include "script/ScriptFile.h"
#include "script/Timeline.h"
#include "script/Transfer.h"

#include "state/RobotTest.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>
#include <random>

using namespace kelvane;

namespace {

// The cluster example's transfer program, its passes repeated to fill an hour.
struct HourProgram {
    script::Script script;
    std::optional<layout::Equipment> equipment;
    ControlSet start;
};

std::unique_ptr<HourProgram> hourProgram() {
    auto layout = script::loadLayout(KELVANE_EXAMPLES_DIR "/cluster.yaml");
    auto program = script::readScriptFile(KELVANE_EXAMPLES_DIR "/cluster-transfer.yaml");
    if (!layout || !program) return nullptr;
    auto p = std::make_unique<HourProgram>();
    p->script = std::move(program).value();
    if (script::prepareScript(p->script, &layout.value(), "cluster-transfer.yaml")) return nullptr;
    int pass = 0;
    for (const script::Step& s : p->script.steps)
        pass += s.ticks;
    p->script.loop = false;
    p->script.passes = (3600 * 1000 / robot_test::kIntervalMs + pass - 1) / pass;
    p->equipment.emplace(std::move(layout).value());
    layout::startLayout(*p->equipment, p->start, 800, 600);
    return p;
}

const HourProgram* program() {
    static const std::unique_ptr<HourProgram> p = hourProgram();
    return p.get();
}

void timelineBuild(benchmark::State& st) {
    const HourProgram* p = program();
    if (!p) return st.SkipWithError("the cluster example does not load");
    int length = 0;
    for (auto _ : st) {
        script::Timeline t(p->script, p->start, p->equipment);
        length = t.length();
    }
    st.counters["seconds"] = double(length) * robot_test::kIntervalMs / 1000.0;
}

// From the start to the last tick, the slider's End; and to ticks just before a kept state,
// the longest replay a seek can need.
void timelineSeek(benchmark::State& st) {
    const HourProgram* p = program();
    if (!p) return st.SkipWithError("the cluster example does not load");
    script::Timeline t(p->script, p->start, p->equipment);
    const bool worst = st.range(0) != 0;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> keep(0, t.length() / script::Timeline::kKeepEvery - 1);
    for (auto _ : st) {
        st.PauseTiming();
        t.seek(0);
        const int tick = worst ? (keep(random) + 1) * script::Timeline::kKeepEvery - 1 : t.length();
        st.ResumeTiming();
        t.seek(tick);
        benchmark::DoNotOptimize(t.controls().values.position[0]);
    }
}

} // namespace

BENCHMARK(timelineBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(timelineSeek)->Arg(0)->ArgName("worst")->Unit(benchmark::kMicrosecond);
BENCHMARK(timelineSeek)->Arg(1)->ArgName("worst")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
