#pragma once
// The settings every drawing step reads: plain records, copied from the controls by
// ReadControls before each frame. No toolkit type appears here.
#include <cstdint>
#include <string>

namespace kelvane {

using ColorValue = std::uint32_t; // 0x00BBGGRR, red in the low byte; the high byte is ignored

struct LightObj {
    bool On = false;
    float X = 0.0f; // settings' x (GL x)
    float Y = 0.0f; // settings' y, the depth (GL z)
    float Z = 0.0f; // settings' z, the height (GL y)
    float W = 0.0f; // 1: positional, 0: directional
    float Amb = 0.0f;
    float Diff = 0.0f;
    ColorValue Color = 0;
};

struct TextObj {
    bool Draw = false;
    float Width = 0.0f;   // stroke width in pixels
    float Size = 0.0f;    // size index 0, 1 or 2 held in a float
    std::int32_t Dir = 0; // direction index 0 "X", 1 "Y", 2 "Z"
    float X = 0.0f;       // anchor x (GL x)
    float Y = 0.0f;       // anchor depth (GL z)
    float Z = 0.0f;       // anchor height (GL y)
    std::string Data;     // 8-bit characters, at most 20
    bool Lock = false;
    ColorValue Color = 0;
    float Alpha = 0.0f;
};

struct ViewState {
    float XAngle = 0.0f;
    float ZAngle = 0.0f;
    float Zoom = 0.0f;
    float XShift = 0.0f;
    float YShift = 0.0f;
    float ZShift = 0.0f;
    float Trans = 0.0f;
    std::int32_t Resolution = 0;
    bool Ortho = false;
    bool ShowDetail = false; // the panel is unfolded; no frame reads it
    bool LightOn = false;
    LightObj Lights[2];
    bool DrawFloor = false;
    bool DrawFill = false;
    bool DrawFrame = false;
    bool AnimationOn = false;
    ColorValue BackColor = 0;
    ColorValue FrameColor = 0;
    ColorValue ChamberColor = 0;
    ColorValue WaferColor = 0;
    float TextVibrateOffset = 0.0f;
    bool TextVibrate = false;
    TextObj Text;
    float R1Axis = 0.0f;
    float R2Axis = 0.0f;
    float ZAxis = 0.0f;
    float TAxis = 0.0f;
    float XAxis = 0.0f;
    bool DualArm = false;
    bool MultiDraw = false;
    bool R1Wafer = false;
    bool R2Wafer = false;
    bool RbtTestRotate = false;
    ColorValue BodyColor = 0;
    ColorValue HandColor = 0;
};

} // namespace kelvane
