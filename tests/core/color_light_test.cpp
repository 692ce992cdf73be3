/*
 * Checks the renderer's colour and lighting calls against the fixture's recording GL: colour
 * values unpack into floats, SetLights switches lighting and loads each light from the state, and
 * SetDrawColor sets a material when a light is on and a plain colour when none is. Tests change
 * controls, call apply() before the renderer reads the state, and call clearLog so op counts cover
 * only later calls.
 */
#include "support/Scene.h"

using namespace kelvane;
using namespace kelvane::test;

// The low byte is red, the next green, the third blue, and the high byte is not read: 0xBFFFFF
// gives red 1, green 1, blue 191/255.
TEST(ColorToRGB3, Table) {
    struct Case {
        ColorValue c;
        float r, g, b;
    };
    const Case cases[] = {
        {0xFFFFFF, 1.0f, 1.0f, 1.0f},
        {0x000000, 0.0f, 0.0f, 0.0f},
        {0x0000FF, 1.0f, 0.0f, 0.0f},
        {0x00FF00, 0.0f, 1.0f, 0.0f},
        {0xFF0000, 0.0f, 0.0f, 1.0f},
        {0xAB0000FF, 1.0f, 0.0f, 0.0f}, // high byte ignored
        {0xBFFFFF, 1.0f, 1.0f, 191.0f / 255.0f},
    };
    for (const Case& c : cases) {
        // The fourth float starts at 42 to show that only three are written.
        float out[4] = {0, 0, 0, 42.0f};
        ColorToRGB3(c.c, out);
        EXPECT_FLOAT_EQ(out[0], c.r) << std::hex << c.c;
        EXPECT_FLOAT_EQ(out[1], c.g) << std::hex << c.c;
        EXPECT_FLOAT_EQ(out[2], c.b) << std::hex << c.c;
        EXPECT_EQ(out[3], 42.0f) << "the fourth float is left untouched";
    }
}

using Lights = SceneFixture;

TEST_F(Lights, WorkedExampleOfTheStartSettings) {
    renderer.SetLights(state.LightOn, state.Lights);
    EXPECT_TRUE(gl.enabled(GL_LIGHTING));
    EXPECT_TRUE(gl.enabled(GL_LIGHT0));
    EXPECT_TRUE(gl.enabled(GL_LIGHT1));
    struct Case {
        GLenum light, pname;
        Rgba v;
    };
    // Light 2's blue is 0.74902 of its red and green in every colour; w is 1 for light 1, a
    // positional lamp, and 0 for light 2, a direction.
    const Case cases[] = {
        {GL_LIGHT0, GL_SPECULAR, {1, 1, 1, 1}},
        {GL_LIGHT0, GL_DIFFUSE, {0.8f, 0.8f, 0.8f, 1}},
        {GL_LIGHT0, GL_AMBIENT, {0.24f, 0.24f, 0.24f, 1}},
        {GL_LIGHT0, GL_POSITION, {-5, 10, 2, 1}},
        {GL_LIGHT1, GL_SPECULAR, {1, 1, 0.74902f, 1}},
        {GL_LIGHT1, GL_DIFFUSE, {0.3f, 0.3f, 0.224706f, 1}},
        {GL_LIGHT1, GL_AMBIENT, {0.06f, 0.06f, 0.044941f, 1}},
        {GL_LIGHT1, GL_POSITION, {0, 10, -5, 0}},
    };
    for (const Case& c : cases) {
        const Rgba got = gl.light(c.light, c.pname);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], c.v[k], 1e-5) << "light " << c.light << " pname " << c.pname;
    }
}

TEST_F(Lights, SwitchingAndLoading) {
    // Only light 2 on: lighting and GL_LIGHT1 on, GL_LIGHT0 off, both loaded.
    controls[CheckBox::Light1] = false;
    apply();
    renderer.SetLights(state.LightOn, state.Lights);
    EXPECT_TRUE(gl.enabled(GL_LIGHTING));
    EXPECT_FALSE(gl.enabled(GL_LIGHT0));
    EXPECT_TRUE(gl.enabled(GL_LIGHT1));
    // GL_LIGHT0 is disabled, yet its parameters are still loaded.
    EXPECT_TRUE(gl.hasLight(GL_LIGHT0, GL_DIFFUSE));

    // Both off: everything disabled, nothing loaded.
    controls[CheckBox::Light2] = false;
    apply();
    gl.clearLog();
    renderer.SetLights(state.LightOn, state.Lights);
    EXPECT_FALSE(gl.enabled(GL_LIGHTING) || gl.enabled(GL_LIGHT0) || gl.enabled(GL_LIGHT1));
    // With both lights off and the log cleared first, no light parameter is sent at all.
    EXPECT_EQ(gl.count(Op::Light), 0u);

    // A light with Diff 0 has black diffuse and ambient whatever its Amb.
    controls[CheckBox::Light1] = true;
    controls[TrackBar::Light1_Diff] = 0;
    controls[TrackBar::Light1_Amb] = 100;
    apply();
    renderer.SetLights(state.LightOn, state.Lights);
    // CheckBox::Light1 drives GL_LIGHT0, and its Diff of 0 blacks out both diffuse and ambient
    // while alpha stays 1.
    EXPECT_EQ(gl.light(GL_LIGHT0, GL_DIFFUSE), (Rgba{0, 0, 0, 1}));
    EXPECT_EQ(gl.light(GL_LIGHT0, GL_AMBIENT), (Rgba{0, 0, 0, 1}));
}

TEST_F(Lights, DrawColorIsPlainWithoutLightAndMaterialWithIt) {
    DrawObj obj;
    obj.FillColor = 0x0000FF;
    obj.FrameColor = 0x00FF00;
    obj.Alpha = 0.5f;
    // Lit: fill takes the record's alpha, the frame stays opaque.
    renderer.SetDrawColor(false, obj);
    // FillColor 0x0000FF is red; lit, it goes to front and back diffuse with the record's alpha
    // 0.5.
    EXPECT_EQ(gl.frontDiffuse(), (Rgba{1, 0, 0, 0.5f}));
    EXPECT_EQ(gl.backDiffuse(), (Rgba{1, 0, 0, 0.5f}));
    renderer.SetDrawColor(true, obj);
    EXPECT_EQ(gl.frontDiffuse(), (Rgba{0, 1, 0, 1}));
    // The lit path sets no plain colour.
    EXPECT_EQ(gl.count(Op::Color), 0u);
    // Unlit: plain colours, always opaque.
    controls[CheckBox::Light1] = controls[CheckBox::Light2] = false;
    apply();
    gl.clearLog();
    renderer.SetDrawColor(false, obj);
    EXPECT_EQ(gl.currentColor(), (Rgba{1, 0, 0, 1}));
    renderer.SetDrawColor(true, obj);
    EXPECT_EQ(gl.currentColor(), (Rgba{0, 1, 0, 1}));
    // Unlit, no material is set and the record's alpha is dropped.
    EXPECT_EQ(gl.count(Op::Material), 0u);
}
