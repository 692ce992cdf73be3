/*
 * Builds the controls and equipment a script starts from, and carries values between control sets.
 * scriptStart applies the settings on both sides of the layout's start: first so the camera frames
 * the layout with their tilt and turn, then again so they win over what the layout set. Equipment
 * settings go last, after the layout has been started.
 */
#include "script/Start.h"

#include "layout/Framing.h"
#include "script/ScriptPlayer.h"
#include "state/ControlCodec.h"

#include <variant>

namespace kelvane::script {

ScriptStart scriptStart(const layout::Layout* layout, int width, int height,
                        const std::vector<Setting>& settings,
                        const std::vector<EquipmentValue>& equipmentSettings) {
    ScriptStart start;
    // The set is headless: with no onChange, its changes notify nobody.
    start.controls.onChange = nullptr;
    applySettings(start.controls, settings);
    // Without a layout there is no equipment, and the settings alone make the start.
    if (!layout) return start;
    start.equipment.emplace(*layout);
    layout::startLayout(*start.equipment, start.controls, width, height);
    applySettings(start.controls, settings);
    // The row's own switch means nothing on a layout, which says which robot has two arms.
    start.controls.setChecked(CheckBox::RBT_MultiDraw, false);
    for (const EquipmentValue& e : equipmentSettings)
        applyEquipment(e, start.controls, *start.equipment);
    return start;
}

ControlValues withView(ControlValues start, const ControlValues& view) {
    // The groups that make up a view's look; a control of any other group keeps start's value.
    const auto looks = [](Group g) {
        return g == Group::View || g == Group::Light || g == Group::Option ||
               g == Group::ColorSet || g == Group::Strip;
    };
    for (std::size_t i = 0; i < kTrackBarCount; ++i)
        if (looks(controlInfo(static_cast<TrackBar>(i)).group))
            start.position[i] = view.position[i];
    for (std::size_t i = 0; i < kCheckBoxCount; ++i) {
        const auto c = static_cast<CheckBox>(i);
        // Rotate is left as start has it even when its group is a look group, since it drives the
        // robot test's turning.
        if (looks(controlInfo(c).group) && c != CheckBox::RBT_Test_Rotate)
            start.checked[i] = view.checked[i];
    }
    for (std::size_t i = 0; i < kSwatchCount; ++i)
        if (looks(controlInfo(static_cast<Swatch>(i)).group)) start.color[i] = view.color[i];
    return start;
}

void applyValues(PanelControls& panel, const ControlValues& values) {
    // One overload for each kind of control, so std::visit can call it on any ControlId; the text
    // field sets the whole text data.
    struct Apply {
        PanelControls& panel;
        const ControlValues& values;
        void operator()(TextField) const { panel.setText(values.textData); }
        void operator()(TrackBar t) const { panel.setPosition(t, values[t]); }
        void operator()(CheckBox c) const { panel.setChecked(c, values[c]); }
        void operator()(Swatch s) const { panel.setColor(s, values[s]); }
        void operator()(ListBox l) const { panel.setItem(l, values[l]); }
    };
    // Lists go first, so controls whose range depends on a list are set after it; the visit below
    // may set them again.
    for (int i = 0; i < int(kListCount); ++i)
        Apply{panel, values}(static_cast<ListBox>(i));
    for (const ControlId& control : allControls())
        std::visit(Apply{panel, values}, control);
}

} // namespace kelvane::script
