#include "state/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kelvane {
namespace {

// A position times its factor, formed in extended precision and stored as a float.
void assignScaled(float& field, int position, long double factor) {
    field = static_cast<float>(static_cast<long double>(position) * factor);
}
void assignScaled(std::int32_t& field, int position, long double) { field = position; }

// clang-format off
#define KELVANE_TRACK_BAR_ROW(id, caption, minimum, maximum, start, field, scale, readout,       \
                              handler, enabledBy, group, captionX, captionY, place, readoutPlace) \
    {"Tkb_" #id, "Lbl_" #id, caption, minimum, maximum, start, scale,                              \
     [](ViewState& s, int p) { assignScaled(s.field, p, scale); },                                 \
     [](const ViewState& s) -> double { return s.field; },                                         \
     readout, Handler::handler, CheckBox::enabledBy, Group::group, captionX, captionY, place,      \
     readoutPlace},
#define KELVANE_CHECK_BOX_ROW(id, caption, checked, field, handler, group, place, startState)     \
    {"Chk_" #id, caption, checked, [](ViewState& s, bool on) { s.field = on; },                    \
     Handler::handler, Group::group, place, StartState::startState},
#define KELVANE_SWATCH_ROW(id, start, field, group, x, y, caption, captionX, captionY)            \
    {"Shp_" #id, start, [](ViewState& s, ColorValue c) { s.field = c; }, Group::group, x, y,       \
     caption, captionX, captionY},
#define KELVANE_LIST_ROW(id, caption, item0, item1, item2, start, handler, group, captionX,        \
                         captionY, place)                                                          \
    {"Cmb_" #id, caption, {item0, item1, item2}, start, Handler::handler, Group::group, captionX,  \
     captionY, place},

const TrackBarInfo kTrackBars[] = {KELVANE_TRACK_BARS(KELVANE_TRACK_BAR_ROW)};
const CheckBoxInfo kCheckBoxes[] = {KELVANE_CHECK_BOXES(KELVANE_CHECK_BOX_ROW)};
const SwatchInfo kSwatches[] = {KELVANE_SWATCHES(KELVANE_SWATCH_ROW)};
const ListInfo kLists[] = {KELVANE_LISTS(KELVANE_LIST_ROW)};

#undef KELVANE_TRACK_BAR_ROW
#undef KELVANE_CHECK_BOX_ROW
#undef KELVANE_SWATCH_ROW
#undef KELVANE_LIST_ROW

// Disabled until the show sequence's enabling rules enable it with the Text box.
const TextFieldInfo kTextField = {"Edt_TextData", "Robot Test", kTextMaxLength, Handler::TextData,
                                  Group::Text, {56, 15, 137, 20}, StartState::Disabled};

const GroupInfo kGroups[kGroupCount] = {
    {"GroupBox1", "View Setting", {8, 40, 289, 77}, true},
    {"GroupBox2", "Light Setting", {8, 120, 209, 105}, true},
    {"GroupBox3", "Option", {224, 120, 73, 105}, true},
    {"GroupBox4", "Color Set", {464, 168, 65, 17}, false},
    {"GroupBox5", "Robot", {304, 40, 153, 185}, true},
    {"GroupBox6", "Text Draw", {464, 40, 201, 125}, true},
};
// clang-format on

#define KELVANE_START_IN_RANGE(id, caption, minimum, maximum, start, ...)                         \
    static_assert((minimum) <= (start) && (start) <= (maximum), "Tkb_" #id ": start out of range");
KELVANE_TRACK_BARS(KELVANE_START_IN_RANGE)
#undef KELVANE_START_IN_RANGE
#define KELVANE_LIST_START_IN_RANGE(id, caption, item0, item1, item2, start, ...)                  \
    static_assert(0 <= (start) && (start) < 3, "Cmb_" #id ": start out of range");
KELVANE_LISTS(KELVANE_LIST_START_IN_RANGE)
#undef KELVANE_LIST_START_IN_RANGE

static_assert(std::size(kTrackBars) == kTrackBarCount);
static_assert(std::size(kCheckBoxes) == kCheckBoxCount);
static_assert(std::size(kSwatches) == kSwatchCount);
static_assert(std::size(kLists) == kListCount);

template <typename Enum, typename Table>
std::optional<Enum> byName(const Table& table, std::string_view name) {
    for (std::size_t i = 0; i < std::size(table); ++i)
        if (name == table[i].name) return static_cast<Enum>(i);
    return std::nullopt;
}

} // namespace

const TrackBarInfo& controlInfo(TrackBar t) { return kTrackBars[static_cast<std::size_t>(t)]; }
const CheckBoxInfo& controlInfo(CheckBox c) { return kCheckBoxes[static_cast<std::size_t>(c)]; }
const SwatchInfo& controlInfo(Swatch s) { return kSwatches[static_cast<std::size_t>(s)]; }
const ListInfo& controlInfo(ListBox l) { return kLists[static_cast<std::size_t>(l)]; }
const TextFieldInfo& textFieldInfo() { return kTextField; }
const GroupInfo& groupInfo(Group g) { return kGroups[static_cast<int>(g)]; }

ZoomRange zoomRange(bool ortho) {
    return ortho ? ZoomRange{10, 500, 50} : ZoomRange{-1000, 500, -350};
}

ControlValues ControlValues::defaults() {
    ControlValues v;
    for (std::size_t i = 0; i < kTrackBarCount; ++i)
        v.position[i] = kTrackBars[i].start;
    for (std::size_t i = 0; i < kCheckBoxCount; ++i)
        v.checked[i] = kCheckBoxes[i].checked;
    for (std::size_t i = 0; i < kSwatchCount; ++i)
        v.color[i] = kSwatches[i].start;
    for (std::size_t i = 0; i < kListCount; ++i)
        v.item[i] = kLists[i].start;
    v.textData = kTextField.start;
    return v;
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
std::optional<ListBox> listByName(std::string_view name) { return byName<ListBox>(kLists, name); }

void ReadControls(const ControlValues& c, ViewState& s) {
    for (std::size_t i = 0; i < kTrackBarCount; ++i)
        kTrackBars[i].store(s, c.position[i]);
    for (std::size_t i = 0; i < kCheckBoxCount; ++i)
        kCheckBoxes[i].store(s, c.checked[i]);
    for (std::size_t i = 0; i < kSwatchCount; ++i)
        kSwatches[i].store(s, c.color[i]);

    // What follows from more than one control.
    s.Lights[0].W = 1.0f; // light 1 is a lamp at its position
    s.Lights[1].W = 0.0f; // light 2 shines from its direction
    s.LightOn = s.Lights[0].On || s.Lights[1].On;
    if (!s.LightOn) s.Trans = 1.0f; // unlit faces are opaque

    TextObj& t = s.Text;
    t.Size = static_cast<float>(c[ListBox::TextSize]);
    t.Dir = c[ListBox::TextDir];
    if (s.TextVibrate) t.Z = s.TextVibrateOffset + t.Z;
    t.Data = c.textData;
    t.Color = 0xFFFFFF;
    t.Alpha = s.Trans;
}

std::string formatReadout(double value, int precision, int decimals, std::string_view separator) {
    // Round once, at the coarser of the two limits: `precision` significant digits or
    // `decimals` places after the separator.
    int places = decimals;
    if (value != 0.0 && std::isfinite(value)) {
        const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        places = std::min(decimals, precision - 1 - exponent);
    }
    const double scale = std::pow(10.0, places);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0.0) rounded = 0.0; // no "-0.00"
    // Digits formed from the integer count of the last place: no C-locale separator can slip
    // in, whatever locale a toolkit has set.
    const long long units = std::llround(std::fabs(rounded) * std::pow(10.0, decimals));
    std::string digits = std::to_string(units);
    const auto after = static_cast<std::size_t>(decimals);
    if (digits.size() <= after) digits.insert(0, after + 1 - digits.size(), '0');
    std::string out = rounded < 0.0 && units != 0 ? "-" : "";
    out += digits.substr(0, digits.size() - after);
    if (after > 0) out += std::string(separator) + digits.substr(digits.size() - after);
    return out;
}

std::string readoutText(TrackBar t, const ViewState& state, std::string_view separator) {
    const TrackBarInfo& info = controlInfo(t);
    const double value = info.shown(state);
    if (info.readout.precision == 0) return std::to_string(static_cast<int>(value));
    return formatReadout(value, info.readout.precision, info.readout.decimals, separator);
}

} // namespace kelvane
