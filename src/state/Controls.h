#pragma once
// The control panel as data. Each control is one row below: its name, caption, range and
// start, the state field it feeds and that field's scale, its readout, where it sits and which
// handler family answers it. The Qt form, ReadControls, the readouts, the NAME=VALUE settings
// of the snapshot tool and the tests all read these rows; a new track bar is its row and its
// state field.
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
    constexpr ReadoutFormat(int p, int d, const char* text)
        : precision(p), decimals(d), design(text) {}
};

// clang-format off
// Track bars: id (named Tkb_<id>, its readout Lbl_<id>), caption, minimum, maximum, start,
// the ViewState field it feeds, the factor from position to field, readout, handler, the check
// box that enables it (Count: always enabled), group, caption's corner, bar's place, readout's
// place.
#define KELVANE_TRACK_BARS(ROW)                                                                                                                                                      \
    ROW(X_Angle,      "X-Ang:", -900,  900,   150, XAngle,      0.1L,   ReadoutFormat(5, 1, "---.-"),  Angle,     Count,    View,  8, 16,   Place(80, 16, 65, 12),  Place(46, 16, 31, 12))   \
    ROW(Z_Angle,      "Z-Ang:", -1800, 1800, -300, ZAngle,      0.1L,   ReadoutFormat(5, 1, "---.-"),  Angle,     Count,    View,  8, 28,   Place(80, 28, 65, 12),  Place(46, 28, 31, 12))   \
    ROW(Zoom,         "Zoom:",  -2000, 500,  -250, Zoom,        0.01L,  ReadoutFormat(5, 2, "-.---"),  Angle,     Count,    View,  8, 40,   Place(80, 40, 65, 12),  Place(46, 40, 31, 12))   \
    ROW(X_Shift,      "X-Sft:", -1000, 1000,    0, XShift,      0.01L,  ReadoutFormat(6, 2, "---.-"),  Angle,     Count,    View,  148, 16, Place(220, 16, 65, 12), Place(186, 16, 31, 12))  \
    ROW(Y_Shift,      "Y-Sft:", -1000, 1000,    0, YShift,      0.01L,  ReadoutFormat(6, 2, "---.-"),  Angle,     Count,    View,  148, 28, Place(220, 28, 65, 12), Place(186, 28, 31, 12))  \
    ROW(Z_Shift,      "Z-Sft:", -1000, 1000,  -20, ZShift,      0.01L,  ReadoutFormat(6, 2, "-.---"),  Angle,     Count,    View,  148, 40, Place(220, 40, 65, 12), Place(186, 40, 31, 12))  \
    ROW(Trans,        "Trans:", 0,     10,     10, Trans,       0.1L,   ReadoutFormat(3, 1, "-.-"),    Angle,     Count,    View,  8, 57,   Place(62, 56, 49, 12),  Place(42, 56, 17, 12))   \
    ROW(Resolution,   "Reso:",  4,     100,    30, Resolution,  1.0L,   ReadoutFormat(0, 0, "---"),    Angle,     Count,    View,  116, 57, Place(178, 56, 49, 12), Place(154, 56, 21, 12))  \
    ROW(Light1_Pos_X, "X:",     -500,  500,   -50, Lights[0].X, 0.1L,   ReadoutFormat(5, 1, "--.-"),   LightPos,  Light1,   Light, 8, 32,   Place(52, 32, 49, 12),  Place(27, 32, 24, 12))   \
    ROW(Light1_Pos_Y, "Y:",     -500,  500,    20, Lights[0].Y, 0.1L,   ReadoutFormat(5, 1, "--.-"),   LightPos,  Light1,   Light, 8, 44,   Place(52, 44, 49, 12),  Place(27, 44, 24, 12))   \
    ROW(Light1_Pos_Z, "Z:",     -500,  500,   100, Lights[0].Z, 0.1L,   ReadoutFormat(5, 1, "--.-"),   LightPos,  Light1,   Light, 8, 56,   Place(52, 56, 49, 12),  Place(27, 56, 24, 12))   \
    ROW(Light1_Diff,  "Df:",    0,     100,    80, Lights[0].Diff, 0.01L, ReadoutFormat(4, 2, "-.--"), LightPos,  Light1,   Light, 8, 72,   Place(52, 72, 49, 12),  Place(27, 72, 24, 12))   \
    ROW(Light1_Amb,   "Ab:",    0,     100,    30, Lights[0].Amb, 0.01L, ReadoutFormat(4, 2, "-.--"),  LightPos,  Light1,   Light, 8, 84,   Place(52, 84, 49, 12),  Place(27, 84, 24, 12))   \
    ROW(Light2_Pos_X, "X:",     -500,  500,     0, Lights[1].X, 0.1L,   ReadoutFormat(5, 1, "--.-"),   LightPos,  Light2,   Light, 112, 32, Place(156, 32, 49, 12), Place(131, 32, 24, 12))  \
    ROW(Light2_Pos_Y, "Y:",     -500,  500,   -50, Lights[1].Y, 0.1L,   ReadoutFormat(5, 1, "--.-"),   LightPos,  Light2,   Light, 112, 44, Place(156, 44, 49, 12), Place(131, 44, 24, 12))  \
    ROW(Light2_Pos_Z, "Z:",     -500,  500,   100, Lights[1].Z, 0.1L,   ReadoutFormat(5, 1, "--.-"),   LightPos,  Light2,   Light, 112, 56, Place(156, 56, 49, 12), Place(131, 56, 24, 12))  \
    ROW(Light2_Diff,  "Df:",    0,     100,    30, Lights[1].Diff, 0.01L, ReadoutFormat(4, 2, "-.--"), LightPos,  Light2,   Light, 112, 72, Place(156, 72, 49, 12), Place(131, 72, 24, 12))  \
    ROW(Light2_Amb,   "Ab:",    0,     100,    20, Lights[1].Amb, 0.01L, ReadoutFormat(4, 2, "-.--"),  LightPos,  Light2,   Light, 112, 84, Place(156, 84, 49, 12), Place(131, 84, 24, 12))  \
    ROW(RBT_R1Axis,   "R1:",    -100,  100,     0, R1Axis,      0.01L,  ReadoutFormat(5, 2, "---.--"), RobotAxis, Count,    Robot, 8, 16,   Place(80, 16, 65, 12),  Place(39, 16, 38, 12))   \
    ROW(RBT_R2Axis,   "R2:",    -20,   100,     0, R2Axis,      0.01L,  ReadoutFormat(5, 2, "---.--"), RobotAxis, Count,    Robot, 8, 28,   Place(80, 28, 65, 12),  Place(39, 28, 38, 12))   \
    ROW(RBT_ZAxis,    "Z:",     0,     80,      0, ZAxis,       0.001L, ReadoutFormat(5, 3, "---.--"), RobotAxis, Count,    Robot, 8, 40,   Place(80, 40, 65, 12),  Place(39, 40, 38, 12))   \
    ROW(RBT_TAxis,    "T:",     0,     3600,    0, TAxis,       0.1L,   ReadoutFormat(4, 1, "---.-"),  RobotAxis, Count,    Robot, 8, 52,   Place(80, 52, 65, 12),  Place(46, 52, 31, 12))   \
    ROW(RBT_XAxis,    "X:",     -5000, 5000,    0, XAxis,       0.001L, ReadoutFormat(5, 3, "---.--"), RobotAxis, Count,    Robot, 8, 64,   Place(80, 64, 65, 12),  Place(39, 64, 38, 12))   \
    ROW(Text_X,       "X:",     -1000, 1000,    0, Text.X,      0.01L,  ReadoutFormat(5, 2, "--.--"),  TextPos,   DrawText, Text,  8, 40,   Place(68, 40, 61, 12),  Place(36, 40, 31, 12))   \
    ROW(Text_Y,       "Y:",     -1000, 1000,    0, Text.Y,      0.01L,  ReadoutFormat(5, 2, "--.--"),  TextPos,   DrawText, Text,  8, 52,   Place(68, 52, 61, 12),  Place(36, 52, 31, 12))   \
    ROW(Text_Z,       "Z:",     -1000, 1000,   50, Text.Z,      0.01L,  ReadoutFormat(5, 2, "--.--"),  TextPos,   DrawText, Text,  8, 64,   Place(68, 64, 61, 12),  Place(36, 64, 31, 12))   \
    ROW(TextWidth,    "Width:", 1,     80,     20, Text.Width,  0.1L,   ReadoutFormat(3, 1, "--.-"),   TextPos,   DrawText, Text,  8, 80,   Place(68, 80, 61, 12),  Place(43, 78, 24, 12))

// Check boxes: id (named Chk_<id>), caption, start, the ViewState field it feeds (or none:
// a bool no frame reads), handler, group, place, how it starts.
#define KELVANE_CHECK_BOXES(ROW)                                                                                    \
    ROW(RBT_Test_Rotate, "Rotate",      true,  RbtTestRotate, None,       Strip,  Place(112, 9, 65, 17),  Enabled)  \
    ROW(DrawFill,        "Fill",        true,  DrawFill,      FillFrame,  Strip,  Place(184, 8, 41, 17),  Enabled)  \
    ROW(DrawFrame,       "Frame",       true,  DrawFrame,     FillFrame,  Strip,  Place(232, 8, 52, 17),  Enabled)  \
    ROW(ShowDetail,      "Show Detail", false, ShowDetail,    ShowDetail, Strip,  Place(511, 10, 89, 17), Enabled)  \
    ROW(Ortho,           "Ortho",       false, Ortho,         Ortho,      View,   Place(232, 56, 49, 17), Hidden)   \
    ROW(Light1,          "Light1",      true,  Lights[0].On,  Light,      Light,  Place(8, 12, 53, 17),   Enabled)  \
    ROW(Light2,          "Light2",      true,  Lights[1].On,  Light,      Light,  Place(112, 12, 53, 17), Enabled)  \
    ROW(DrawFloor,       "Floor",       true,  DrawFloor,     Floor,      Option, Place(8, 14, 48, 17),   Enabled)  \
    ROW(RBT_DualArm,     "Dual Arm",    false, DualArm,       DualArm,    Robot,  Place(8, 80, 73, 17),   Disabled) \
    ROW(RBT_R1_Wafer,    "R1 Waf",      false, R1Wafer,       Wafer,      Robot,  Place(8, 118, 61, 17),  Enabled)  \
    ROW(RBT_R2_Wafer,    "R2 Waf",      false, R2Wafer,       Wafer,      Robot,  Place(80, 118, 61, 17), Enabled)  \
    ROW(RBT_MultiDraw,   "Multi Draw",  false, MultiDraw,     MultiDraw,  Robot,  Place(8, 136, 81, 17),  Enabled)  \
    ROW(DrawText,        "Text",        true,  Text.Draw,     DrawText,   Text,   Place(8, 17, 45, 17),   Enabled)  \
    ROW(TextDir_Lock,    "Lock",        false, Text.Lock,     TextLock,   Text,   Place(136, 41, 49, 17), Enabled)  \
    ROW(Text_Vibrate,    "Vibrate",     true,  TextVibrate,   TextLock,   Text,   Place(136, 57, 59, 17), Disabled)

// Colour swatches: id (named Shp_<id>), start colour (0xBBGGRR), the ViewState field it feeds,
// group, corner, and the caption left of it with its corner (nullptr: none).
#define KELVANE_SWATCHES(ROW)                                                                  \
    ROW(Color_Frame,    0x2D2D2D, FrameColor,      Strip,    288, 11, nullptr,    0, 0)       \
    ROW(Color_Back,     0x000000, BackColor,       Strip,    380, 11, nullptr,    0, 0)       \
    ROW(Color_Light1,   0xFFFFFF, Lights[0].Color, Light,    72, 15,  nullptr,    0, 0)       \
    ROW(Color_Light2,   0xBFFFFF, Lights[1].Color, Light,    176, 15, nullptr,    0, 0)       \
    ROW(Color_Chamber,  0xC0C0C0, ChamberColor,    ColorSet, 72, 16,  "Chamber:", 8, 14)      \
    ROW(Color_Wafer,    0x808080, WaferColor,      ColorSet, 72, 32,  "Wafer:",   8, 30)      \
    ROW(Color_RBT_Body, 0xE1E1E1, BodyColor,       Robot,    40, 104, "Body:",    8, 102)     \
    ROW(Color_RBT_Hand, 0xE1FFFF, HandColor,       Robot,    104, 104, "Hand:",   72, 102)

// Lists: id (named Cmb_<id>), caption, its three items, start index, handler, group, caption's
// corner, place.
#define KELVANE_LISTS(ROW)                                                                       \
    ROW(TextSize, "Size:", "S", "M", "L", 2, TextSize, Text, 8, 99,  Place(36, 96, 37, 20))    \
    ROW(TextDir,  "Dir:",  "X", "Y", "Z", 0, TextDir,  Text, 80, 99, Place(100, 96, 37, 20))
// clang-format on

#define KELVANE_ENUM_ID(id, ...) id,
enum class TrackBar : int { KELVANE_TRACK_BARS(KELVANE_ENUM_ID) Count };
enum class CheckBox : int { KELVANE_CHECK_BOXES(KELVANE_ENUM_ID) Count };
enum class Swatch : int { KELVANE_SWATCHES(KELVANE_ENUM_ID) Count };
enum class ListBox : int { KELVANE_LISTS(KELVANE_ENUM_ID) Count };
#undef KELVANE_ENUM_ID

constexpr std::size_t kTrackBarCount = static_cast<std::size_t>(TrackBar::Count);
constexpr std::size_t kCheckBoxCount = static_cast<std::size_t>(CheckBox::Count);
constexpr std::size_t kSwatchCount = static_cast<std::size_t>(Swatch::Count);
constexpr std::size_t kListCount = static_cast<std::size_t>(ListBox::Count);

struct TrackBarInfo {
    const char* name;        // Tkb_ and the row's id
    const char* readoutName; // Lbl_ and the row's id
    const char* caption;
    int minimum;
    int maximum;
    int start;
    long double scale; // state field = position * scale
    void (*store)(ViewState& s, int position);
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
    const char* name; // Shp_ and the row's id
    ColorValue start;
    void (*store)(ViewState& s, ColorValue color);
    Group group;
    int x, y;
    const char* caption; // left of the swatch; nullptr: none
    int captionX, captionY;
};

struct ListInfo {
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
