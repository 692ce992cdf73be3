/*
 * Describes every control of the panel as constant rows (track bars, check boxes, colour swatches,
 * list boxes, the edit field and group boxes) and answers look-ups by id or by full name. Each row
 * carries small function pointers, built by the macros below, that write the control's value into
 * a ViewState field or read it back. ReadControls walks the tables in id order, applying each
 * row's store to a ControlValues, then sets the fields that depend on more than one control.
 * Compile-time checks keep every row at its id's index with its start in range, so an enum indexes
 * its table directly. Readouts go the other way: readoutText reads a field back through its row
 * and formatReadout turns it into ASCII digits with a given separator.
 */
#include "state/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kelvane {
namespace {

// A position times its factor, formed in extended precision and stored as a float.
void assignScaled(float& field, int position, long double factor) {
    // Worked example: the X_Angle start of 150 times 0.1 gives 15.0, and the Zoom start of -250
    // times 0.01 gives -2.5, each rounded to float only once, at the end.
    field = static_cast<float>(static_cast<long double>(position) * factor);
}
// Overload resolution on the field's type picks this overload for any std::int32_t field, so the
// raw position is stored and the row's scale is ignored, whatever it says.
void assignScaled(std::int32_t& field, int position, long double) { field = position; }

// A row's id with the names derived from it, and the state field it feeds.
#define TRACK_BAR(id_) .id = TrackBar::id_, .name = "Tkb_" #id_, .readoutName = "Lbl_" #id_
// Both lambdas capture nothing, so they convert to the plain function pointers the constexpr rows
// hold. The field path may be nested, as in Lights[0].X. `shown` reads the field back as a double,
// so a readout shows the state and not the bar position.
#define FIELD(field_)                                                                              \
    .store = [](ViewState& s, int p, long double k) { assignScaled(s.field_, p, k); },             \
    .shown = [](const ViewState& s) -> double { return s.field_; }
// The name is spelled from the enumerator itself, so it cannot drift from the id that byName
// returns.
#define CHECK_BOX(id_) .id = CheckBox::id_, .name = "Chk_" #id_
// The checked state is copied unchanged; no handler logic runs here.
#define SWITCH(field_) .store = [](ViewState& s, bool on) { s.field_ = on; }
// As with the other kinds, the name prefix is joined to the enumerator's spelling.
#define SWATCH(id_) .id = Swatch::id_, .name = "Shp_" #id_
// The colour is copied as is; swatch rows have no scale.
#define COLOR(field_) .store = [](ViewState& s, ColorValue c) { s.field_ = c; }
// List rows get only an id and a name. Their item index reaches the state through ReadControls,
// not through a store pointer.
#define LIST(id_) .id = ListBox::id_, .name = "Cmb_" #id_

// clang-format off
constexpr TrackBarInfo kTrackBars[] = {
    {TRACK_BAR(X_Angle), .caption = "X-Ang:", .minimum = -900, .maximum = 900, .start = 150,
     .scale = 0.1L, FIELD(XAngle),
     .readout = {.precision = 5, .decimals = 1, .design = "---.-"},
     .handler = Handler::Angle, .enabledBy = CheckBox::Count, .group = Group::View,
     .captionX = 8, .captionY = 16, .place = {80, 16, 65, 12}, .readoutPlace = {46, 16, 31, 12}},
    {TRACK_BAR(Z_Angle), .caption = "Z-Ang:", .minimum = -1800, .maximum = 1800, .start = -300,
     .scale = 0.1L, FIELD(ZAngle),
     .readout = {.precision = 5, .decimals = 1, .design = "---.-"},
     .handler = Handler::Angle, .enabledBy = CheckBox::Count, .group = Group::View,
     .captionX = 8, .captionY = 28, .place = {80, 28, 65, 12}, .readoutPlace = {46, 28, 31, 12}},
    {TRACK_BAR(Zoom), .caption = "Zoom:", .minimum = -2000, .maximum = 500, .start = -250,
     .scale = 0.01L, FIELD(Zoom),
     .readout = {.precision = 5, .decimals = 2, .design = "-.---"},
     .handler = Handler::Angle, .enabledBy = CheckBox::Count, .group = Group::View,
     .captionX = 8, .captionY = 40, .place = {80, 40, 65, 12}, .readoutPlace = {46, 40, 31, 12}},
    {TRACK_BAR(X_Shift), .caption = "X-Sft:", .minimum = -1000, .maximum = 1000, .start = 0,
     .scale = 0.01L, FIELD(XShift),
     .readout = {.precision = 6, .decimals = 2, .design = "---.-"},
     .handler = Handler::Angle, .enabledBy = CheckBox::Count, .group = Group::View,
     .captionX = 148, .captionY = 16, .place = {220, 16, 65, 12}, .readoutPlace = {186, 16, 31, 12}},
    {TRACK_BAR(Y_Shift), .caption = "Y-Sft:", .minimum = -1000, .maximum = 1000, .start = 0,
     .scale = 0.01L, FIELD(YShift),
     .readout = {.precision = 6, .decimals = 2, .design = "---.-"},
     .handler = Handler::Angle, .enabledBy = CheckBox::Count, .group = Group::View,
     .captionX = 148, .captionY = 28, .place = {220, 28, 65, 12}, .readoutPlace = {186, 28, 31, 12}},
    {TRACK_BAR(Z_Shift), .caption = "Z-Sft:", .minimum = -1000, .maximum = 1000, .start = -20,
     .scale = 0.01L, FIELD(ZShift),
     .readout = {.precision = 6, .decimals = 2, .design = "-.---"},
     .handler = Handler::Angle, .enabledBy = CheckBox::Count, .group = Group::View,
     .captionX = 148, .captionY = 40, .place = {220, 40, 65, 12}, .readoutPlace = {186, 40, 31, 12}},
    {TRACK_BAR(Trans), .caption = "Trans:", .minimum = 0, .maximum = 10, .start = 10,
     .scale = 0.1L, FIELD(Trans),
     .readout = {.precision = 3, .decimals = 1, .design = "-.-"},
     .handler = Handler::Angle, .enabledBy = CheckBox::Count, .group = Group::View,
     .captionX = 8, .captionY = 57, .place = {62, 56, 49, 12}, .readoutPlace = {42, 56, 17, 12}},
    {TRACK_BAR(Resolution), .caption = "Reso:", .minimum = 4, .maximum = 100, .start = 30,
     .scale = 1.0L, FIELD(Resolution),
     .readout = {.precision = 0, .decimals = 0, .design = "---"},
     .handler = Handler::Angle, .enabledBy = CheckBox::Count, .group = Group::View,
     .captionX = 116, .captionY = 57, .place = {178, 56, 49, 12}, .readoutPlace = {154, 56, 21, 12}},
    {TRACK_BAR(Light1_Pos_X), .caption = "X:", .minimum = -500, .maximum = 500, .start = -50,
     .scale = 0.1L, FIELD(Lights[0].X),
     .readout = {.precision = 5, .decimals = 1, .design = "--.-"},
     .handler = Handler::LightPos, .enabledBy = CheckBox::Light1, .group = Group::Light,
     .captionX = 8, .captionY = 32, .place = {52, 32, 49, 12}, .readoutPlace = {27, 32, 24, 12}},
    {TRACK_BAR(Light1_Pos_Y), .caption = "Y:", .minimum = -500, .maximum = 500, .start = 20,
     .scale = 0.1L, FIELD(Lights[0].Y),
     .readout = {.precision = 5, .decimals = 1, .design = "--.-"},
     .handler = Handler::LightPos, .enabledBy = CheckBox::Light1, .group = Group::Light,
     .captionX = 8, .captionY = 44, .place = {52, 44, 49, 12}, .readoutPlace = {27, 44, 24, 12}},
    {TRACK_BAR(Light1_Pos_Z), .caption = "Z:", .minimum = -500, .maximum = 500, .start = 100,
     .scale = 0.1L, FIELD(Lights[0].Z),
     .readout = {.precision = 5, .decimals = 1, .design = "--.-"},
     .handler = Handler::LightPos, .enabledBy = CheckBox::Light1, .group = Group::Light,
     .captionX = 8, .captionY = 56, .place = {52, 56, 49, 12}, .readoutPlace = {27, 56, 24, 12}},
    {TRACK_BAR(Light1_Diff), .caption = "Df:", .minimum = 0, .maximum = 100, .start = 80,
     .scale = 0.01L, FIELD(Lights[0].Diff),
     .readout = {.precision = 4, .decimals = 2, .design = "-.--"},
     .handler = Handler::LightPos, .enabledBy = CheckBox::Light1, .group = Group::Light,
     .captionX = 8, .captionY = 72, .place = {52, 72, 49, 12}, .readoutPlace = {27, 72, 24, 12}},
    {TRACK_BAR(Light1_Amb), .caption = "Ab:", .minimum = 0, .maximum = 100, .start = 30,
     .scale = 0.01L, FIELD(Lights[0].Amb),
     .readout = {.precision = 4, .decimals = 2, .design = "-.--"},
     .handler = Handler::LightPos, .enabledBy = CheckBox::Light1, .group = Group::Light,
     .captionX = 8, .captionY = 84, .place = {52, 84, 49, 12}, .readoutPlace = {27, 84, 24, 12}},
    {TRACK_BAR(Light2_Pos_X), .caption = "X:", .minimum = -500, .maximum = 500, .start = 0,
     .scale = 0.1L, FIELD(Lights[1].X),
     .readout = {.precision = 5, .decimals = 1, .design = "--.-"},
     .handler = Handler::LightPos, .enabledBy = CheckBox::Light2, .group = Group::Light,
     .captionX = 112, .captionY = 32, .place = {156, 32, 49, 12}, .readoutPlace = {131, 32, 24, 12}},
    {TRACK_BAR(Light2_Pos_Y), .caption = "Y:", .minimum = -500, .maximum = 500, .start = -50,
     .scale = 0.1L, FIELD(Lights[1].Y),
     .readout = {.precision = 5, .decimals = 1, .design = "--.-"},
     .handler = Handler::LightPos, .enabledBy = CheckBox::Light2, .group = Group::Light,
     .captionX = 112, .captionY = 44, .place = {156, 44, 49, 12}, .readoutPlace = {131, 44, 24, 12}},
    {TRACK_BAR(Light2_Pos_Z), .caption = "Z:", .minimum = -500, .maximum = 500, .start = 100,
     .scale = 0.1L, FIELD(Lights[1].Z),
     .readout = {.precision = 5, .decimals = 1, .design = "--.-"},
     .handler = Handler::LightPos, .enabledBy = CheckBox::Light2, .group = Group::Light,
     .captionX = 112, .captionY = 56, .place = {156, 56, 49, 12}, .readoutPlace = {131, 56, 24, 12}},
    {TRACK_BAR(Light2_Diff), .caption = "Df:", .minimum = 0, .maximum = 100, .start = 30,
     .scale = 0.01L, FIELD(Lights[1].Diff),
     .readout = {.precision = 4, .decimals = 2, .design = "-.--"},
     .handler = Handler::LightPos, .enabledBy = CheckBox::Light2, .group = Group::Light,
     .captionX = 112, .captionY = 72, .place = {156, 72, 49, 12}, .readoutPlace = {131, 72, 24, 12}},
    {TRACK_BAR(Light2_Amb), .caption = "Ab:", .minimum = 0, .maximum = 100, .start = 20,
     .scale = 0.01L, FIELD(Lights[1].Amb),
     .readout = {.precision = 4, .decimals = 2, .design = "-.--"},
     .handler = Handler::LightPos, .enabledBy = CheckBox::Light2, .group = Group::Light,
     .captionX = 112, .captionY = 84, .place = {156, 84, 49, 12}, .readoutPlace = {131, 84, 24, 12}},
    {TRACK_BAR(RBT_R1Axis), .caption = "R1:", .minimum = -100, .maximum = 100, .start = 0,
     .scale = 0.01L, FIELD(R1Axis),
     .readout = {.precision = 5, .decimals = 2, .design = "---.--"},
     .handler = Handler::RobotAxis, .enabledBy = CheckBox::Count, .group = Group::Robot,
     .captionX = 8, .captionY = 16, .place = {80, 16, 65, 12}, .readoutPlace = {39, 16, 38, 12}},
    {TRACK_BAR(RBT_R2Axis), .caption = "R2:", .minimum = -20, .maximum = 100, .start = 0,
     .scale = 0.01L, FIELD(R2Axis),
     .readout = {.precision = 5, .decimals = 2, .design = "---.--"},
     .handler = Handler::RobotAxis, .enabledBy = CheckBox::Count, .group = Group::Robot,
     .captionX = 8, .captionY = 28, .place = {80, 28, 65, 12}, .readoutPlace = {39, 28, 38, 12}},
    {TRACK_BAR(RBT_ZAxis), .caption = "Z:", .minimum = 0, .maximum = 80, .start = 0,
     .scale = 0.001L, FIELD(ZAxis),
     .readout = {.precision = 5, .decimals = 3, .design = "---.--"},
     .handler = Handler::RobotAxis, .enabledBy = CheckBox::Count, .group = Group::Robot,
     .captionX = 8, .captionY = 40, .place = {80, 40, 65, 12}, .readoutPlace = {39, 40, 38, 12}},
    {TRACK_BAR(RBT_TAxis), .caption = "T:", .minimum = 0, .maximum = 3600, .start = 0,
     .scale = 0.1L, FIELD(TAxis),
     .readout = {.precision = 4, .decimals = 1, .design = "---.-"},
     .handler = Handler::RobotAxis, .enabledBy = CheckBox::Count, .group = Group::Robot,
     .captionX = 8, .captionY = 52, .place = {80, 52, 65, 12}, .readoutPlace = {46, 52, 31, 12}},
    {TRACK_BAR(RBT_XAxis), .caption = "X:", .minimum = -5000, .maximum = 5000, .start = 0,
     .scale = 0.001L, FIELD(XAxis),
     .readout = {.precision = 5, .decimals = 3, .design = "---.--"},
     .handler = Handler::RobotAxis, .enabledBy = CheckBox::Count, .group = Group::Robot,
     .captionX = 8, .captionY = 64, .place = {80, 64, 65, 12}, .readoutPlace = {39, 64, 38, 12}},
    {TRACK_BAR(Text_X), .caption = "X:", .minimum = -1000, .maximum = 1000, .start = 0,
     .scale = 0.01L, FIELD(Text.X),
     .readout = {.precision = 5, .decimals = 2, .design = "--.--"},
     .handler = Handler::TextPos, .enabledBy = CheckBox::DrawText, .group = Group::Text,
     .captionX = 8, .captionY = 40, .place = {68, 40, 61, 12}, .readoutPlace = {36, 40, 31, 12}},
    {TRACK_BAR(Text_Y), .caption = "Y:", .minimum = -1000, .maximum = 1000, .start = 0,
     .scale = 0.01L, FIELD(Text.Y),
     .readout = {.precision = 5, .decimals = 2, .design = "--.--"},
     .handler = Handler::TextPos, .enabledBy = CheckBox::DrawText, .group = Group::Text,
     .captionX = 8, .captionY = 52, .place = {68, 52, 61, 12}, .readoutPlace = {36, 52, 31, 12}},
    {TRACK_BAR(Text_Z), .caption = "Z:", .minimum = -1000, .maximum = 1000, .start = 50,
     .scale = 0.01L, FIELD(Text.Z),
     .readout = {.precision = 5, .decimals = 2, .design = "--.--"},
     .handler = Handler::TextPos, .enabledBy = CheckBox::DrawText, .group = Group::Text,
     .captionX = 8, .captionY = 64, .place = {68, 64, 61, 12}, .readoutPlace = {36, 64, 31, 12}},
    {TRACK_BAR(TextWidth), .caption = "Width:", .minimum = 1, .maximum = 80, .start = 20,
     .scale = 0.1L, FIELD(Text.Width),
     .readout = {.precision = 3, .decimals = 1, .design = "--.-"},
     .handler = Handler::TextPos, .enabledBy = CheckBox::DrawText, .group = Group::Text,
     .captionX = 8, .captionY = 80, .place = {68, 80, 61, 12}, .readoutPlace = {43, 78, 24, 12}},
};

// `checked` is the value that ControlValues::defaults starts with. `startState` decides separately
// whether the box is enabled, disabled or hidden when the panel is built, so Ortho starts
// unchecked and Hidden.
constexpr CheckBoxInfo kCheckBoxes[] = {
    {CHECK_BOX(RBT_Test_Rotate), .caption = "Rotate", .checked = true, SWITCH(RbtTestRotate),
     .handler = Handler::None, .group = Group::Strip, .place = {112, 9, 65, 17}, .startState = StartState::Enabled},
    {CHECK_BOX(DrawFill), .caption = "Fill", .checked = true, SWITCH(DrawFill),
     .handler = Handler::FillFrame, .group = Group::Strip, .place = {184, 8, 41, 17}, .startState = StartState::Enabled},
    {CHECK_BOX(DrawFrame), .caption = "Frame", .checked = true, SWITCH(DrawFrame),
     .handler = Handler::FillFrame, .group = Group::Strip, .place = {232, 8, 52, 17}, .startState = StartState::Enabled},
    {CHECK_BOX(ShowDetail), .caption = "Show Detail", .checked = false, SWITCH(ShowDetail),
     .handler = Handler::ShowDetail, .group = Group::Strip, .place = {511, 10, 89, 17}, .startState = StartState::Enabled},
    {CHECK_BOX(Ortho), .caption = "Ortho", .checked = false, SWITCH(Ortho),
     .handler = Handler::Ortho, .group = Group::View, .place = {232, 56, 49, 17}, .startState = StartState::Hidden},
    {CHECK_BOX(Light1), .caption = "Light1", .checked = true, SWITCH(Lights[0].On),
     .handler = Handler::Light, .group = Group::Light, .place = {8, 12, 53, 17}, .startState = StartState::Enabled},
    {CHECK_BOX(Light2), .caption = "Light2", .checked = true, SWITCH(Lights[1].On),
     .handler = Handler::Light, .group = Group::Light, .place = {112, 12, 53, 17}, .startState = StartState::Enabled},
    {CHECK_BOX(DrawFloor), .caption = "Floor", .checked = true, SWITCH(DrawFloor),
     .handler = Handler::Floor, .group = Group::Option, .place = {8, 14, 48, 17}, .startState = StartState::Enabled},
    {CHECK_BOX(RBT_DualArm), .caption = "Dual Arm", .checked = false, SWITCH(DualArm),
     .handler = Handler::DualArm, .group = Group::Robot, .place = {8, 80, 73, 17}, .startState = StartState::Disabled},
    {CHECK_BOX(RBT_R1_Wafer), .caption = "R1 Waf", .checked = false, SWITCH(R1Wafer),
     .handler = Handler::Wafer, .group = Group::Robot, .place = {8, 118, 61, 17}, .startState = StartState::Enabled},
    {CHECK_BOX(RBT_R2_Wafer), .caption = "R2 Waf", .checked = false, SWITCH(R2Wafer),
     .handler = Handler::Wafer, .group = Group::Robot, .place = {80, 118, 61, 17}, .startState = StartState::Enabled},
    {CHECK_BOX(RBT_MultiDraw), .caption = "Multi Draw", .checked = false, SWITCH(MultiDraw),
     .handler = Handler::MultiDraw, .group = Group::Robot, .place = {8, 136, 81, 17}, .startState = StartState::Enabled},
    {CHECK_BOX(DrawText), .caption = "Text", .checked = true, SWITCH(Text.Draw),
     .handler = Handler::DrawText, .group = Group::Text, .place = {8, 17, 45, 17}, .startState = StartState::Enabled},
    {CHECK_BOX(TextDir_Lock), .caption = "Lock", .checked = false, SWITCH(Text.Lock),
     .handler = Handler::TextLock, .group = Group::Text, .place = {136, 41, 49, 17}, .startState = StartState::Enabled},
    {CHECK_BOX(Text_Vibrate), .caption = "Vibrate", .checked = true, SWITCH(TextVibrate),
     .handler = Handler::TextLock, .group = Group::Text, .place = {136, 57, 59, 17}, .startState = StartState::Disabled},
};

// Each start is a colour value that startsInRange requires to fit within 0xFFFFFF. A null caption
// means the swatch has no caption, and its caption coordinates are then left at 0.
constexpr SwatchInfo kSwatches[] = {
    {SWATCH(Color_Frame), .start = 0x2D2D2D, COLOR(FrameColor), .group = Group::Strip, .x = 288, .y = 11,
     .caption = nullptr, .captionX = 0, .captionY = 0},
    {SWATCH(Color_Back), .start = 0x000000, COLOR(BackColor), .group = Group::Strip, .x = 380, .y = 11,
     .caption = nullptr, .captionX = 0, .captionY = 0},
    {SWATCH(Color_Light1), .start = 0xFFFFFF, COLOR(Lights[0].Color), .group = Group::Light, .x = 72, .y = 15,
     .caption = nullptr, .captionX = 0, .captionY = 0},
    {SWATCH(Color_Light2), .start = 0xBFFFFF, COLOR(Lights[1].Color), .group = Group::Light, .x = 176, .y = 15,
     .caption = nullptr, .captionX = 0, .captionY = 0},
    {SWATCH(Color_Chamber), .start = 0xC0C0C0, COLOR(ChamberColor), .group = Group::ColorSet, .x = 72, .y = 16,
     .caption = "Chamber:", .captionX = 8, .captionY = 14},
    {SWATCH(Color_Wafer), .start = 0x808080, COLOR(WaferColor), .group = Group::ColorSet, .x = 72, .y = 32,
     .caption = "Wafer:", .captionX = 8, .captionY = 30},
    {SWATCH(Color_RBT_Body), .start = 0xE1E1E1, COLOR(BodyColor), .group = Group::Robot, .x = 40, .y = 104,
     .caption = "Body:", .captionX = 8, .captionY = 102},
    {SWATCH(Color_RBT_Hand), .start = 0xE1FFFF, COLOR(HandColor), .group = Group::Robot, .x = 104, .y = 104,
     .caption = "Hand:", .captionX = 72, .captionY = 102},
};

// `start` indexes `items`, so TextSize starts at 2 ("L") and TextDir at 0 ("X"). ReadControls
// hands these indices to the text object directly.
constexpr ListInfo kLists[] = {
    {LIST(TextSize), .caption = "Size:", .items = {"S", "M", "L"}, .start = 2,
     .handler = Handler::TextSize, .group = Group::Text, .captionX = 8, .captionY = 99, .place = {36, 96, 37, 20}},
    {LIST(TextDir), .caption = "Dir:", .items = {"X", "Y", "Z"}, .start = 0,
     .handler = Handler::TextDir, .group = Group::Text, .captionX = 80, .captionY = 99, .place = {100, 96, 37, 20}},
};
// clang-format on

#undef TRACK_BAR
#undef FIELD
#undef CHECK_BOX
#undef SWITCH
#undef SWATCH
#undef COLOR
#undef LIST

// Disabled until the show sequence's enabling rules enable it with the Text box.
constexpr TextFieldInfo kTextField = {.name = "Edt_TextData",
                                      .start = "Robot Test",
                                      .maxLength = kTextMaxLength,
                                      .handler = Handler::TextData,
                                      .group = Group::Text,
                                      .place = {56, 15, 137, 20},
                                      .startState = StartState::Disabled};

// Indexed by the Group value, View = 0 through Text = 5; Strip (-1) has no row. The Color Set box
// is not visible, so the swatches placed in it sit in a hidden box.
constexpr GroupInfo kGroups[kGroupCount] = {
    {.name = "GroupBox1", .caption = "View Setting", .place = {8, 40, 289, 77}, .visible = true},
    {.name = "GroupBox2", .caption = "Light Setting", .place = {8, 120, 209, 105}, .visible = true},
    {.name = "GroupBox3", .caption = "Option", .place = {224, 120, 73, 105}, .visible = true},
    {.name = "GroupBox4", .caption = "Color Set", .place = {464, 168, 65, 17}, .visible = false},
    {.name = "GroupBox5", .caption = "Robot", .place = {304, 40, 153, 185}, .visible = true},
    {.name = "GroupBox6", .caption = "Text Draw", .place = {464, 40, 201, 125}, .visible = true},
};

// Each row sits at its id's index, and every start value lies inside its range.
template <typename Table> constexpr bool rowsInIdOrder(const Table& table) {
    // Compares each row's id with its position. A moved, duplicated or missing row makes this
    // false and stops the build, which keeps the enum-indexed look-ups and the i-indexed loops of
    // defaults and ReadControls pointing at the right rows.
    for (std::size_t i = 0; i < std::size(table); ++i)
        if (static_cast<std::size_t>(table[i].id) != i) return false;
    return true;
}
// Checked at compile time for all four enum-keyed tables; the edit field and the groups have no
// ids.
static_assert(rowsInIdOrder(kTrackBars) && rowsInIdOrder(kCheckBoxes) && rowsInIdOrder(kSwatches) &&
              rowsInIdOrder(kLists));
constexpr bool startsInRange() {
    // The range is inclusive at both ends. For example, Z_Shift's -20 lies inside -1000..1000, and
    // Trans's 10 equals its maximum.
    for (const TrackBarInfo& t : kTrackBars)
        if (t.start < t.minimum || t.start > t.maximum) return false;
    // The start must name one of the three items, so it may be 0, 1 or 2; -1 (none) is rejected as
    // a start.
    for (const ListInfo& l : kLists)
        if (l.start < 0 || l.start >= static_cast<int>(l.items.size())) return false;
    // Any start above 24 bits fails.
    for (const SwatchInfo& w : kSwatches)
        if (w.start > 0xFFFFFF) return false;
    // The starting text must fit the field's limit of kTextMaxLength characters; "Robot Test" has
    // 10.
    return std::string_view(kTextField.start).size() <= kTextField.maxLength;
}
static_assert(startsInRange(), "a control's start value lies outside its range");

// Together with the order check, these make each enumerator below Count map one-to-one onto a row.
static_assert(std::size(kTrackBars) == kTrackBarCount);
static_assert(std::size(kCheckBoxes) == kCheckBoxCount);
static_assert(std::size(kSwatches) == kSwatchCount);
static_assert(std::size(kLists) == kListCount);

// A linear, case-sensitive search for an exact match on the full prefixed name, such as
// "Tkb_Zoom". The matching index is cast straight to the enum, which is valid only because rows
// sit in id order. No match gives nullopt.
template <typename Enum, typename Table>
std::optional<Enum> byName(const Table& table, std::string_view name) {
    for (std::size_t i = 0; i < std::size(table); ++i)
        if (name == table[i].name) return static_cast<Enum>(i);
    return std::nullopt;
}

} // namespace

// Indexes without a check, so the argument must be a real control and not Count.
const TrackBarInfo& controlInfo(TrackBar t) { return kTrackBars[static_cast<std::size_t>(t)]; }
const CheckBoxInfo& controlInfo(CheckBox c) { return kCheckBoxes[static_cast<std::size_t>(c)]; }
const SwatchInfo& controlInfo(Swatch s) { return kSwatches[static_cast<std::size_t>(s)]; }
const ListInfo& controlInfo(ListBox l) { return kLists[static_cast<std::size_t>(l)]; }
const TextFieldInfo& textFieldInfo() { return kTextField; }
// The caller must not pass Strip, because its value is -1.
const GroupInfo& groupInfo(Group g) { return kGroups[static_cast<int>(g)]; }

ZoomRange zoomRange(bool ortho) {
    // Orthographic: 10..500, moving to 50; perspective: -1000..500, moving to -350. The caller
    // applies these to the zoom bar when the projection switches.
    return ortho ? ZoomRange{10, 500, 50} : ZoomRange{-1000, 500, -350};
}

// Builds every value from the tables' start fields, so a changed start in a row changes the
// defaults with no other edit.
ControlValues ControlValues::defaults() {
    ControlValues v;
    // Positions stay unscaled here; scaling happens only in ReadControls.
    for (std::size_t i = 0; i < kTrackBarCount; ++i)
        v.position[i] = kTrackBars[i].start;
    for (std::size_t i = 0; i < kCheckBoxCount; ++i)
        v.checked[i] = kCheckBoxes[i].checked;
    for (std::size_t i = 0; i < kSwatchCount; ++i)
        v.color[i] = kSwatches[i].start;
    for (std::size_t i = 0; i < kListCount; ++i)
        v.item[i] = kLists[i].start;
    // The starting text is "Robot Test", checked above to fit the field.
    v.textData = kTextField.start;
    return v;
}

// Each wrapper fixes the table and the enum type for byName; an unknown name gives nullopt instead
// of a row.
std::optional<TrackBar> trackBarByName(std::string_view name) {
    return byName<TrackBar>(kTrackBars, name);
}
std::optional<CheckBox> checkBoxByName(std::string_view name) {
    return byName<CheckBox>(kCheckBoxes, name);
}
std::optional<Swatch> swatchByName(std::string_view name) {
    return byName<Swatch>(kSwatches, name);
}
std::optional<ListBox> listByName(std::string_view name) { return byName<ListBox>(kLists, name); }

// The row stores run first, because the derived values below read fields they have just written
// (Lights[].On, Trans, TextVibrate, Text.Z). Calling it again with the same controls rewrites
// every field from scratch.
void ReadControls(const ControlValues& c, ViewState& s) {
    // Each position is scaled into its field; for example, RBT_TAxis at 3600 times 0.1 stores
    // 360.0.
    for (std::size_t i = 0; i < kTrackBarCount; ++i)
        kTrackBars[i].store(s, c.position[i], kTrackBars[i].scale);
    // Check-box states reach their fields unchanged, including the light switches that LightOn
    // reads below.
    for (std::size_t i = 0; i < kCheckBoxCount; ++i)
        kCheckBoxes[i].store(s, c.checked[i]);
    // Swatch colours are copied as they are. List boxes and the edit field are handled after the
    // derived values.
    for (std::size_t i = 0; i < kSwatchCount; ++i)
        kSwatches[i].store(s, c.color[i]);

    // What follows from more than one control.
    s.Lights[0].W = 1.0f; // light 1 is a lamp at its position
    // Both W values are fixed here, and no control sets them.
    s.Lights[1].W = 0.0f; // light 2 shines from its direction
    // Lighting counts as on when either light's box is checked.
    s.LightOn = s.Lights[0].On || s.Lights[1].On;
    // This runs after the Trans row's store, so with both lights off it overrides the bar's value.
    // Moving it above the loop would let the bar's value win.
    if (!s.LightOn) s.Trans = 1.0f; // unlit faces are opaque

    TextObj& t = s.Text;
    // The item index itself becomes the size: S, M, L give 0, 1, 2, and none (-1) gives -1.0.
    t.Size = static_cast<float>(c[ListBox::TextSize]);
    // The direction is the item index, 0..2 for X, Y, Z.
    t.Dir = c[ListBox::TextDir];
    // The Text_Z store has just rewritten t.Z from its position, so the offset is added once per
    // call and never builds up. For example, position 50 gives 0.5 plus the offset.
    if (s.TextVibrate) t.Z = s.TextVibrateOffset + t.Z;
    // Copied as held in ControlValues; labelByte in the header is what maps characters to bytes.
    t.Data = c.textData;
    // The label colour is fixed, and no swatch sets it.
    t.Color = 0xFFFFFF;
    // The label's alpha follows Trans after the unlit override, so with both lights off the label
    // is opaque too.
    t.Alpha = s.Trans;
}

// Rounds to whichever limit is coarser, significant digits or decimal places, then builds the
// string from an integer count so that locale settings cannot alter it.
std::string formatReadout(double value, int precision, int decimals, std::string_view separator) {
    // Round once, at the coarser of the two limits: `precision` significant digits or
    // `decimals` places after the separator.
    int places = decimals;
    // Zero, infinity and NaN skip the exponent, since log10 would give -inf or NaN there; places
    // stays at `decimals`.
    if (value != 0.0 && std::isfinite(value)) {
        // The power of ten of the leading digit: 123.4 gives 2, and 0.05 gives -2.
        const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        // Example: 12.34 with precision 3 and decimals 2 gives an exponent of 1, so 3-1-1 = 1 and
        // places = min(2, 1) = 1, which rounds to 12.3. Places can go negative: 12345.6 with
        // precision 3 gives -2, which rounds to 12300.
        places = std::min(decimals, precision - 1 - exponent);
    }
    const double scale = std::pow(10.0, places);
    // A negative `places` makes the scale a fraction, so rounding then falls on tens or hundreds.
    double rounded = std::round(value * scale) / scale;
    // -0.0 compares equal to 0.0, so this turns a negative zero into a positive one.
    if (rounded == 0.0) rounded = 0.0; // no "-0.00"
    // Digits formed from the integer count of the last place: no C-locale separator can slip
    // in, whatever locale a toolkit has set.
    const long long units = std::llround(std::fabs(rounded) * std::pow(10.0, decimals));
    // Example: 12.3 with decimals 2 gives units 1230 and digits "1230". The string always carries
    // `decimals` fraction digits, even when `places` was coarser.
    std::string digits = std::to_string(units);
    const auto after = static_cast<std::size_t>(decimals);
    // Pads so that at least one digit stands before the separator: 0.05 with decimals 2 gives
    // units 5, which becomes "005".
    if (digits.size() <= after) digits.insert(0, after + 1 - digits.size(), '0');
    // The sign is added only when some digit is non-zero, so a value that rounds to zero never
    // prints "-0".
    std::string out = rounded < 0.0 && units != 0 ? "-" : "";
    // The integer part: "12" from "1230", or "0" from "005".
    out += digits.substr(0, digits.size() - after);
    // The fraction goes after the caller's separator, so "005" becomes "0" + separator + "05".
    // With decimals 0 no separator is written.
    if (after > 0) out += std::string(separator) + digits.substr(digits.size() - after);
    return out;
}

// Reads the state, not the bar, so a readout shows values that ReadControls derived. For example,
// Trans shows 1.0 while both lights are off, and Text_Z includes the vibrate offset.
std::string readoutText(TrackBar t, const ViewState& state, std::string_view separator) {
    const TrackBarInfo& info = controlInfo(t);
    // The row's shown pointer reads its own field back as a double.
    const double value = info.shown(state);
    // Precision 0 marks an integer readout. The cast truncates toward zero, so Resolution at 30
    // shows "30" with no separator.
    if (info.readout.precision == 0) return std::to_string(static_cast<int>(value));
    // Every other row goes through the rounding rules of formatReadout with its own precision and
    // decimals.
    return formatReadout(value, info.readout.precision, info.readout.decimals, separator);
}

} // namespace kelvane
