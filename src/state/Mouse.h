#pragma once
// Dragging over the view moves the view's track bars: the left button turns and tilts, the
// right button zooms, with Shift the left button shifts sideways and up, the right button in
// depth. Shift counts as it is when the button goes down. The wheel zooms as a short
// right-button drag does.
#include "state/ControlSet.h"

#include <cstdint>

namespace kelvane::mouse {

enum class Button { Left, Right, Other };

// What a drag and the wheel carry from one event to the next; no frame reads it.
struct DragState {
    bool Drag[4] = {false, false, false, false}; // turn, zoom, shift, shift in depth
    std::int32_t LastX = 0;
    std::int32_t LastY = 0;
    std::int32_t WheelRest = 0; // wheel turn not yet worth a whole step, in eighths of a degree
};

// Zoom bar steps per pixel of a right-button drag to the right.
inline constexpr int kZoomStepsPerPixel = 10;
// One wheel notch (a turn of 120 eighths of a degree) zooms as a drag of this many pixels.
inline constexpr int kWheelNotch = 120;
inline constexpr int kWheelNotchPixels = 5;

void Down(DragState& drag, Button button, bool shift, int x, int y);
void Move(DragState& drag, PanelControls& controls, int x, int y);
void Up(DragState& drag);

// A wheel turn of `angleDelta` eighths of a degree, away from the user positive: comes closer.
// Turns smaller than a pixel's worth (high-resolution wheels) add up until they are one.
void Wheel(DragState& drag, PanelControls& controls, int angleDelta);

} // namespace kelvane::mouse
