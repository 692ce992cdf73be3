/*
 * Turns packed colour values into GL colour state. ColorToRGB3 unpacks the low three bytes.
 * SetColor feeds the result to the unlit path and SetMaterial to the lit one, and SetDrawColor
 * picks between them by the settings' LightOn flag. SetLights switches lighting and the two lights
 * and loads each light's colours and position.
 */
#include "render/Renderer.h"

namespace kelvane {

void ColorToRGB3(ColorValue c, float* dest) {
    // Each byte is scaled in long double and only then narrowed to float. Example: 0x0080FF gives
    // red 1.0, green 128/255 ≈ 0.502 and blue 0. Bits above the third byte are dropped.
    constexpr long double kScale = 1.0L / 255.0L;
    dest[0] = static_cast<float>((c & 0xFFu) * kScale);
    dest[1] = static_cast<float>(((c & 0xFF00u) >> 8) * kScale);
    dest[2] = static_cast<float>(((c & 0xFF0000u) >> 16) * kScale);
}

void Renderer::SetColor(ColorValue c) {
    float rgb[3];
    ColorToRGB3(c, rgb);
    gl_.color3f(rgb[0], rgb[1], rgb[2]);
}

void Renderer::SetMaterial(ColorValue c, float alpha) {
    float rgba[4];
    ColorToRGB3(c, rgba);
    rgba[3] = alpha;
    gl_.materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
}

void Renderer::SetLights(bool on, const LightObj (&lights)[2]) {
    if (!on) {
        gl_.disable(GL_LIGHTING);
        gl_.disable(GL_LIGHT0);
        gl_.disable(GL_LIGHT1);
        return;
    }
    gl_.enable(GL_LIGHTING);
    lights[0].On ? gl_.enable(GL_LIGHT0) : gl_.disable(GL_LIGHT0);
    lights[1].On ? gl_.enable(GL_LIGHT1) : gl_.disable(GL_LIGHT1);

    // Both lights are loaded, also one that is switched off. The ambient colour builds on
    // the diffuse one, so it is colour x Diff x Amb.
    const GLenum ids[2] = {GL_LIGHT0, GL_LIGHT1};
    for (int i = 0; i < 2; ++i) {
        const LightObj& l = lights[i];
        float v[4];
        ColorToRGB3(l.Color, v);
        v[3] = 1.0f;
        gl_.lightfv(ids[i], GL_SPECULAR, v);
        for (int k = 0; k < 3; ++k)
            v[k] = v[k] * l.Diff;
        gl_.lightfv(ids[i], GL_DIFFUSE, v);
        for (int k = 0; k < 3; ++k)
            v[k] = v[k] * l.Amb;
        gl_.lightfv(ids[i], GL_AMBIENT, v);
        // The record's X, Z, Y fill GL's x, y, z slots. GL transforms the position by the
        // model-view matrix current at this call, so the light follows whatever camera is loaded
        // when SetLights runs.
        const float position[4] = {l.X, l.Z, l.Y, l.W};
        gl_.lightfv(ids[i], GL_POSITION, position);
    }
}

void Renderer::SetDrawColor(bool frame, DrawObj obj) {
    // Lit drawing takes its colour from the material and unlit drawing from glColor. Frames are
    // always opaque, while fills use obj.Alpha.
    if (s_.LightOn) {
        if (frame)
            SetMaterial(obj.FrameColor, 1.0f);
        else
            SetMaterial(obj.FillColor, obj.Alpha);
    } else {
        SetColor(frame ? obj.FrameColor : obj.FillColor);
    }
}

} // namespace kelvane
