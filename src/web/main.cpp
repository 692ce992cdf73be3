// The web edition's module: the core drawing into a WebGL canvas, driven from the page by a
// few exported functions. Settings are NAME=VALUE pairs with the snapshot tool's names and
// values; a bad pair is reported on the console and changes nothing.
#include "render/Renderer.h"
#include "state/Controls.h"
#include "state/ReadingOrder.h"
#include "state/Json.h"
#include "web/Page.h"
#include "web/WebGl.h"

#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace kelvane;

namespace {

struct Module {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    WebGl gl;
    web::Page page{gl, [this] {
                       return emscripten_webgl_make_context_current(context) ==
                              EMSCRIPTEN_RESULT_SUCCESS;
                   }};
    std::vector<std::string> linkPairs; // the address's pairs, until the view opens
    std::string reply;                  // the last string handed to the page
    int width = 1, height = 1;
};

Module* g_module = nullptr;

const char* hand(std::string text) {
    g_module->reply = std::move(text);
    return g_module->reply.c_str();
}

} // namespace

extern "C" {

// The control table as JSON; the page builds its panel from it.
EMSCRIPTEN_KEEPALIVE const char* kelvane_table() {
    static const std::string table = web::controlTableJson();
    return table.c_str();
}

// The order in which places "x,y,w,h;x,y,w,h;..." read, as the window's Tab order takes its
// controls: their indices, "2,0,1".
EMSCRIPTEN_KEEPALIVE const char* kelvane_reading_order(const char* text) {
    static std::string reply;
    std::vector<Place> places;
    std::istringstream in(text ? text : "");
    std::string item;
    while (std::getline(in, item, ';')) {
        Place p{};
        if (std::sscanf(item.c_str(), "%d,%d,%d,%d", &p.x, &p.y, &p.w, &p.h) == 4)
            places.push_back(p);
    }
    reply.clear();
    for (const std::size_t i : readingOrder(places))
        reply += (reply.empty() ? "" : ",") + std::to_string(i);
    return reply.c_str();
}

// Binds the canvas (a CSS selector); 0 when the browser offers no WebGL.
EMSCRIPTEN_KEEPALIVE int kelvane_start(const char* canvas, int width, int height) {
    if (g_module) return 1;
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.alpha = false; // the clear alpha is 0: an alpha canvas would let the page show through
    a.depth = true;
    a.stencil = false;
    a.antialias = false;            // edges as the desktop's single-sampled view draws them
    a.preserveDrawingBuffer = true; // a change that only sets the lights keeps the picture
    a.majorVersion = 1;
    a.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &a);
    if (context <= 0) {
        std::fprintf(stderr, "WebGL is not available in this browser\n");
        return 0;
    }
    g_module = new Module;
    g_module->context = context;
    g_module->width = width;
    g_module->height = height;
    return 1;
}

// One NAME=VALUE pair of the address, kept for kelvane_open.
EMSCRIPTEN_KEEPALIVE void kelvane_link_pair(const char* pair) {
    if (g_module && pair) g_module->linkPairs.emplace_back(pair);
}

// Draws the view from the start values and the address's pairs; returns, as a JSON array,
// one message for each bad pair left out.
EMSCRIPTEN_KEEPALIVE const char* kelvane_open() {
    if (!g_module) return "[]";
    Module& m = *g_module;
    std::string messages = "[";
    for (const std::string& message : m.page.open(m.linkPairs, m.width, m.height))
        messages += (messages.size() > 1 ? "," : "") + jsonString(message);
    m.linkPairs.clear();
    return hand(messages + "]");
}

// Whether a name from the address or a script may be fetched beside the page: 1 or 0.
EMSCRIPTEN_KEEPALIVE int kelvane_plain_name(const char* name) {
    return name && web::plainFileName(name) ? 1 : 0;
}

// A layout's YAML text: before kelvane_open what it opens, after it what the view shows
// now. Returns its problem as one located message, or "" when it opened.
EMSCRIPTEN_KEEPALIVE const char* kelvane_layout(const char* name, const char* text) {
    if (!g_module || !name || !text) return "";
    return hand(g_module->page.openLayout(text, name));
}

// The robot of the layout that the robot bars and wafer boxes show, by its index.
EMSCRIPTEN_KEEPALIVE void kelvane_select_robot(int robot) {
    if (g_module) g_module->page.selectRobot(robot);
}

// A script's YAML text, read for kelvane_play: {"error": "...", "layout": "NAME"} with the
// layout it names, which the page opens first.
EMSCRIPTEN_KEEPALIVE const char* kelvane_script(const char* name, const char* text) {
    if (!g_module || !name || !text) return "{}";
    Json j;
    j.open('{').field("error", g_module->page.readScript(text, name));
    j.field("layout", g_module->page.scriptLayout()).close('}');
    return hand(j.str());
}

// Plays the script read last; "" or why it cannot play on what the view shows.
EMSCRIPTEN_KEEPALIVE const char* kelvane_play() {
    return g_module ? hand(g_module->page.play()) : "";
}

// The loaded script's timeline: show a tick (paused), step by some ticks (paused), play or
// pause, set the speed, and let wall-clock milliseconds pass while playing.
EMSCRIPTEN_KEEPALIVE void kelvane_seek(int tick) {
    if (g_module) g_module->page.seek(tick);
}

EMSCRIPTEN_KEEPALIVE void kelvane_step(int ticks) {
    if (g_module) g_module->page.step(ticks);
}

EMSCRIPTEN_KEEPALIVE void kelvane_play_pause() {
    if (g_module) g_module->page.playPause();
}

EMSCRIPTEN_KEEPALIVE void kelvane_speed(double speed) {
    if (g_module) g_module->page.setSpeed(speed);
}

EMSCRIPTEN_KEEPALIVE void kelvane_elapse(double ms) {
    if (g_module) g_module->page.elapse(ms);
}

// The lanes of the playing script's pass, a lane per robot and per station, as JSON (see
// web::Page::lanesJson); asked for once per play.
EMSCRIPTEN_KEEPALIVE const char* kelvane_lanes() {
    return g_module ? hand(g_module->page.lanesJson()) : "null";
}

// The selected robot's pose as a script step, `move: {...}`.
EMSCRIPTEN_KEEPALIVE const char* kelvane_pose() {
    return g_module ? hand(g_module->page.poseStep()) : "";
}

// The view again after the WebGL context was lost and given back.
EMSCRIPTEN_KEEPALIVE void kelvane_context_restored() {
    if (!g_module) return;
    g_module->gl.contextRestored();
    g_module->page.restore();
}

// Sets one control from NAME=VALUE as the user's change of it; 0 when the pair is ignored.
EMSCRIPTEN_KEEPALIVE int kelvane_set(const char* pair) {
    if (!g_module || !pair) return 0;
    const std::string error = g_module->page.set(pair);
    if (error.empty()) return 1;
    std::fprintf(stderr, "ignored %s: %s\n", pair, error.c_str());
    return 0;
}

// Every control's state as JSON (see web::Page::stateJson).
EMSCRIPTEN_KEEPALIVE const char* kelvane_state() {
    return g_module ? hand(g_module->page.stateJson()) : "{}";
}

EMSCRIPTEN_KEEPALIVE void kelvane_resize(int width, int height) {
    if (!g_module) return;
    g_module->width = width;
    g_module->height = height;
    g_module->page.resize(width, height);
}

EMSCRIPTEN_KEEPALIVE void kelvane_reset_view() {
    if (g_module) g_module->page.resetView();
}

EMSCRIPTEN_KEEPALIVE void kelvane_test_button() {
    if (g_module) g_module->page.testButton();
}

EMSCRIPTEN_KEEPALIVE void kelvane_tick() {
    if (g_module) g_module->page.tick();
}

// Buttons: 0 left, 1 middle, 2 right, as the DOM numbers them.
EMSCRIPTEN_KEEPALIVE void kelvane_mouse_down(int button, int shift, int x, int y) {
    if (!g_module) return;
    const mouse::Button b = button == 0   ? mouse::Button::Left
                            : button == 2 ? mouse::Button::Right
                                          : mouse::Button::Other;
    g_module->page.mouseDown(b, shift != 0, x, y);
}

EMSCRIPTEN_KEEPALIVE void kelvane_mouse_move(int x, int y) {
    if (g_module) g_module->page.mouseMove(x, y);
}

EMSCRIPTEN_KEEPALIVE void kelvane_mouse_up() {
    if (g_module) g_module->page.mouseUp();
}

EMSCRIPTEN_KEEPALIVE void kelvane_wheel(int angleDelta) {
    if (g_module) g_module->page.wheel(angleDelta);
}

// Draws `frames` frames of the current view back to back and waits for the last one to be
// finished; returns the milliseconds that took.
EMSCRIPTEN_KEEPALIVE double kelvane_bench(int frames) {
    if (!g_module ||
        emscripten_webgl_make_context_current(g_module->context) != EMSCRIPTEN_RESULT_SUCCESS)
        return -1.0;
    Renderer renderer(g_module->gl, g_module->page.state());
    renderer.UseLayout(g_module->page.equipment());
    const double start = emscripten_get_now();
    for (int i = 0; i < frames; ++i)
        renderer.RenderFrame();
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel); // waits for the GPU
    return emscripten_get_now() - start;
}

// Bytes the last frame handed to WebGL's buffers.
EMSCRIPTEN_KEEPALIVE double kelvane_bench_bytes() {
    return g_module ? static_cast<double>(g_module->gl.uploadedBytes()) : -1.0;
}

// The core's own share of a frame: the arrays gathered, nothing drawn.
EMSCRIPTEN_KEEPALIVE double kelvane_bench_core(int frames) {
    if (!g_module) return -1.0;
    ArrayGl arrays;
    Renderer renderer(arrays, g_module->page.state());
    renderer.UseLayout(g_module->page.equipment());
    renderer.InitGL();
    renderer.SetProjection(g_module->width, g_module->height);
    const double start = emscripten_get_now();
    for (int i = 0; i < frames; ++i)
        renderer.RenderFrame();
    return emscripten_get_now() - start;
}

} // extern "C"
