/*
 * Holds the fixed tables of every track bar, check box and colour swatch, and turns a snapshot of
 * their values into the drawing state. Each table is indexed by its enum's value, so an entry's
 * position must match its enumerator's order; controlInfo, defaults and the name look-ups all rely
 * on that. ReadControls scales each integer track-bar position by a fixed factor into the float
 * the state holds and copies the boxes and swatches across.
 */
#include "Main/Controls.h"

#include <algorithm>

namespace kelvane {
namespace {

// Each row is name, minimum, maximum, start position, in TrackBar order.
constexpr std::array<TrackBarSpec, kTrackBarCount> kTrackBars = {{
    {"Tkb_X_Angle", -900, 900, 150},
    {"Tkb_Z_Angle", -1800, 1800, -300},
    {"Tkb_Zoom", -2000, 500, -250},
    {"Tkb_X_Shift", -1000, 1000, 0},
    {"Tkb_Y_Shift", -1000, 1000, 0},
    {"Tkb_Z_Shift", -1000, 1000, -20},
    {"Tkb_Trans", 0, 10, 10},
    {"Tkb_Resolution", 4, 100, 30},
    {"Tkb_Light1_Pos_X", -500, 500, -50},
    {"Tkb_Light1_Pos_Y", -500, 500, 20},
    {"Tkb_Light1_Pos_Z", -500, 500, 100},
    {"Tkb_Light1_Diff", 0, 100, 80},
    {"Tkb_Light1_Amb", 0, 100, 30},
    {"Tkb_Light2_Pos_X", -500, 500, 0},
    {"Tkb_Light2_Pos_Y", -500, 500, -50},
    {"Tkb_Light2_Pos_Z", -500, 500, 100},
    {"Tkb_Light2_Diff", 0, 100, 30},
    {"Tkb_Light2_Amb", 0, 100, 20},
    {"Tkb_RBT_R1Axis", -100, 100, 0},
    {"Tkb_RBT_R2Axis", -20, 100, 0},
    {"Tkb_RBT_ZAxis", 0, 80, 0},
    {"Tkb_RBT_TAxis", 0, 3600, 0},
    {"Tkb_RBT_XAxis", -5000, 5000, 0},
    {"Tkb_Text_X", -1000, 1000, 0},
    {"Tkb_Text_Y", -1000, 1000, 0},
    {"Tkb_Text_Z", -1000, 1000, 50},
    {"Tkb_TextWidth", 1, 80, 20},
}};

// Each row is name, caption, start state, in CheckBox order.
constexpr std::array<CheckBoxSpec, kCheckBoxCount> kCheckBoxes = {{
    {"Chk_RBT_Test_Rotate", "Rotate", true},
    {"Chk_DrawFill", "Fill", true},
    {"Chk_DrawFrame", "Frame", true},
    {"Chk_ShowDetail", "Show Detail", false},
    {"Chk_Ortho", "Ortho", false},
    {"Chk_Light1", "Light1", true},
    {"Chk_Light2", "Light2", true},
    {"Chk_DrawFloor", "Floor", true},
    {"Chk_RBT_DualArm", "Dual Arm", false},
    {"Chk_RBT_R1_Wafer", "R1 Waf", false},
    {"Chk_RBT_R2_Wafer", "R2 Waf", false},
    {"Chk_RBT_MultiDraw", "Multi Draw", false},
    {"Chk_DrawText", "Text", true},
    {"Chk_TextDir_Lock", "Lock", false},
    {"Chk_Text_Vibrate", "Vibrate", true},
}};

// Each row is name and start colour, in Swatch order.
constexpr std::array<SwatchSpec, kSwatchCount> kSwatches = {{
    {"Shp_Color_Frame", 0x2D2D2D},
    {"Shp_Color_Back", 0x000000},
    {"Shp_Color_Light1", 0xFFFFFF},
    {"Shp_Color_Light2", 0xBFFFFF},
    {"Shp_Color_Chamber", 0xC0C0C0},
    {"Shp_Color_Wafer", 0x808080},
    {"Shp_Color_RBT_Body", 0xE1E1E1},
    {"Shp_Color_RBT_Hand", 0xE1FFFF},
}};

// A position times its factor, formed in extended precision and stored as a float.
float scaled(int position, long double factor) {
    // The product is formed in long double before narrowing to float. For example, the Z angle's
    // start of -300 times 0.1L gives -30.0f.
    return static_cast<float>(static_cast<long double>(position) * factor);
}

// Scans the table in order and returns the index of the first entry whose name matches exactly,
// case included, cast to the enum. An unknown name gives nullopt.
template <typename Enum, typename Table>
std::optional<Enum> byName(const Table& table, std::string_view name) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (name == table[i].name) return static_cast<Enum>(i);
    return std::nullopt;
}

} // namespace

// Indexes the table by the enum's value.
const TrackBarSpec& controlInfo(TrackBar t) { return kTrackBars[static_cast<std::size_t>(t)]; }
const CheckBoxSpec& controlInfo(CheckBox c) { return kCheckBoxes[static_cast<std::size_t>(c)]; }
const SwatchSpec& controlInfo(Swatch s) { return kSwatches[static_cast<std::size_t>(s)]; }

// Fills every array from its table's start column. The text fields take their start constants, so
// the label begins as kTextStart.
ControlValues ControlValues::defaults() {
    ControlValues v;
    for (std::size_t i = 0; i < kTrackBarCount; ++i)
        v.position[i] = kTrackBars[i].start;
    for (std::size_t i = 0; i < kCheckBoxCount; ++i)
        v.checked[i] = kCheckBoxes[i].checked;
    for (std::size_t i = 0; i < kSwatchCount; ++i)
        v.color[i] = kSwatches[i].start;
    v.textSizeIndex = kTextSizeStart;
    v.textDirIndex = kTextDirStart;
    v.textData = kTextStart;
    return v;
}

// Clamps to the bar's own range. For example, a zoom of -3000 becomes -2000 and 600 becomes 500.
int clampPosition(TrackBar t, int position) {
    const TrackBarSpec& s = controlInfo(t);
    return std::clamp(position, s.minimum, s.maximum);
}

std::optional<TrackBar> trackBarByName(std::string_view name) {
    return byName<TrackBar>(kTrackBars, name);
}
std::optional<CheckBox> checkBoxByName(std::string_view name) {
    return byName<CheckBox>(kCheckBoxes, name);
}
std::optional<Swatch> swatchByName(std::string_view name) {
    return byName<Swatch>(kSwatches, name);
}

// Each state field comes from exactly one control, except those fixed here: the two lights' W
// values and the label's colour. The three text Z steps, the Trans step and the label alpha depend
// on earlier lines.
void ReadControls(const ControlValues& c, ViewState& s) {
    using T = TrackBar;
    using C = CheckBox;
    s.XAngle = scaled(c[T::X_Angle], 0.1L);
    s.ZAngle = scaled(c[T::Z_Angle], 0.1L);
    s.Zoom = scaled(c[T::Zoom], 0.01L);
    s.XShift = scaled(c[T::X_Shift], 0.01L);
    s.YShift = scaled(c[T::Y_Shift], 0.01L);
    s.ZShift = scaled(c[T::Z_Shift], 0.01L);
    // Resolution is copied unscaled, so the start of 30 stays 30.
    s.Resolution = c[T::Resolution];
    s.Ortho = c[C::Ortho];

    LightObj& l1 = s.Lights[0];
    l1.On = c[C::Light1];
    l1.X = scaled(c[T::Light1_Pos_X], 0.1L);
    l1.Y = scaled(c[T::Light1_Pos_Y], 0.1L);
    l1.Z = scaled(c[T::Light1_Pos_Z], 0.1L);
    // The W values are fixed: 1 for the first light here and 0 for the second below, not taken
    // from any control.
    l1.W = 1.0f;
    l1.Color = c[Swatch::Color_Light1];
    l1.Amb = scaled(c[T::Light1_Amb], 0.01L);
    l1.Diff = scaled(c[T::Light1_Diff], 0.01L);

    LightObj& l2 = s.Lights[1];
    l2.On = c[C::Light2];
    l2.X = scaled(c[T::Light2_Pos_X], 0.1L);
    l2.Y = scaled(c[T::Light2_Pos_Y], 0.1L);
    l2.Z = scaled(c[T::Light2_Pos_Z], 0.1L);
    l2.W = 0.0f;
    l2.Color = c[Swatch::Color_Light2];
    l2.Amb = scaled(c[T::Light2_Amb], 0.01L);
    l2.Diff = scaled(c[T::Light2_Diff], 0.01L);

    // LightOn before Trans, Trans before the label's alpha.
    s.LightOn = l1.On || l2.On;
    s.DrawFill = c[C::DrawFill];
    s.DrawFrame = c[C::DrawFrame];
    // With both lights off, Trans is 1.0 whatever the bar holds. With a light on, a position of 5
    // gives 0.5.
    s.Trans = s.LightOn ? scaled(c[T::Trans], 0.1L) : 1.0f;
    s.DrawFloor = c[C::DrawFloor];

    TextObj& t = s.Text;
    t.Draw = c[C::DrawText];
    t.Width = scaled(c[T::TextWidth], 0.1L);
    // The size list's item index is stored as the size itself. The start index 2 becomes 2.0f, and
    // -1 for no selection becomes -1.0f.
    t.Size = static_cast<float>(c.textSizeIndex);
    t.Dir = c.textDirIndex;
    t.X = scaled(c[T::Text_X], 0.01L);
    t.Y = scaled(c[T::Text_Y], 0.01L);
    t.Z = scaled(c[T::Text_Z], 0.01L);
    s.TextVibrate = c[C::Text_Vibrate];
    // The offset is added only while Vibrate is checked. The start position of 50 gives 0.5 before
    // the offset.
    if (s.TextVibrate) t.Z = s.TextVibrateOffset + t.Z;
    t.Data = c.textData;
    t.Lock = c[C::TextDir_Lock];
    t.Color = 0xFFFFFF;
    // The label fades with the model: it takes Trans, so it must follow the Trans line above.
    t.Alpha = s.Trans;

    s.BackColor = c[Swatch::Color_Back];
    s.FrameColor = c[Swatch::Color_Frame];
    s.ChamberColor = c[Swatch::Color_Chamber];
    s.WaferColor = c[Swatch::Color_Wafer];
    s.R1Axis = scaled(c[T::RBT_R1Axis], 0.01L);
    s.R2Axis = scaled(c[T::RBT_R2Axis], 0.01L);
    // The Z and X axes scale by 0.001. The Z maximum of 80 gives 0.08, and the X range of ±5000
    // gives ±5.0.
    s.ZAxis = scaled(c[T::RBT_ZAxis], 0.001L);
    s.TAxis = scaled(c[T::RBT_TAxis], 0.1L);
    s.XAxis = scaled(c[T::RBT_XAxis], 0.001L);
    s.DualArm = c[C::RBT_DualArm];
    s.MultiDraw = c[C::RBT_MultiDraw];
    s.R1Wafer = c[C::RBT_R1_Wafer];
    s.R2Wafer = c[C::RBT_R2_Wafer];
    s.BodyColor = c[Swatch::Color_RBT_Body];
    s.HandColor = c[Swatch::Color_RBT_Hand];
    s.RbtTestRotate = c[C::RBT_Test_Rotate];
}

} // namespace kelvane
