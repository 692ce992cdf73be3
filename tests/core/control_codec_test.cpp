// Each kind of control reads and writes its values the same way for NAME=VALUE and for
// scripts, and a common slip is named with the way to write it.
#include "state/ControlCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

using namespace kelvane;

namespace {

// Changes at least one control of each kind (track bar, check box, swatch, list and text) away
// from its default, so a round trip prints and parses values that differ from the start.
ControlValues changedValues() {
    ControlValues v = ControlValues::defaults();
    v[TrackBar::Zoom] = -1999;
    v[TrackBar::RBT_ZAxis] = 77;
    v[TrackBar::Resolution] = 4;
    v[CheckBox::Light1] = false;
    v[CheckBox::RBT_MultiDraw] = true;
    // Colours are stored as 0xBBGGRR, so 0x0000FF has red in its low byte.
    v[Swatch::Color_Back] = 0x0000FF; // red
    v[Swatch::Color_Wafer] = 0xA1B2C3;
    v[ListBox::TextDir] = 2;
    // The literal is split because "\x7Fb" would be read as one longer hex escape; the text is a,
    // a DEL byte, then b.
    v.textData = std::string("a\x7F"
                             "b");
    return v;
}

} // namespace

// For each notation and each control, the printed text is parsed, stored into fresh defaults and
// printed again, and must come out unchanged.
TEST(ControlCodec, WhatIsPrintedReadsBackInBothNotations) {
    const ControlValues v = changedValues();
    for (const Notation n : {Notation::Setting, Notation::Script})
        for (const ControlId& c : allControls()) {
            const std::string text = printValue(c, v, n);
            const auto parsed = parseValue(c, text, n);
            ASSERT_TRUE(parsed.ok()) << controlName(c) << "=" << text << ": " << parsed.error();
            ControlValues back = ControlValues::defaults();
            // Dispatches on the control's kind: a text field takes the parsed text, every other
            // kind casts the parsed number to the type its slot holds.
            std::visit(
                [&](auto id) {
                    if constexpr (std::is_same_v<decltype(id), TextField>)
                        back.textData = parsed->text;
                    else
                        back[id] = static_cast<std::remove_reference_t<decltype(back[id])>>(
                            parsed->number);
                },
                c);
            EXPECT_EQ(printValue(c, back, n), text) << controlName(c);
        }
    // The same red prints as #RRGGBB in scripts and as 0xBBGGRR in settings.
    EXPECT_EQ(printValue(Swatch::Color_Back, v, Notation::Script), "#FF0000");
    EXPECT_EQ(printValue(Swatch::Color_Back, v, Notation::Setting), "0x0000FF");
    // Script track-bar values are readouts with each control's own scale: Zoom position -1999
    // reads -19.99, a hundredth, while RBT_ZAxis 77 reads 0.077, a thousandth.
    EXPECT_EQ(printValue(TrackBar::Zoom, v, Notation::Script), "-19.99");
    EXPECT_EQ(printValue(TrackBar::RBT_ZAxis, v, Notation::Script), "0.077");
}

// Each bad value must fail, and its error must equal the expected message exactly, including the
// repair where one is named.
TEST(ControlCodec, SlipsAreNamedWithTheirRepair) {
    const struct {
        Notation notation;
        const char* control;
        const char* value;
        const char* message;
    } cases[] = {
        // A script's colour as an integer: YAML takes 0xFF0000 for a number, and as 0xBBGGRR
        // it would be blue.
        {Notation::Script, "Shp_Color_Back", "0xFF0000",
         "wrong type for Shp_Color_Back: expected a colour \"#RRGGBB\" (in quotes: # starts a "
         "comment), got '0xFF0000'; write \"#FF0000\" (red, green, blue, in quotes)"},
        {Notation::Script, "Shp_Color_Wafer", "16711680",
         "wrong type for Shp_Color_Wafer: expected a colour \"#RRGGBB\" (in quotes: # starts a "
         "comment), got '16711680'; write \"#FF0000\" (red, green, blue, in quotes)"},
        {Notation::Script, "Shp_Color_Back", "0x1234567",
         "wrong type for Shp_Color_Back: expected a colour \"#RRGGBB\" (in quotes: # starts a "
         "comment), got '0x1234567'"},
        {Notation::Setting, "Shp_Color_Back", "FF0000",
         "malformed value 'FF0000' for Shp_Color_Back: expected a colour 0xBBGGRR (red in the low "
         "byte) or #RRGGBB; write #FF0000 (red, green, blue)"},
        // A decimal comma.
        {Notation::Script, "Tkb_Trans", "0,5",
         "wrong type for Tkb_Trans: expected a number from 0.0 to 1.0, got '0,5'; '0,5' has a "
         "decimal comma: write 0.5"},
        {Notation::Setting, "Tkb_Trans", "0,5",
         "malformed value '0,5' for Tkb_Trans: expected an integer position; '0,5' has a decimal "
         "comma, and a position is a whole number: 0.5 on the readout is position 5"},
        {Notation::Setting, "Tkb_Zoom", "-1.5",
         "malformed value '-1.5' for Tkb_Zoom: expected an integer position; a position is a "
         "whole number: -1.5 on the readout is position -150"},
        {Notation::Script, "Tkb_Trans", "1,2,3",
         "wrong type for Tkb_Trans: expected a number from 0.0 to 1.0, got '1,2,3'"},
        // No slip to name.
        {Notation::Script, "Tkb_RBT_R1Axis", "1.5",
         "value 1.5 out of range for Tkb_RBT_R1Axis: expected -1.00 to 1.00"},
        {Notation::Script, "Chk_Light1", "yes",
         "wrong type for Chk_Light1: expected 0, 1, true or false, got 'yes'"},
        {Notation::Setting, "Chk_Light1", "true",
         "malformed value 'true' for Chk_Light1: expected 0 or 1"},
        {Notation::Script, "Cmb_TextDir", "W",
         "wrong type for Cmb_TextDir: expected X, Y or Z, got 'W'"},
    };
    for (const auto& c : cases) {
        // Cases give the external name, so an unknown name stops the case before parsing.
        const auto control = controlByName(c.control);
        ASSERT_TRUE(control) << c.control;
        const auto parsed = parseValue(*control, c.value, c.notation);
        ASSERT_FALSE(parsed.ok()) << c.control << " " << c.value;
        EXPECT_EQ(parsed.error(), c.message);
    }
}

// A caption, short name or near-miss spelling yields the control names it stands for; with
// trackBarsOnly set, "T" gives only Tkb_RBT_TAxis.
TEST(ControlCodec, ACaptionOrShortNameSuggestsItsControl) {
    const struct {
        const char* name;
        bool trackBarsOnly;
        std::vector<std::string> suggested;
    } cases[] = {
        {"R1", false, {"Tkb_RBT_R1Axis"}},        {"zoom", false, {"Tkb_Zoom"}},
        {"X-Ang", false, {"Tkb_X_Angle"}},        {"floor", false, {"Chk_DrawFloor"}},
        {"Dual Arm", false, {"Chk_RBT_DualArm"}}, {"Chamber:", false, {"Shp_Color_Chamber"}},
        {"Size", false, {"Cmb_TextSize"}},        {"Light1", false, {"Chk_Light1"}},
        {"T", true, {"Tkb_RBT_TAxis"}},           {"Tkb_RBT_R1Axs", false, {"Tkb_RBT_R1Axis"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(suggestedControls(c.name, c.trackBarsOnly), c.suggested) << c.name;
}
