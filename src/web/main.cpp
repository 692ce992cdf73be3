// The web edition's module: the core drawing into a WebGL canvas, driven from the page by a
// few exported functions. Settings are NAME=VALUE pairs with the snapshot tool's names and
// values; a bad pair is reported on the console and changes nothing.
#include "render/Renderer.h"
#include "state/Controls.h"
#include "state/Settings.h"
#include "web/WebGl.h"

#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace kelvane;

namespace {

struct Page {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    ControlValues controls = ControlValues::defaults();
    std::vector<std::string> settings; // the accepted pairs, one for each name, in order
    ViewState state;
    WebGl gl;
    Renderer renderer{gl, state};
    int width = 1;
    int height = 1;
};

Page* g_page = nullptr;

std::optional<ControlValues> parse(const std::vector<std::string>& settings, std::string& error) {
    auto controls = controlsFromSettings(settings);
    if (auto* message = std::get_if<std::string>(&controls)) {
        error = *message;
        return std::nullopt;
    }
    return std::get<ControlValues>(controls);
}

std::string nameOf(const std::string& pair) { return pair.substr(0, pair.find('=')); }

// The view from scratch, as the snapshot tool draws it: the locked label is lit by the lights
// of the frame before, so one frame settles them first.
void drawView(Page& p) {
    if (emscripten_webgl_make_context_current(p.context) != EMSCRIPTEN_RESULT_SUCCESS) return;
    ReadControls(p.controls, p.state);
    p.renderer.InitGL();
    p.renderer.SetProjection(p.width, p.height);
    p.renderer.RenderFrame();
    p.renderer.RenderFrame();
}

} // namespace

extern "C" {

// Binds the canvas (a CSS selector) and draws the start view at width x height pixels.
EMSCRIPTEN_KEEPALIVE int kelvane_start(const char* canvas, int width, int height) {
    if (g_page) return 1;
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.alpha = false; // the clear alpha is 0: an alpha canvas would let the page show through
    a.depth = true;
    a.stencil = false;
    a.antialias = false; // edges as the desktop's single-sampled view draws them
    a.preserveDrawingBuffer = true;
    a.majorVersion = 1;
    a.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &a);
    if (context <= 0) {
        std::fprintf(stderr, "WebGL is not available in this browser\n");
        return 0;
    }
    g_page = new Page;
    g_page->context = context;
    g_page->width = std::max(width, 1);
    g_page->height = std::max(height, 1);
    drawView(*g_page);
    return 1;
}

// Sets one control from NAME=VALUE and redraws; 0 when the pair is ignored.
EMSCRIPTEN_KEEPALIVE int kelvane_set(const char* pair) {
    if (!g_page || !pair) return 0;
    Page& p = *g_page;
    const std::string setting = pair;
    std::vector<std::string> next;
    for (const std::string& s : p.settings)
        if (nameOf(s) != nameOf(setting)) next.push_back(s);
    next.push_back(setting);
    std::string error;
    const auto controls = parse(next, error);
    if (!controls) {
        // The message's first line names the problem; the list of valid names can follow.
        std::fprintf(stderr, "ignored %s: %s\n", setting.c_str(),
                     error.substr(0, error.find('\n')).c_str());
        return 0;
    }
    p.settings = std::move(next);
    p.controls = *controls;
    drawView(p);
    return 1;
}

EMSCRIPTEN_KEEPALIVE void kelvane_resize(int width, int height) {
    if (!g_page) return;
    g_page->width = std::max(width, 1);
    g_page->height = std::max(height, 1);
    drawView(*g_page);
}

// Draws `frames` frames of the current view back to back and waits for the last one to be
// finished; returns the milliseconds that took.
EMSCRIPTEN_KEEPALIVE double kelvane_bench(int frames) {
    if (!g_page ||
        emscripten_webgl_make_context_current(g_page->context) != EMSCRIPTEN_RESULT_SUCCESS)
        return -1.0;
    const double start = emscripten_get_now();
    for (int i = 0; i < frames; ++i)
        g_page->renderer.RenderFrame();
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel); // waits for the GPU
    return emscripten_get_now() - start;
}

// The core's own share of a frame: the arrays gathered, nothing drawn.
EMSCRIPTEN_KEEPALIVE double kelvane_bench_core(int frames) {
    if (!g_page) return -1.0;
    ArrayGl arrays;
    Renderer renderer(arrays, g_page->state);
    renderer.InitGL();
    renderer.SetProjection(g_page->width, g_page->height);
    const double start = emscripten_get_now();
    for (int i = 0; i < frames; ++i)
        renderer.RenderFrame();
    return emscripten_get_now() - start;
}

} // extern "C"
