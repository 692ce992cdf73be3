#include "robots/Stations.h"

#include "robots/Parts.h"

#include <algorithm>

namespace kelvane {
namespace {

using layout::Station;
using layout::StationKind;
using robot_parts::kWaferRadius;
using robot_parts::kWaferThickness;

constexpr float kRestRadius = 0.03f; // the pin stage a wafer lies on
constexpr float kHousingAbove = 0.08f;
constexpr float kLedge = 0.02f; // slot ledges reach this far in from their wall
constexpr float kLedgeThickness = 0.002f;
constexpr float kChuckRadius = 0.02f;
constexpr float kLeg = 0.012f;           // side of a stand's square legs
constexpr float kPlateThickness = 0.01f; // of a stand's top
constexpr float kChuckThickness = 0.015f;
// Walls are lit as the round shapes' sides are, their normals tilted up toward the lights
// overhead: with level normals a housing's walls catch almost no light and show nearly black.
constexpr float kSideLift = 0.5f;

// Draws what a station's builder gives it.
class DrawnStation : public StationSink {
  public:
    DrawnStation(Renderer& r, DrawObj& obj, std::uint32_t touching)
        : renderer_(r), part_(r, obj), obj_(obj), touching_(touching) {}

    // Parts that touch something are drawn in kTouchingColor.
    void as(StationPart part) override { red_ = (touching_ >> static_cast<int>(part)) & 1u; }

    void block(float x, float z, float sx, float sz, float bottom, float top) override {
        obj_.PosX = x;
        obj_.PosZ = z;
        obj_.PosY = (bottom + top) * 0.5f;
        obj_.SizeX = sx;
        obj_.SizeZ = sz;
        obj_.SizeY = top - bottom;
        obj_.RotY = 0.0f;
        if (!red_) return renderer_.DrawLiftedBox(obj_, kSideLift);
        const ColorValue fill = obj_.FillColor;
        obj_.FillColor = kTouchingColor;
        renderer_.DrawLiftedBox(obj_, kSideLift);
        obj_.FillColor = fill;
    }

    void post(float base, float radius, float height) override {
        part_.cylinder(0.0f, 0.0f, base, radius, height, red_ ? kTouchingColor : body_);
    }

    void seeThrough(bool on) override {
        if (on) {
            alpha_ = obj_.Alpha;
            obj_.Alpha = alpha_ * kHousingWallAlpha;
        } else {
            obj_.Alpha = alpha_;
        }
    }

    void wafers(const Station& s) {
        for (int k = 0; k < s.slotCount; ++k)
            if (s.wafers[static_cast<std::size_t>(k)])
                part_.cylinder(0.0f, 0.0f, s.height + k * s.pitch, kWaferRadius, kWaferThickness,
                               obj_.WaferColor);
        obj_.FillColor = body_;
    }

  private:
    Renderer& renderer_;
    robot_parts::Parts part_;
    DrawObj& obj_;
    ColorValue body_ = obj_.FillColor;
    float alpha_ = 0.0f;
    std::uint32_t touching_;
    bool red_ = false;
};

class Builder {
  public:
    Builder(StationSink& out, StationParts parts)
        : out_(out), solid_(parts != StationParts::Walls), walls_(parts != StationParts::Solid) {}

    // A box spanning heights [bottom, top] over (x, z); nothing when it has no height.
    void block(float x, float z, float sx, float sz, float bottom, float top) {
        if (top <= bottom) return;
        out_.block(x, z, sx, sz, bottom, top);
    }

    // A wall across z = at, from x0 to x1, with the slit [slitLow, slitHigh] `slitWidth` wide
    // in its middle when `slit` is set.
    void wall(float at, float x0, float x1, float bottom, float top, bool slit, float slitLow,
              float slitHigh, float slitWidth) {
        const float t = kWallThickness;
        out_.as(StationPart::Housing);
        if (!slit) {
            block((x0 + x1) * 0.5f, at, x1 - x0, t, bottom, top);
            return;
        }
        const float h = slitWidth * 0.5f;
        block((x0 - h) * 0.5f, at, -h - x0, t, bottom, top); // jambs
        block((x1 + h) * 0.5f, at, x1 - h, t, bottom, top);
        out_.as(StationPart::Slit);
        block(0.0f, at, slitWidth, t, bottom, slitLow); // sill
        block(0.0f, at, slitWidth, t, slitHigh, top);   // lintel
    }

    // Walls around the rest, open at the top so the wafer inside shows; a slit in the front
    // (toward +z) and, for a load lock, in the back too. The stand and the rest are solid;
    // the walls see-through.
    void housing(const layout::Footprint& f, const Station& s, bool slitBack) {
        const float t = kWallThickness, height = s.height;
        const float base = std::max(height - s.slitBelow - 0.02f, 0.0f);
        const float top = std::max(height + kHousingAbove, height + s.slitAbove + 0.02f);
        const float low = std::max(height - s.slitBelow, base), high = height + s.slitAbove;
        if (solid_) {
            out_.as(StationPart::Housing);
            stand(f, base);
            out_.as(StationPart::Rest);
            rest(base, height);
        }
        if (!walls_) return;
        out_.seeThrough(true);
        wall(f.front - t * 0.5f, -f.half, f.half, base, top, true, low, high, s.slitWidth);
        wall(-f.back + t * 0.5f, -f.half, f.half, base, top, slitBack, low, high, s.slitWidth);
        const float inner = f.front + f.back - 2 * t;
        const float mid = (f.front - f.back) * 0.5f;
        out_.as(StationPart::Housing);
        block(-f.half + t * 0.5f, mid, t, inner, base, top);
        block(f.half - t * 0.5f, mid, t, inner, base, top);
        out_.seeThrough(false);
    }

    // A plate under the station's whole outline, its top at `top`, on four legs.
    void stand(const layout::Footprint& f, float top) {
        const float plate = std::min(kPlateThickness, top);
        const float mid = (f.front - f.back) * 0.5f, depth = f.front + f.back;
        block(0.0f, mid, 2 * f.half, depth, top - plate, top);
        for (const float x : {-f.half + kLeg * 0.5f, f.half - kLeg * 0.5f})
            for (const float z : {f.front - kLeg * 0.5f, -f.back + kLeg * 0.5f})
                block(x, z, kLeg, kLeg, 0.0f, top - plate);
    }

    void rest(float base, float height) { post(base, kRestRadius, height - base); }

    // An upright cylinder on the station's centre.
    void post(float base, float radius, float height) {
        if (height > 0.0f) out_.post(base, radius, height);
    }

    // Ledges on both sides for each slot, their tops at the slot's level.
    void ledges(const Station& s, float inner) {
        out_.as(StationPart::Ledges);
        for (int k = 0; k < s.slotCount; ++k) {
            const float level = s.height + k * s.pitch;
            for (const float side : {-1.0f, 1.0f})
                block(side * (inner - kLedge * 0.5f), 0.0f, kLedge, 2 * kWaferRadius,
                      level - kLedgeThickness, level);
        }
    }

  private:
    StationSink& out_;
    bool solid_, walls_;
};

float stackTop(const Station& s) { return s.height + (s.slotCount - 1) * s.pitch + kSlitAbove; }

} // namespace

void Renderer::DrawStations(const Scene& scene, bool housingWalls) {
    DrawObj o;
    o.Resolution = scene.Style.Resolution;
    o.DrawFill = scene.Style.Fill;
    o.DrawFrame = scene.Style.Frame;
    o.FrameColor = scene.Style.FrameColor;
    o.Alpha = scene.Style.Alpha;
    for (const StationRecord& s : scene.Stations) {
        o.FillColor = s.BodyColor;
        o.WaferColor = s.WaferColor;
        DrawStation(*this, s.Station, o, housingWalls ? StationParts::Walls : StationParts::Solid,
                    s.Touching);
    }
}

void DrawStation(Renderer& renderer, const Station& s, DrawObj obj, StationParts parts,
                 std::uint32_t touching) {
    const bool housing = s.kind == StationKind::Chamber || s.kind == StationKind::LoadLock;
    if (parts == StationParts::Walls && !housing) return;
    GlApi& gl = renderer.gl();
    gl.pushMatrix();
    gl.translatef(s.x, 0.0f, s.y);
    gl.rotatef(s.heading, 0.0f, 1.0f, 0.0f);
    DrawnStation drawn(renderer, obj, touching);
    BuildStation(s, drawn, parts);
    if (parts != StationParts::Walls) drawn.wafers(s);
    gl.popMatrix();
}

void BuildStation(const Station& s, StationSink& sink, StationParts parts) {
    Builder b(sink, parts);
    const layout::Footprint f = layout::footprint(s.kind);
    const float t = kWallThickness;
    switch (s.kind) {
    case StationKind::Chamber: b.housing(f, s, false); break;
    case StationKind::LoadLock: b.housing(f, s, true); break;
    case StationKind::LoadPort: {
        // A carrier open toward the robot, on a stand.
        const float bottom = std::max(s.height - kSlitBelow - t, 0.0f);
        const float top = stackTop(s);
        const float depth = f.front + f.back, mid = (f.front - f.back) * 0.5f;
        sink.as(StationPart::Stand);
        b.stand(f, bottom);
        sink.as(StationPart::Carrier);
        b.block(0.0f, -f.back + t * 0.5f, 2 * f.half, t, bottom, top + t);
        b.block(-f.half + t * 0.5f, mid, t, depth, bottom, top + t);
        b.block(f.half - t * 0.5f, mid, t, depth, bottom, top + t);
        b.block(0.0f, mid, 2 * f.half, depth, top, top + t);
        b.ledges(s, f.half - t);
        break;
    }
    case StationKind::Aligner: {
        const float chuck = std::min(kChuckThickness, s.height);
        sink.as(StationPart::Pedestal);
        b.rest(0.0f, s.height - chuck); // the pedestal
        sink.as(StationPart::Chuck);
        b.post(s.height - chuck, kChuckRadius, chuck);
        break;
    }
    case StationKind::Buffer: {
        // Two posts joined at the top, a ledge pair for each slot; open front and back.
        const float top = stackTop(s);
        const float depth = f.front + f.back;
        sink.as(StationPart::Rack);
        b.block(-f.half + t * 0.5f, 0.0f, t, depth, 0.0f, top);
        b.block(f.half - t * 0.5f, 0.0f, t, depth, 0.0f, top);
        b.block(0.0f, 0.0f, 2 * f.half, depth, top, top + t);
        b.ledges(s, f.half - t);
        break;
    }
    }
}

} // namespace kelvane
