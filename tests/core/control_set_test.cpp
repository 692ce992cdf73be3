// The headless control set keeps the panel's rules, and settings by name go both ways.
#include "state/ControlSet.h"
#include "state/Settings.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace kelvane;

namespace {

// Records, in order, the id of each control that ControlSet reports through onChange.
struct Heard : ::testing::Test {
    ControlSet controls;
    std::vector<ControlId> changes;
    Heard() {
        controls.onChange = [this](const ControlId& id) { changes.push_back(id); };
    }
};

} // namespace

TEST_F(Heard, OnlyARealChangeIsHeardAndPositionsStopAtTheRangeEnds) {
    controls.setPosition(TrackBar::X_Angle, 150); // its start: no change
    controls.setChecked(CheckBox::Light1, true);
    controls.setColor(Swatch::Color_Back, 0x000000);
    controls.setItem(ListBox::TextSize, 2);
    controls.setText("Robot Test");
    // Every value above equals the control's start, so none is heard.
    EXPECT_TRUE(changes.empty());

    // 5000 is past the range and stops at the maximum, 900.
    controls.setPosition(TrackBar::X_Angle, 5000);
    EXPECT_EQ(controls.values[TrackBar::X_Angle], 900);
    controls.setPosition(TrackBar::X_Angle, 901); // clamps to where it already is
    controls.setItem(ListBox::TextDir, 7);        // no such item
    controls.setText(std::string(30, 'x'));       // the field holds 20
    EXPECT_EQ(controls.values.textData, std::string(20, 'x'));
    // Of the four calls only two are heard: 901 clamps to the 900 already held, list item 7 is
    // rejected, and the 30-character text is cut to 20, which is a change.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], ControlId(TrackBar::X_Angle));
    EXPECT_EQ(changes[1], ControlId(TextField{}));
}

// Switching Ortho on gives the zoom the range 10 to 500 and the start 50.
TEST_F(Heard, TheProjectionSwitchGivesTheZoomItsOtherRangeAndStart) {
    controls.setChecked(CheckBox::Ortho, true);
    EXPECT_EQ(controls.minimum(TrackBar::Zoom), 10);
    EXPECT_EQ(controls.maximum(TrackBar::Zoom), 500);
    EXPECT_EQ(controls.position(TrackBar::Zoom), 50);
    // The zoom moves first (into the new range, then to its start), then the switch is heard.
    const std::vector<ControlId> expected = {TrackBar::Zoom, TrackBar::Zoom, CheckBox::Ortho};
    // The zoom is heard twice, once clamped into the new range and once moved to its start, before
    // the switch itself.
    EXPECT_EQ(changes, expected);
    // -100 lies below the new minimum, so it stops at 10.
    controls.setPosition(TrackBar::Zoom, -100);
    EXPECT_EQ(controls.position(TrackBar::Zoom), 10);

    controls.setChecked(CheckBox::Ortho, false);
    EXPECT_EQ(controls.minimum(TrackBar::Zoom), -1000);
    // Switching back restores the range with minimum -1000 and the start -350.
    EXPECT_EQ(controls.position(TrackBar::Zoom), -350);
}

// Whatever the argument order, Tkb_Zoom is applied after Chk_Ortho, so 100 is not undone by the
// switch resetting the zoom, and -2000 is clamped to the ortho minimum, 10.
TEST(Settings, ZoomIsSetLastWhereverTheProjectionSwitchStands) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"Chk_Ortho=1", "Tkb_Zoom=100"},
          std::vector<std::string>{"Tkb_Zoom=100", "Chk_Ortho=1"}}) {
        const auto values = (controlsFromSettings(args)).value();
        EXPECT_EQ(values[TrackBar::Zoom], 100) << args[0];
    }
    const auto clamped =
        (controlsFromSettings({"Tkb_Zoom=-2000", "Chk_Ortho=1"})).value();
    EXPECT_EQ(clamped[TrackBar::Zoom], 10);
}

TEST(Settings, BadPairsNameTheirFault) {
    const struct {
        const char* pair;
        const char* message;
    } cases[] = {
        {"Tkb_Zoom", "expected a setting NAME=VALUE, got 'Tkb_Zoom'"},
        {"Tkb_Zoom=1.5", "malformed value '1.5' for Tkb_Zoom: expected an integer position"},
        {"Chk_Light1=yes", "malformed value 'yes' for Chk_Light1: expected 0 or 1"},
        {"Shp_Color_Back=#12345", "malformed value '#12345' for Shp_Color_Back"},
        {"Cmb_TextSize=XL", "expected S, M or L"},
        {"Edt_TextData=\xff", "expected UTF-8 text of at most 20 characters"},
        {"Tkb_Nothing=1", "unknown control 'Tkb_Nothing'; the valid names are:\nTrack bars"},
        {"R1=1", ")\nDid you mean 'Tkb_RBT_R1Axis'?"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseSetting(c.pair);
        ASSERT_TRUE(!parsed.ok()) << c.pair;
        // Each message is matched as a substring of the error, so a case may check only its start,
        // a middle or its tail, such as the suggestion after the list of valid names.
        EXPECT_NE(parsed.error().find(c.message), std::string::npos)
            << parsed.error();
    }
}

// settingTexts with a base writes only the controls that differ from it: five changes give five
// texts, and a base equal to the values gives none. Reading them back must reproduce every group
// of values.
TEST(Settings, WhatIsWrittenReadsBackTheSameControls) {
    ControlValues v = ControlValues::defaults();
    v[TrackBar::RBT_XAxis] = -1234;
    v[CheckBox::RBT_MultiDraw] = true;
    v[Swatch::Color_Wafer] = 0x102030;
    v[ListBox::TextDir] = 1;
    v.textData = std::string("a\x7F"
                             "b");
    const ControlValues start = ControlValues::defaults();
    const std::vector<std::string> changed = settingTexts(v, &start);
    EXPECT_EQ(changed.size(), 5u);
    const auto back = (controlsFromSettings(changed)).value();
    EXPECT_EQ(back.position, v.position);
    EXPECT_EQ(back.checked, v.checked);
    EXPECT_EQ(back.color, v.color);
    EXPECT_EQ(back.item, v.item);
    EXPECT_EQ(back.textData, v.textData);
    EXPECT_TRUE(settingTexts(start, &start).empty());
}

// Walks every control of each kind by index: names must be unique across all kinds in one set,
// each name must look up the same control again, and each track bar must have a handler.
TEST(ControlTable, NamesAreUniqueAndFoundAgain) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < kTrackBarCount; ++i) {
        const auto t = static_cast<TrackBar>(i);
        EXPECT_TRUE(names.insert(controlInfo(t).name).second) << controlInfo(t).name;
        EXPECT_EQ(trackBarByName(controlInfo(t).name), t);
        EXPECT_NE(controlInfo(t).handler, Handler::None) << controlInfo(t).name;
    }
    for (std::size_t i = 0; i < kCheckBoxCount; ++i) {
        const auto c = static_cast<CheckBox>(i);
        EXPECT_TRUE(names.insert(controlInfo(c).name).second) << controlInfo(c).name;
        EXPECT_EQ(checkBoxByName(controlInfo(c).name), c);
    }
    for (std::size_t i = 0; i < kSwatchCount; ++i) {
        const auto s = static_cast<Swatch>(i);
        EXPECT_TRUE(names.insert(controlInfo(s).name).second) << controlInfo(s).name;
        EXPECT_EQ(swatchByName(controlInfo(s).name), s);
    }
    for (std::size_t i = 0; i < kListCount; ++i) {
        const auto l = static_cast<ListBox>(i);
        EXPECT_TRUE(names.insert(controlInfo(l).name).second) << controlInfo(l).name;
        EXPECT_EQ(listByName(controlInfo(l).name), l);
    }
}
