/*
 * Checks how ReadControls turns the raw integer positions in ControlValues into the ViewState
 * fields the renderer reads, and how ControlSet clamps positions to each control's range. Most
 * tests start from ControlValues::defaults(), change a few entries keyed by TrackBar, CheckBox or
 * ListBox, call ReadControls and read the ViewState back. The last test looks controls up by their
 * string names and walks the whole track-bar table through controlInfo.
 */
#include "state/ControlSet.h"
#include "state/Controls.h"

#include <gtest/gtest.h>

using namespace kelvane;

// Pins what a fresh ViewState gets from the default positions, so a change to any default in the
// control table shows up here field by field.
TEST(ReadControls, StartValues) {
    ViewState s;
    ReadControls(ControlValues::defaults(), s);
    EXPECT_FLOAT_EQ(s.XAngle, 15.0f);
    EXPECT_FLOAT_EQ(s.ZAngle, -30.0f);
    EXPECT_FLOAT_EQ(s.Zoom, -2.5f);
    EXPECT_FLOAT_EQ(s.ZShift, -0.2f);
    EXPECT_FLOAT_EQ(s.Trans, 1.0f);
    EXPECT_EQ(s.Resolution, 30);
    EXPECT_FALSE(s.Ortho);
    EXPECT_TRUE(s.LightOn);
    EXPECT_FLOAT_EQ(s.Lights[0].X, -5.0f);
    EXPECT_FLOAT_EQ(s.Lights[0].Y, 2.0f);
    EXPECT_FLOAT_EQ(s.Lights[0].Z, 10.0f);
    EXPECT_FLOAT_EQ(s.Lights[0].W, 1.0f);
    EXPECT_FLOAT_EQ(s.Lights[0].Amb, 0.30f);
    EXPECT_FLOAT_EQ(s.Lights[0].Diff, 0.80f);
    EXPECT_EQ(s.Lights[0].Color, 0xFFFFFFu);
    EXPECT_FLOAT_EQ(s.Lights[1].Y, -5.0f);
    EXPECT_FLOAT_EQ(s.Lights[1].W, 0.0f);
    EXPECT_EQ(s.Lights[1].Color, 0xBFFFFFu);
    EXPECT_TRUE(s.DrawFill && s.DrawFrame && s.DrawFloor);
    EXPECT_TRUE(s.Text.Draw);
    EXPECT_FLOAT_EQ(s.Text.Width, 2.0f);
    EXPECT_FLOAT_EQ(s.Text.Size, 2.0f);
    EXPECT_EQ(s.Text.Dir, 0);
    EXPECT_FLOAT_EQ(s.Text.Z, 0.5f);
    EXPECT_EQ(s.Text.Data, "Robot Test");
    EXPECT_EQ(s.Text.Color, 0xFFFFFFu);
    EXPECT_TRUE(s.TextVibrate);
    EXPECT_EQ(s.BackColor, 0x000000u);
    EXPECT_EQ(s.FrameColor, 0x2D2D2Du);
    EXPECT_EQ(s.ChamberColor, 0xC0C0C0u);
    EXPECT_EQ(s.WaferColor, 0x808080u);
    EXPECT_EQ(s.BodyColor, 0xE1E1E1u);
    EXPECT_EQ(s.HandColor, 0xE1FFFFu);
    EXPECT_TRUE(s.RbtTestRotate);
    // All four arm and wafer flags start cleared, so one false covers them.
    EXPECT_FALSE(s.DualArm || s.MultiDraw || s.R1Wafer || s.R2Wafer);
}

// The expected values fix each bar's divisor. Angles and T divide by 10 (900 gives 90). Zoom, the
// shifts and R1/R2 divide by 100 (37 gives 0.37). Z and X divide by 1000 (80 gives 0.08).
TEST(ReadControls, ScalesEachTrackBarByItsFactor) {
    struct Case {
        TrackBar bar;
        int position;
        // A pointer to member lets one table row name a different ViewState field to check.
        float ViewState::*field;
        float expected;
    };
    const Case cases[] = {
        {TrackBar::X_Angle, 900, &ViewState::XAngle, 90.0f},
        {TrackBar::Z_Angle, -1800, &ViewState::ZAngle, -180.0f},
        {TrackBar::Zoom, 500, &ViewState::Zoom, 5.0f},
        {TrackBar::X_Shift, 37, &ViewState::XShift, 0.37f},
        {TrackBar::Y_Shift, -1000, &ViewState::YShift, -10.0f},
        {TrackBar::RBT_R1Axis, 50, &ViewState::R1Axis, 0.5f},
        {TrackBar::RBT_R2Axis, -20, &ViewState::R2Axis, -0.2f},
        {TrackBar::RBT_ZAxis, 80, &ViewState::ZAxis, 0.08f},
        {TrackBar::RBT_TAxis, 3600, &ViewState::TAxis, 360.0f},
        {TrackBar::RBT_XAxis, -5000, &ViewState::XAxis, -5.0f},
    };
    for (const Case& c : cases) {
        // Fresh defaults on each pass, so only the bar under test differs from the start state.
        ControlValues v = ControlValues::defaults();
        v[c.bar] = c.position;
        ViewState s;
        ReadControls(v, s);
        // The control's name in the failure message tells which row failed.
        EXPECT_FLOAT_EQ(s.*(c.field), c.expected) << controlInfo(c.bar).name;
    }
}

// While either light is on, Trans is a tenth of the bar (4 gives 0.4). With both lights off it is
// forced to 1.0. In every case the text alpha copies Trans.
TEST(ReadControls, TransFollowsTheLights) {
    ControlValues v = ControlValues::defaults();
    v[TrackBar::Trans] = 4;
    // One ViewState serves every case, so each ReadControls call must overwrite LightOn, Trans and
    // Text.Alpha rather than keep the previous case's values.
    ViewState s;
    struct Case {
        bool l1, l2;
        bool lightOn;
        float trans;
    };
    for (const Case c : {Case{true, true, true, 0.4f}, Case{true, false, true, 0.4f},
                         Case{false, true, true, 0.4f}, Case{false, false, false, 1.0f}}) {
        v[CheckBox::Light1] = c.l1;
        v[CheckBox::Light2] = c.l2;
        ReadControls(v, s);
        EXPECT_EQ(s.LightOn, c.lightOn);
        EXPECT_FLOAT_EQ(s.Trans, c.trans);
        EXPECT_FLOAT_EQ(s.Text.Alpha, c.trans);
    }
    // A zero position with a light on gives 0.0, not the 1.0 used when both lights are off.
    v[CheckBox::Light1] = true;
    v[TrackBar::Trans] = 0;
    ReadControls(v, s);
    EXPECT_FLOAT_EQ(s.Trans, 0.0f);
}

// The vibration offset lives in the state, not in the controls, so the value set before the call
// must survive ReadControls and be added to the 0.5 base only while the checkbox is set.
TEST(ReadControls, LabelHeightIncludesVibrationOnlyWhileVibrateIsSet) {
    ControlValues v = ControlValues::defaults();
    ViewState s;
    s.TextVibrateOffset = 0.009511f;
    ReadControls(v, s);
    EXPECT_FLOAT_EQ(s.Text.Z, 0.5f + 0.009511f);
    v[CheckBox::Text_Vibrate] = false;
    ReadControls(v, s);
    EXPECT_FLOAT_EQ(s.Text.Z, 0.5f);
}

// A ListBox value of -1, meaning no selection, passes straight through as the text size. The
// direction keeps the raw index 2.
TEST(ReadControls, ComboIndicesAndNoSelection) {
    ControlValues v = ControlValues::defaults();
    v[ListBox::TextSize] = -1;
    v[ListBox::TextDir] = 2;
    ViewState s;
    ReadControls(v, s);
    EXPECT_FLOAT_EQ(s.Text.Size, -1.0f);
    EXPECT_EQ(s.Text.Dir, 2);
}

// Name lookups return an optional, which is empty for an unknown name. setPosition clamps into
// [minimum, maximum]: 1000 on X_Angle becomes 900, 0 on Resolution becomes 4, and -100 on R2
// becomes -20.
TEST(Controls, NamesRangesAndClamping) {
    EXPECT_EQ(trackBarByName("Tkb_Zoom"), TrackBar::Zoom);
    EXPECT_EQ(checkBoxByName("Chk_RBT_R1_Wafer"), CheckBox::RBT_R1_Wafer);
    EXPECT_EQ(swatchByName("Shp_Color_RBT_Hand"), Swatch::Color_RBT_Hand);
    EXPECT_FALSE(trackBarByName("Tkb_Nothing").has_value());
    ControlSet panel;
    // Sets and then reads back, so the result is the position after clamping.
    const auto clamped = [&](TrackBar t, int position) {
        panel.setPosition(t, position);
        return panel.position(t);
    };
    EXPECT_EQ(clamped(TrackBar::X_Angle, 1000), 900);
    EXPECT_EQ(clamped(TrackBar::Resolution, 0), 4);
    EXPECT_EQ(clamped(TrackBar::RBT_R2Axis, -100), -20);
    // Every start position lies in its range.
    for (std::size_t i = 0; i < kTrackBarCount; ++i) {
        const auto& s = controlInfo(static_cast<TrackBar>(i));
        EXPECT_LE(s.minimum, s.start) << s.name;
        EXPECT_LE(s.start, s.maximum) << s.name;
    }
}
