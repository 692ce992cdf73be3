#pragma once
// The control panel as data: every control that feeds a setting, with its name, range and
// start state, and the values they hold at one moment. The Qt form builds its widgets from
// these tables and hands their values to ReadControls; a headless caller can do the same
// without any widget.
#include "Main/ViewState.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

enum class TrackBar : int {
    X_Angle,
    Z_Angle,
    Zoom,
    X_Shift,
    Y_Shift,
    Z_Shift,
    Trans,
    Resolution,
    Light1_Pos_X,
    Light1_Pos_Y,
    Light1_Pos_Z,
    Light1_Diff,
    Light1_Amb,
    Light2_Pos_X,
    Light2_Pos_Y,
    Light2_Pos_Z,
    Light2_Diff,
    Light2_Amb,
    RBT_R1Axis,
    RBT_R2Axis,
    RBT_ZAxis,
    RBT_TAxis,
    RBT_XAxis,
    Text_X,
    Text_Y,
    Text_Z,
    TextWidth,
    Count
};

enum class CheckBox : int {
    RBT_Test_Rotate,
    DrawFill,
    DrawFrame,
    ShowDetail,
    Ortho,
    Light1,
    Light2,
    DrawFloor,
    RBT_DualArm,
    RBT_R1_Wafer,
    RBT_R2_Wafer,
    RBT_MultiDraw,
    DrawText,
    TextDir_Lock,
    Text_Vibrate,
    Count
};

enum class Swatch : int {
    Color_Frame,
    Color_Back,
    Color_Light1,
    Color_Light2,
    Color_Chamber,
    Color_Wafer,
    Color_RBT_Body,
    Color_RBT_Hand,
    Count
};

constexpr std::size_t kTrackBarCount = static_cast<std::size_t>(TrackBar::Count);
constexpr std::size_t kCheckBoxCount = static_cast<std::size_t>(CheckBox::Count);
constexpr std::size_t kSwatchCount = static_cast<std::size_t>(Swatch::Count);

struct TrackBarSpec {
    const char* name; // control name, e.g. "Tkb_X_Angle"
    int minimum;
    int maximum;
    int start;
};

struct CheckBoxSpec {
    const char* name;    // e.g. "Chk_Light1"
    const char* caption; // e.g. "Light1"
    bool checked;        // start state
};

struct SwatchSpec {
    const char* name; // e.g. "Shp_Color_Back"
    ColorValue start;
};

const TrackBarSpec& controlInfo(TrackBar t);
const CheckBoxSpec& controlInfo(CheckBox c);
const SwatchSpec& controlInfo(Swatch s);

inline constexpr int kTextSizeStart = 2; // "L"
inline constexpr int kTextDirStart = 0;  // "X"
inline constexpr std::size_t kTextMaxLength = 20;
inline constexpr const char* kTextStart = "Robot Test";

// The state of every control that ReadControls reads.
struct ControlValues {
    std::array<int, kTrackBarCount> position{};
    std::array<bool, kCheckBoxCount> checked{};
    std::array<ColorValue, kSwatchCount> color{};
    int textSizeIndex = kTextSizeStart; // Cmb_TextSize item index, -1 for none
    int textDirIndex = kTextDirStart;   // Cmb_TextDir item index, -1 for none
    std::string textData;               // Edt_TextData as 8-bit characters

    int& operator[](TrackBar t) { return position[static_cast<std::size_t>(t)]; }
    int operator[](TrackBar t) const { return position[static_cast<std::size_t>(t)]; }
    bool& operator[](CheckBox c) { return checked[static_cast<std::size_t>(c)]; }
    bool operator[](CheckBox c) const { return checked[static_cast<std::size_t>(c)]; }
    ColorValue& operator[](Swatch s) { return color[static_cast<std::size_t>(s)]; }
    ColorValue operator[](Swatch s) const { return color[static_cast<std::size_t>(s)]; }

    // The controls as the form starts them.
    static ControlValues defaults();
};

// A track bar's clamp of any requested position into its range.
int clampPosition(TrackBar t, int position);

// The label byte for one character of the edit field: printable ASCII stands for itself; any
// other character still takes its slot, as a byte that no glyph draws (never a stand-in such
// as '?').
inline char labelByte(char32_t c) {
    return (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : static_cast<char>(0x7F);
}

// Name look-ups ("Tkb_Zoom", "Chk_Light1", "Shp_Color_Back").
std::optional<TrackBar> trackBarByName(std::string_view name);
std::optional<CheckBox> checkBoxByName(std::string_view name);
std::optional<Swatch> swatchByName(std::string_view name);

// Copies every control into the state fields, scaling each track-bar position into the unit
// that drawing uses. Reads TextVibrateOffset from the state; writes nothing else of it.
void ReadControls(const ControlValues& controls, ViewState& state);

} // namespace kelvane
