/*
 * Holds one reaction row per handler family in a table indexed by the family's enum value, with
 * the order checked at compile time. A control is mapped to its family through the control tables.
 * Enabling starts from the table's start column. Each family whose row has the enabling flag then
 * rewrites only the controls its rule names, so the result depends on the order in which families
 * are applied.
 */
#include "state/Reactions.h"

#include <cstddef>
#include <utility>

namespace kelvane {
namespace {

constexpr DrawWhen Now = DrawWhen::Now;

// clang-format off
constexpr std::pair<Handler, Reaction> kReactions[] = {
    {Handler::None,       {}}, // read with the next change that draws
    {Handler::Angle,      {.read = true, .readouts = true, .draw = Now}},
    // The lights only; the picture shows them with the next frame drawn for another reason.
    {Handler::LightPos,   {.read = true, .readouts = true, .lights = true}},
    {Handler::RobotAxis,  {.read = true, .readouts = true, .draw = Now}},
    {Handler::TextPos,    {.read = true, .readouts = true, .draw = Now}},
    {Handler::Light,      {.read = true, .enabling = true, .lights = true, .draw = Now}},
    {Handler::DrawText,   {.read = true, .enabling = true, .draw = Now}},
    {Handler::TextLock,   {.enabling = true, .draw = Now}},
    {Handler::MultiDraw,  {.read = true, .enabling = true, .draw = Now}},
    {Handler::Ortho,      {.read = true, .zoomRange = true, .projection = true, .draw = Now}},
    // The view keeps its height; its resize, if any, sets the projection and redraws.
    {Handler::ShowDetail, {.fold = true}},
    {Handler::Floor,      {.draw = Now}},
    {Handler::FillFrame,  {.draw = Now}},
    {Handler::DualArm,    {.draw = Now}},
    {Handler::Wafer,      {.draw = Now}},
    {Handler::TextSize,   {.draw = Now}},
    {Handler::TextDir,    {.draw = Now}},
    {Handler::TextData,   {.draw = Now}},
    // The background is the clear colour and a light's colour sits in the GL state: both are
    // set up again, and one frame follows a moment later.
    {Handler::Color,      {.read = true, .initGL = true, .projection = true,
                           .draw = DrawWhen::Later}},
};
// clang-format on

constexpr bool inHandlerOrder() {
    // Each row must sit at its own handler's index, because reactionTo indexes the table without
    // searching.
    for (std::size_t i = 0; i < std::size(kReactions); ++i)
        if (static_cast<std::size_t>(kReactions[i].first) != i) return false;
    // The length must equal Color's value plus one, so a row missing at the end fails the check as
    // well.
    return std::size(kReactions) == static_cast<std::size_t>(Handler::Color) + 1;
}
static_assert(inHandlerOrder(), "one row for each handler family, in the enum's order");


} // namespace

const Reaction& reactionTo(Handler family) {
    return kReactions[static_cast<std::size_t>(family)].second;
}

Handler handlerOf(const ControlId& control) {
    if (const auto* t = std::get_if<TrackBar>(&control)) return controlInfo(*t).handler;
    if (const auto* c = std::get_if<CheckBox>(&control)) return controlInfo(*c).handler;
    if (const auto* l = std::get_if<ListBox>(&control)) return controlInfo(*l).handler;
    // Every swatch answers to the Color family.
    if (std::holds_alternative<Swatch>(control)) return Handler::Color;
    // Anything that is not a track bar, check box, list or swatch is taken to be the text field.
    return textFieldInfo().handler;
}

bool shownOnPanel(CheckBox c) { return controlInfo(c).startState != StartState::Hidden; }

Enabling Enabling::atStart() {
    Enabling e;
    // Track bars, readouts and lists all start enabled; only the check boxes and the text field
    // read the start column.
    e.trackBar.fill(true);
    e.readout.fill(true);
    e.list.fill(true);
    for (std::size_t i = 0; i < kCheckBoxCount; ++i)
        e.checkBox[i] = controlInfo(static_cast<CheckBox>(i)).startState == StartState::Enabled;
    e.textField = textFieldInfo().startState == StartState::Enabled;
    return e;
}

Enabling Enabling::atShow(const ControlValues& values) {
    Enabling e = atStart();
    // Of the show sequence, only Light and DrawText have enabling set, so only their rules run
    // here, Light before DrawText.
    for (const Handler h : kShowSequence)
        if (reactionTo(h).enabling) e.apply(h, values);
    return e;
}

void Enabling::apply(Handler family, const ControlValues& v) {
    const auto index = [](auto id) { return static_cast<std::size_t>(id); };
    switch (family) {
    case Handler::Light:
        // A light's track bars follow its box; their readouts stay as they are.
        for (std::size_t i = 0; i < kTrackBarCount; ++i) {
            const CheckBox by = controlInfo(static_cast<TrackBar>(i)).enabledBy;
            // With Light1 checked and Light2 clear, the bars enabled by Light1 turn on and those
            // enabled by Light2 turn off; the other bars keep their state.
            if (by == CheckBox::Light1 || by == CheckBox::Light2) trackBar[i] = v[by];
        }
        break;
    case Handler::DrawText: {
        const bool on = v[CheckBox::DrawText];
        textField = on;
        // Here a bar and its readout change together, unlike under the light rule.
        for (std::size_t i = 0; i < kTrackBarCount; ++i)
            if (controlInfo(static_cast<TrackBar>(i)).enabledBy == CheckBox::DrawText)
                trackBar[i] = readout[i] = on;
        // Both lists follow the Text box, so turning Text on enables the Dir list even while Lock
        // is set.
        list[index(ListBox::TextDir)] = on;
        list[index(ListBox::TextSize)] = on;
        checkBox[index(CheckBox::TextDir_Lock)] = on;
        break;
    }
    // Lock set disables the Dir list and Lock clear enables it, even when Text is off.
    case Handler::TextLock: list[index(ListBox::TextDir)] = !v[CheckBox::TextDir_Lock]; break;
    case Handler::MultiDraw: checkBox[index(CheckBox::RBT_DualArm)] = v[CheckBox::RBT_MultiDraw]; break;
    // Other families leave the enabling unchanged.
    default: break;
    }
}

bool Enabling::enabled(const ControlId& control) const {
    if (const auto* t = std::get_if<TrackBar>(&control)) return trackBar[static_cast<std::size_t>(*t)];
    if (const auto* c = std::get_if<CheckBox>(&control)) return checkBox[static_cast<std::size_t>(*c)];
    if (const auto* l = std::get_if<ListBox>(&control)) return list[static_cast<std::size_t>(*l)];
    // Swatches take input whatever the state; the text field is the only case left.
    if (std::holds_alternative<Swatch>(control)) return true;
    return textField;
}

} // namespace kelvane
