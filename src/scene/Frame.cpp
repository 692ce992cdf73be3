/*
 * Sets up GL and draws each frame. RenderFrame builds the Scene from the attached layout equipment
 * if there is one, and from the settings otherwise. It then places the camera from s_ and draws,
 * in order, the floor, the stations' solids, the robots, the stations' see-through walls and the
 * label.
 */
#include "render/Renderer.h"

#include <algorithm>
#include <cstdint>

namespace kelvane {
namespace {

constexpr int kFloorTiles = 31;   // per side
constexpr float kTileSize = 0.5f; // scene units
constexpr ColorValue kFloorBlue = 0xFFC0C0;
constexpr ColorValue kFloorWhite = 0xF8F8F8;

} // namespace

void Renderer::InitGL() {
    float back[3];
    ColorToRGB3(s_.BackColor, back);
    gl_.clearColor(back[0], back[1], back[2], 0.0f);
    gl_.shadeModel(GL_SMOOTH);
    gl_.clearDepth(1.0);
    gl_.enable(GL_DEPTH_TEST);
    gl_.depthFunc(GL_LESS);
    gl_.hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    SetLights(s_.LightOn, s_.Lights);
    gl_.enable(GL_LINE_SMOOTH);
    // Source-alpha blending lets faces drawn with an Alpha below 1 show what lies behind them.
    gl_.enable(GL_BLEND);
    gl_.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_.lineWidth(1.0f);
}

void Renderer::SetProjection(int width, int height) {
    // A collapsed view still gets a valid projection: at least one pixel high.
    height = std::max(height, 1);
    width = std::max(width, 0);
    // An 800 x 600 view gives 1.333, so the orthographic box spans x from -1.333 to 1.333 against
    // y from -1 to 1 and shapes keep their proportions.
    const float aspect = static_cast<float>(static_cast<double>(width) / height);
    gl_.viewport(0, 0, width, height);
    gl_.matrixMode(GL_PROJECTION);
    gl_.loadIdentity();
    if (s_.Ortho)
        gl_.ortho(-aspect, aspect, -1.0, 1.0, -100.0, 100.0);
    else
        gl_.perspective(15.0, aspect, 1.0, 100.0);
    gl_.matrixMode(GL_MODELVIEW);
}

void Renderer::RenderFrame() {
    if (equipment_) {
        BuildLayoutScene(s_, *equipment_, scene_);
        if (onLayoutScene) onLayoutScene(scene_);
    } else
        BuildScene(s_, scene_);
    RenderFrame(scene_);
}

void Renderer::RenderFrame(const Scene& scene) {
    gl_.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl_.loadIdentity();
    gl_.lookAt(0.0, 0.0, 3.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    // In perspective, Zoom moves the scene along the view axis, where distance matters; in
    // orthographic view it scales the scene instead.
    if (!s_.Ortho) gl_.translatef(0.0f, 0.0f, s_.Zoom);
    gl_.rotated(s_.XAngle, 1.0, 0.0, 0.0);
    gl_.rotated(s_.ZAngle, 0.0, 1.0, 0.0);
    if (s_.Ortho) gl_.scalef(s_.Zoom, s_.Zoom, s_.Zoom);

    DrawLockedLabel(scene);
    SetLights(s_.LightOn, s_.Lights); // fixed in the turned scene, before the shift
    gl_.translatef(s_.XShift, s_.ZShift, s_.YShift);
    gl_.lineWidth(1.0f);
    if (scene.Floor) DrawFloor(scene);
    // Stations are drawn twice: their solids here, and only the housing walls after the robots.
    DrawStations(scene, false);
    DrawRobots(scene);
    DrawStations(scene, true);
    DrawFreeLabel(scene);
    gl_.flush();
}

void Renderer::DrawFloor(const Scene& scene) {
    // The floor changes only with these settings; a backend may keep it between frames.
    KeptKey key;
    key.add(scene.Style.Alpha).add(s_.LightOn).add(scene.Style.Fill);
    // When drawKept returns true for this key, nothing more is drawn here; otherwise the tiles
    // below are recorded between beginKept and endKept.
    if (gl_.drawKept(KeptPart::Floor, key)) return;
    gl_.beginKept(KeptPart::Floor, key);
    DrawObj tile;
    tile.Alpha = scene.Style.Alpha;
    tile.SizeX = kTileSize;
    tile.SizeZ = kTileSize;
    tile.DrawFill = scene.Style.Fill;
    tile.DrawFrame = false; // the floor never has frame lines
    tile.FrameColor = scene.Style.FrameColor;
    for (int i = 0; i < kFloorTiles; ++i) {
        for (int j = 0; j < kFloorTiles; ++j) {
            // i = 0 gives -7.5 and i = 30 gives 7.5, so tile 15 sits at 0; tile (0, 0) is white
            // and neighbouring tiles alternate colours.
            tile.PosX = i * kTileSize - kTileSize * 15;
            tile.PosZ = j * kTileSize - kTileSize * 15;
            tile.FillColor = ((i + j) % 2 != 0) ? kFloorBlue : kFloorWhite;
            DrawPlane(tile);
        }
    }
    gl_.endKept();
}

} // namespace kelvane
