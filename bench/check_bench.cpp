// The interference check's cost over a whole hour: each example's transfer script played
// round and round for 3600 seconds (the longest script there may be) on its layout, every
// frame checked, as `kelvane-snapshot --check` does. Prints the seconds each took (and the
// processor time), the best of three runs. Usage: check_bench
#include "check/ScriptCheck.h"
#include "layout/Equipment.h"
#include "layout/Framing.h"
#include "script/LayoutParser.h"
#include "script/ScriptFile.h"
#include "script/ScriptParser.h"
#include "script/Transfer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace kelvane;

namespace {

std::string read(const std::string& name) {
    auto text = script::readFile(std::string(KELVANE_EXAMPLES_DIR) + "/" + name, 1 << 20, "file");
    if (!text) {
        std::fprintf(stderr, "%s\n", text.error().c_str());
        std::exit(1);
    }
    return text->text;
}

// The example's script, without its layout line, played for as many whole passes as fit in
// an hour.
script::Script hourLong(const std::string& scriptName, const layout::Layout& layout) {
    std::string text = read(scriptName);
    auto once = script::parseScript(text, scriptName);
    if (!once || script::prepareScript(*once, &layout, scriptName)) std::exit(1);
    const int passes = script::kMaxTicks / std::max(once->ticks(), 1);
    const std::size_t loop = text.find("\nloop: true");
    if (loop != std::string::npos) text.erase(loop, 11);
    text += "\nloop: " + std::to_string(passes) + "\n";
    auto parsed = script::parseScript(text, scriptName);
    if (!parsed || script::prepareScript(*parsed, &layout, scriptName)) std::exit(1);
    return std::move(parsed).value();
}

void measure(const char* layoutName, const char* scriptName) {
    auto layout = script::parseLayout(read(layoutName), layoutName);
    if (!layout) std::exit(1);
    const script::Script s = hourLong(scriptName, layout.value());
    double best = 1e30, bestCpu = 1e30;
    interference::ScriptReport report;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        layout::Equipment equipment(layout.value());
        ControlSet panel;
        layout::startLayout(equipment, panel, 681, 304);
        interference::Checker checker(equipment.layout());
        report = interference::checkScript(s, equipment, panel.values, checker);
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        bestCpu = std::min(bestCpu, double(std::clock() - cpu) / CLOCKS_PER_SEC);
    }
    // The processor time too: on a shared machine the wall clock counts the others' work.
    std::printf("%-24s %6d frames (%.0f s of motion), %zu contact intervals: %.2f s (%.2f s of "
                "processor time)\n",
                scriptName, report.frames, interference::frameSeconds(report.frames - 1),
                report.contacts.size(), best, bestCpu);
}

} // namespace

int main() {
    measure("cluster.yaml", "cluster-transfer.yaml");
    measure("front-end.yaml", "front-end-transfer.yaml");
    return 0;
}
