// Frame cost: the core alone through a null GL interface, and real Mesa GL in the viewer's
// own window at its start size beside a frame that only clears and swaps. Run it on a display
// (xvfb-run) for the window figures; the ratios are printed at the end.
#include "layout/Equipment.h"
#include "layout/Framing.h"
#include "render/ArrayGl.h"
#include "render/Renderer.h"
#include "script/LayoutParser.h"
#include "state/ControlSet.h"
#include "state/Controls.h"
#include "state/Settings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#ifdef KELVANE_WITH_WINDOW
#include "Main/Form.h"

#include <QApplication>
#include <QCheckBox>
#include <QSlider>
#include <QTest>
#endif

using namespace kelvane;

namespace {

using Settings = std::vector<std::string>; // NAME=VALUE settings from the start values

Settings startScene() { return {}; }

// The 36-robot grid, finest circles, fill and frame lines and the floor.
Settings heaviestScene() {
    return {"Chk_RBT_MultiDraw=1", "Tkb_Resolution=100", "Chk_DrawFill=1", "Chk_DrawFrame=1",
            "Chk_DrawFloor=1"};
}

void nullFrame(benchmark::State& st, Settings scene) {
    const auto controls = controlsFromSettings(scene);
    ViewState s;
    ReadControls(controls.value(), s);
    NullGl gl;
    Renderer r(gl, s);
    for (auto _ : st)
        r.RenderFrame();
}

// The web page's share of a frame before WebGL: the core's calls gathered into arrays and lit
// on the CPU, at the page's start view size. Natively, to profile it.
void arrayFrame(benchmark::State& st, Settings scene) {
    const auto controls = controlsFromSettings(scene);
    ViewState s;
    ReadControls(controls.value(), s);
    ArrayGl gl;
    gl.setLightingOnCpu(true);
    Renderer r(gl, s);
    r.InitGL();
    r.SetProjection(681, 304);
    for (auto _ : st)
        r.RenderFrame();
}

// The cluster-tool example layout as it opens: six stations and a dual-arm robot on the floor.
void layoutNullFrame(benchmark::State& st) {
    auto parsed = script::loadLayout(KELVANE_EXAMPLES_DIR "/cluster.yaml");
    if (!parsed) {
        st.SkipWithError(parsed.error().c_str());
        return;
    }
    layout::Equipment equipment(std::move(parsed).value());
    ControlSet panel;
    layout::startLayout(equipment, panel, 681, 304);
    ViewState s;
    ReadControls(panel.values, s);
    NullGl gl;
    Renderer r(gl, s);
    r.UseLayout(&equipment);
    for (auto _ : st)
        r.RenderFrame();
}

// Building the frame's scene list from the settings alone, as each frame does before drawing.
void sceneBuild(benchmark::State& st, Settings settings) {
    const auto controls = controlsFromSettings(settings);
    ViewState s;
    ReadControls(controls.value(), s);
    Scene scene;
    for (auto _ : st) {
        BuildScene(s, scene);
        benchmark::DoNotOptimize(scene.Robots.data());
        benchmark::ClobberMemory();
    }
}

#ifdef KELVANE_WITH_WINDOW
TForm1* g_form = nullptr;

void windowFrame(benchmark::State& st, Settings scene) {
    if (!g_form) {
        st.SkipWithError("no display");
        return;
    }
    // From the start values, as the null frame is.
    applySettings(g_form->controls(), settingTexts(ControlValues::defaults()));
    applySettings(g_form->controls(), scene);
    for (auto _ : st)
        g_form->DrawScene();
}

// The cluster-tool example in the window; it stays open for whatever runs after.
void windowLayoutFrame(benchmark::State& st) {
    if (!g_form) {
        st.SkipWithError("no display");
        return;
    }
    applySettings(g_form->controls(), settingTexts(ControlValues::defaults()));
    if (!g_form->openLayout(QStringLiteral(KELVANE_EXAMPLES_DIR "/cluster.yaml"))) {
        st.SkipWithError("the example layout does not open");
        return;
    }
    for (auto _ : st)
        g_form->DrawScene();
}

// Scrubbing the cluster example's program: each moment the slider passes goes onto the panel's
// widgets (each running its handler) and is drawn once. Beside the plain frame above.
void windowScrubFrame(benchmark::State& st) {
    if (!g_form) {
        st.SkipWithError("no display");
        return;
    }
    if (!g_form->playScript(QStringLiteral(KELVANE_EXAMPLES_DIR "/cluster-transfer.yaml"))) {
        st.SkipWithError("the example program does not load");
        return;
    }
    g_form->pauseScript();
    const int length = g_form->timeline()->length();
    int tick = 0;
    for (auto _ : st) {
        tick = (tick + 7) % (length + 1); // a drag moves several ticks between frames
        g_form->seekScript(tick);
    }
    g_form->stopScript();
}

void windowClearSwap(benchmark::State& st) {
    if (!g_form) {
        st.SkipWithError("no display");
        return;
    }
    GlView* view = g_form->view();
    for (auto _ : st) {
        view->makeCurrent();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFlush();
        view->present();
        view->release();
    }
}
#endif

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// The heaviest frame split by what it draws, to see where the time goes.
Settings heaviestFillOnly() {
    Settings s = heaviestScene();
    s.push_back("Chk_DrawFrame=0");
    return s;
}
Settings heaviestLinesOnly() {
    Settings s = heaviestScene();
    s.push_back("Chk_DrawFill=0");
    return s;
}

} // namespace

BENCHMARK_CAPTURE(nullFrame, start_scene, startScene())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(nullFrame, heaviest_scene, heaviestScene())->Unit(benchmark::kMicrosecond);
BENCHMARK(layoutNullFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(arrayFrame, heaviest_scene, heaviestScene())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sceneBuild, start_scene, startScene())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sceneBuild, heaviest_scene, heaviestScene())->Unit(benchmark::kMicrosecond);
#ifdef KELVANE_WITH_WINDOW
BENCHMARK(windowClearSwap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(windowFrame, start_scene, startScene())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(windowFrame, heaviest_scene, heaviestScene())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(windowFrame, heaviest_fill_only, heaviestFillOnly())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(windowFrame, heaviest_lines_only, heaviestLinesOnly())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(windowLayoutFrame)->Unit(benchmark::kMillisecond)->UseRealTime(); // leaves it open
BENCHMARK(windowScrubFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
#ifdef KELVANE_WITH_WINDOW
    std::unique_ptr<QApplication> app;
    std::unique_ptr<TForm1> form;
    if (std::getenv("DISPLAY")) {
        app = std::make_unique<QApplication>(argc, argv);
        form = std::make_unique<TForm1>();
        form->show();
        if (form->glReady() && QTest::qWaitForWindowExposed(form.get())) {
            QTest::qWait(200);
            g_form = form.get();
            const SurfaceSize size = form->view()->pixelSize();
            std::printf("view: %d x %d pixels\n", size.width, size.height);
        }
    } else {
        std::printf("no DISPLAY: window benchmarks skipped (run under xvfb-run)\n");
    }
#endif
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto get = [&](const char* name) {
        auto it = reporter.ns.find(name);
        return it == reporter.ns.end() ? 0.0 : it->second;
    };
    const double clearSwap = get("windowClearSwap/real_time");
    for (const char* name :
         {"windowFrame/start_scene/real_time", "windowFrame/heaviest_scene/real_time",
          "windowFrame/heaviest_fill_only/real_time",
          "windowFrame/heaviest_lines_only/real_time"}) {
        const double t = get(name);
        if (clearSwap > 0 && t > 0)
            std::printf("%s / clear-and-swap = %.1f  (%.1f frames per second)\n", name,
                        t / clearSwap, 1e3 / t);
    }
    const double nullStart = get("nullFrame/start_scene"),
                 nullHeavy = get("nullFrame/heaviest_scene");
    if (nullStart > 0 && nullHeavy > 0)
        std::printf("core only: start %.0f us, heaviest %.0f us per frame\n", nullStart, nullHeavy);
    // The scene list against a start frame: of the core alone, and of the window.
    // Each figure is in its benchmark's unit: microseconds, the window's in milliseconds.
    const double windowStart = get("windowFrame/start_scene/real_time") * 1e3;
    for (const char* name : {"sceneBuild/start_scene", "sceneBuild/heaviest_scene"}) {
        const double t = get(name);
        if (t <= 0) continue;
        std::printf("%s: %.3f us, %.2f %% of a core-only start frame", name, t,
                    nullStart > 0 ? 100.0 * t / nullStart : 0.0);
        if (windowStart > 0) std::printf(", %.3f %% of a window start frame", 100.0 * t / windowStart);
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
