#pragma once
// The stations of a layout, built from the core's primitives: a chamber and a load lock as a
// housing with a slit toward the robot and a wafer rest inside, a load port as a carrier with
// its slots on a stand, an aligner as a pedestal with a chuck, a buffer as an open rack.
// Each station stands at its wafer centre, its opening turned to its heading.
#include "layout/Layout.h"
#include "render/Renderer.h"

namespace kelvane {

// Slit of a housing, and the clearance of a carrier or rack above its top slot.
inline constexpr float kSlitWidth = layout::kSlitWidth;
inline constexpr float kSlitBelow = layout::kSlitBelow;
inline constexpr float kSlitAbove = layout::kSlitAbove;
inline constexpr float kWallThickness = 0.01f;

// A housing's walls are see-through (this opacity, times the view's), so that the robot
// reaching into a chamber shows behind them. They are drawn after everything solid, robots
// included, or what stands behind them would fail the depth test.
inline constexpr float kHousingWallAlpha = 0.45f;
enum class StationParts { Solid, Walls, All };

// What a station's solid is, for the checks that read it.
enum class StationPart { Housing, Slit, Rest, Stand, Carrier, Ledges, Pedestal, Chuck, Rack };

// A station as its drawer builds it, in the station's own frame (its wafer centre at the
// origin, its opening toward +z): boxes and upright cylinders.
class StationSink {
  public:
    virtual ~StationSink() = default;
    virtual void as(StationPart part) = 0; // what the solids that follow are
    // A box spanning heights [bottom, top] over (x, z).
    virtual void block(float x, float z, float sx, float sz, float bottom, float top) = 0;
    // An upright cylinder on `base` at the station's centre.
    virtual void post(float base, float radius, float height) = 0;
    // The solids that follow are the housing's see-through walls (or no longer are).
    virtual void seeThrough(bool on) = 0;
};

// The station's solids, without its wafers, into `sink`.
void BuildStation(const layout::Station& station, StationSink& sink,
                  StationParts parts = StationParts::All);

// Draws the station with `obj`'s style: FillColor for its body (the Chamber colour),
// WaferColor for resting wafers, and the frame's fill, frame, colours, Alpha and Resolution.
// Parts whose bit (StationPart) is set in `touching` are drawn in kTouchingColor.
void DrawStation(Renderer& renderer, const layout::Station& station, DrawObj obj,
                 StationParts parts = StationParts::All, std::uint32_t touching = 0);

} // namespace kelvane
