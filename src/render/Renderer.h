#pragma once
// The drawing core. It draws a Scene through a GlApi, looked at with the camera and lights of
// the settings (ViewState); it never reads a control and never touches a window. The form, the tests, the benchmarks and the
// headless renderer all drive it the same way.
#include "render/DrawObj.h"
#include "render/GlApi.h"
#include "scene/Scene.h"
#include "state/ViewState.h"

#include <functional>

namespace kelvane {

// Colour value to red, green, blue in 0..1; dest[3], if any, is left untouched.
void ColorToRGB3(ColorValue c, float* dest);

// Plane geometry in degrees, counter-clockwise from +p toward +q.
void PolarToXY(float& p, float& q, float radius, float angle);
void Rotate2D(float& pOut, float& qOut, float angle, float p, float q);

// Frame lines of solids lie this far outside their faces, so the faces do not hide them.
inline constexpr float kLineOffset = 0.001f;

class Renderer {
  public:
    Renderer(GlApi& gl, const ViewState& state) : gl_(gl), s_(state) {}

    GlApi& gl() { return gl_; }
    const ViewState& state() const { return s_; }

    // Colours, materials, lights.
    void SetColor(ColorValue c);
    void SetMaterial(ColorValue c, float alpha);
    void SetLights(bool on, const LightObj (&lights)[2]);
    void SetDrawColor(bool frame, DrawObj obj);

    // One-time GL state, and viewport plus projection for a view of w x h pixels.
    void InitGL();
    void SetProjection(int width, int height);

    // Primitives.
    void VertexPair(float x, float z, float y, float d1, float d2);
    void DrawPlane(DrawObj obj);
    void DrawBox(DrawObj obj) { DrawLiftedBox(obj, 0.0f); }
    // A box whose side faces' normals tilt upward by `sideLift`, as the round shapes' sides
    // do, so that walls face the lights overhead.
    void DrawLiftedBox(DrawObj obj, float sideLift);
    void DrawCylinder(DrawObj obj);
    void DrawOblong(DrawObj obj);
    void DrawHand(DrawObj obj);

    // Robots: each from its own record, in the frame's style.
    void DrawRobot(const RobotRecord& robot, const DrawStyle& style);
    void DrawScaraRobot(const RobotRecord& robot, const DrawStyle& style);
    void DrawFrogLegRobot(const RobotRecord& robot, const DrawStyle& style);

    // Text.
    void DrawText(TextObj text);
    void DrawDigit(signed char c, DrawObj obj);
    void DrawLetter(signed char c, DrawObj obj);
    void DrawSymbol(signed char c, DrawObj obj);
    void DrawStroke(DrawObj obj, float x1, float d1, float y1, float x2, float d2, float y2,
                    float width);

    // One frame, from the clear to the flush; the caller binds the context before and
    // presents after. Stages in order: clear, camera, locked label, lights, shift,
    // floor, robots, free label. Without a scene, the one the settings build.
    void RenderFrame();
    // With a layout, the settings' scene is the layout's (none: the row or the grid).
    void UseLayout(const layout::Equipment* equipment) { equipment_ = equipment; }
    // Hears a layout's scene of each frame before it is drawn (a check marks what touches).
    std::function<void(Scene&)> onLayoutScene;
    void RenderFrame(const Scene& scene);

    // The stages of a frame, each on its own for tests.
    void DrawFloor(const Scene& scene);
    void DrawRobots(const Scene& scene);
    // robots/Stations.cpp: all but the housings' see-through walls, or those walls alone.
    void DrawStations(const Scene& scene, bool housingWalls);
    void DrawLockedLabel(const Scene& scene);
    void DrawFreeLabel(const Scene& scene);

  private:
    // The shape record a robot's parts start from.
    static DrawObj robotShape(const RobotRecord& robot, const DrawStyle& style);

    GlApi& gl_;
    const ViewState& s_;
    Scene scene_; // the settings' scene, kept so its storage is reused frame after frame
    const layout::Equipment* equipment_ = nullptr;
};

} // namespace kelvane
