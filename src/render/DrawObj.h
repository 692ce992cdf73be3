#pragma once
// The one parameter record of every shape drawer, passed by value: where a shape stands,
// how large it is, how finely curves are divided, what is drawn and in which colours.
// Fields are in GL axes (PosY is the height) and stand in the order x, z, y.
#include "state/ViewState.h"

#include <cstdint>

namespace kelvane {

struct DrawObj {
    std::int32_t Resolution = 0;  // segments of a full circle; 0 draws no curved shape
    std::int32_t Orientation = 0; // oblong orientation 0..5; text direction on the glyph path
    float PosX = 0.0f;
    float PosZ = 0.0f;
    float PosY = 0.0f;
    float SizeX = 0.0f;
    float SizeZ = 0.0f;
    float SizeY = 0.0f;
    float Radius = 0.0f;      // on the glyph path: the stroke width
    float RotY = 0.0f;        // turn in degrees about the vertical through (PosX, PosZ)
    bool DrawFill = false;
    ColorValue FillColor = 0;
    ColorValue HandColor = 0;
    ColorValue WaferColor = 0;
    bool DrawFrame = false;
    ColorValue FrameColor = 0;
    float Alpha = 0.0f;
};

} // namespace kelvane
