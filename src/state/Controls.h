#pragma once
// The control panel as data. Each control is one row of the table in Controls.cpp: its name,
// caption, range and start, the state field it feeds and that field's scale, its readout, where
// it sits and which handler family answers it. The Qt form, ReadControls, the readouts, the
// NAME=VALUE settings of the snapshot tool and the tests all read these rows; a new track bar is
// its row and its state field.
#include "state/ViewState.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// A rectangle in the panel, relative to the group box (or the panel's top strip) it sits in.
struct Place {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr Place() = default;
    constexpr Place(int x_, int y_, int w_, int h_) : x(x_), y(y_), w(w_), h(h_) {}
};

// The six group boxes of the panel; Strip is the top strip outside any group.
enum class Group : int { Strip = -1, View, Light, Option, ColorSet, Robot, Text };

// Which handler a control's change runs.
enum class Handler : int {
    None,
    Angle,     // view track bars: readouts, frame
    LightPos,  // light track bars: readouts, lights
    RobotAxis, // robot track bars: readouts, frame
    TextPos,   // label track bars: readouts, frame
    Light,
    DrawText,
    TextLock,
    MultiDraw,
    Ortho,
    ShowDetail,
    Floor,
    FillFrame,
    DualArm,
    Wafer,
    TextSize,
    TextDir,
    TextData,
    Color, // every colour swatch
};

// How a control is when the panel is built: the show sequence and the handlers' enabling
// rules change Enabled and Disabled later; a hidden one is never shown.
enum class StartState : int { Enabled, Disabled, Hidden };

// Readout of a track bar: `precision` significant digits at most, `decimals` after the point;
// precision 0 shows a plain integer. `design` is the text it holds before the form shows.
struct ReadoutFormat {
    int precision;
    int decimals;
    const char* design;
};

// The controls of each kind, in the order of their rows in the control table (Controls.cpp).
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
enum class ListBox : int { TextSize, TextDir, Count };

constexpr std::size_t kTrackBarCount = static_cast<std::size_t>(TrackBar::Count);
constexpr std::size_t kCheckBoxCount = static_cast<std::size_t>(CheckBox::Count);
constexpr std::size_t kSwatchCount = static_cast<std::size_t>(Swatch::Count);
constexpr std::size_t kListCount = static_cast<std::size_t>(ListBox::Count);

struct TrackBarInfo {
    TrackBar id;
    const char* name;        // Tkb_ and the row's id
    const char* readoutName; // Lbl_ and the row's id
    const char* caption;
    int minimum;
    int maximum;
    int start;
    long double scale; // state field = position * scale
    void (*store)(ViewState& s, int position, long double scale);
    double (*shown)(const ViewState& s); // the field its readout shows
    ReadoutFormat readout;
    Handler handler;
    CheckBox enabledBy; // Count: always enabled
    Group group;
    int captionX, captionY;
    Place place;
    Place readoutPlace;
};

struct CheckBoxInfo {
    CheckBox id;
    const char* name; // Chk_ and the row's id
    const char* caption;
    bool checked; // start state
    void (*store)(ViewState& s, bool checked);
    Handler handler;
    Group group;
    Place place;
    StartState startState;
};

struct SwatchInfo {
    Swatch id;
    const char* name; // Shp_ and the row's id
    ColorValue start;
    void (*store)(ViewState& s, ColorValue color);
    Group group;
    int x, y;
    const char* caption; // left of the swatch; nullptr: none
    int captionX, captionY;
};

struct ListInfo {
    ListBox id;
    const char* name; // Cmb_ and the row's id
    const char* caption;
    std::array<const char*, 3> items;
    int start; // item index
    Handler handler;
    Group group;
    int captionX, captionY;
    Place place;
};

// The label's edit field.
struct TextFieldInfo {
    const char* name;
    const char* start;
    std::size_t maxLength; // in characters
    Handler handler;
    Group group;
    Place place;
    StartState startState;
};

struct GroupInfo {
    const char* name;
    const char* caption;
    Place place;
    bool visible;
};

const TrackBarInfo& controlInfo(TrackBar t);
const CheckBoxInfo& controlInfo(CheckBox c);
const SwatchInfo& controlInfo(Swatch s);
const ListInfo& controlInfo(ListBox l);
const TextFieldInfo& textFieldInfo();
const GroupInfo& groupInfo(Group g); // not Strip
inline constexpr int kGroupCount = 6;

inline constexpr std::size_t kTextMaxLength = 20;

// The zoom bar's range and the position it takes when the projection switches.
struct ZoomRange {
    int minimum, maximum, start;
};
ZoomRange zoomRange(bool ortho);

// The state of every control that ReadControls reads.
struct ControlValues {
    std::array<int, kTrackBarCount> position{};
    std::array<bool, kCheckBoxCount> checked{};
    std::array<ColorValue, kSwatchCount> color{};
    std::array<int, kListCount> item{}; // item index, -1 for none
    std::string textData;               // the edit field as 8-bit characters

    int& operator[](TrackBar t) { return position[static_cast<std::size_t>(t)]; }
    int operator[](TrackBar t) const { return position[static_cast<std::size_t>(t)]; }
    bool& operator[](CheckBox c) { return checked[static_cast<std::size_t>(c)]; }
    bool operator[](CheckBox c) const { return checked[static_cast<std::size_t>(c)]; }
    ColorValue& operator[](Swatch s) { return color[static_cast<std::size_t>(s)]; }
    ColorValue operator[](Swatch s) const { return color[static_cast<std::size_t>(s)]; }
    int& operator[](ListBox l) { return item[static_cast<std::size_t>(l)]; }
    int operator[](ListBox l) const { return item[static_cast<std::size_t>(l)]; }

    // The controls as the form starts them.
    static ControlValues defaults();
};

// The label byte for one character of the edit field: printable ASCII stands for itself; any
// other character still takes its slot, as a byte that no glyph draws (never a stand-in such
// as '?').
inline char labelByte(char32_t c) {
    return (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : static_cast<char>(0x7F);
}

// Look-ups by a control's full name.
std::optional<TrackBar> trackBarByName(std::string_view name);
std::optional<CheckBox> checkBoxByName(std::string_view name);
std::optional<Swatch> swatchByName(std::string_view name);
std::optional<ListBox> listByName(std::string_view name);

// Copies every control into the state fields, scaling each track-bar position into the unit
// that drawing uses. Reads TextVibrateOffset from the state; writes nothing else of it.
void ReadControls(const ControlValues& controls, ViewState& state);

// The text a track bar's readout shows for the state; `separator` is the locale's decimal
// separator.
std::string readoutText(TrackBar t, const ViewState& state, std::string_view separator);

// Rounded to at most `precision` significant digits, exactly `decimals` digits after the
// separator, ASCII digits and minus sign.
std::string formatReadout(double value, int precision, int decimals, std::string_view separator);

} // namespace kelvane
