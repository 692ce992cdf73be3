/*
 * A ControlSet keeps every value in `values` and each track bar's current range in range_. Each
 * setter compares with the stored value first, so onChange fires only on a real change. A check
 * box whose reaction carries a zoom range resets the zoom bar, and that change is reported before
 * the box's own.
 */
#include "state/ControlSet.h"

#include "state/Reactions.h"

#include <algorithm>

namespace kelvane {

ControlSet::ControlSet(const ControlValues& start) : values(start) {
    for (std::size_t i = 0; i < kTrackBarCount; ++i) {
        const TrackBarInfo& info = controlInfo(static_cast<TrackBar>(i));
        range_[i] = {info.minimum, info.maximum};
    }
    // With Ortho checked at start, the zoom bar gets that projection's range; the start values are
    // taken as given, not clamped.
    if (values[CheckBox::Ortho]) {
        const ZoomRange zoom = zoomRange(true);
        range_[static_cast<std::size_t>(TrackBar::Zoom)] = {zoom.minimum, zoom.maximum};
    }
}

void ControlSet::changed(const ControlId& id) {
    if (onChange) onChange(id);
}

void ControlSet::setPosition(TrackBar t, int position) {
    const int p = std::clamp(position, minimum(t), maximum(t));
    if (p == values[t]) return;
    values[t] = p;
    changed(t);
}

void ControlSet::setRange(TrackBar t, int minimum, int maximum) {
    // An inverted range collapses to its minimum, so (10, 5) becomes (10, 10). The position is
    // then clamped again and notified only if it moved.
    range_[static_cast<std::size_t>(t)] = {minimum, std::max(minimum, maximum)};
    setPosition(t, values[t]);
}

void ControlSet::setChecked(CheckBox c, bool on) {
    if (values[c] == on) return;
    values[c] = on;
    if (reactionTo(controlInfo(c).handler).zoomRange) {
        // As the handler would: the zoom bar takes the range and start of the projection.
        const ZoomRange zoom = zoomRange(values[CheckBox::Ortho]);
        // The range is set before the start, so the start is not clamped to the old range.
        setRange(TrackBar::Zoom, zoom.minimum, zoom.maximum);
        setPosition(TrackBar::Zoom, zoom.start);
    }
    changed(c);
}

void ControlSet::setColor(Swatch s, ColorValue color) {
    // The top byte is dropped before comparing, so 0xFF336699 equals a stored 0x336699.
    color &= 0xFFFFFF;
    if (values[s] == color) return;
    values[s] = color;
    changed(s);
}

void ControlSet::setItem(ListBox l, int index) {
    // An index below -1 or past the last item is ignored; -1 means no item.
    if (index < -1 || index >= static_cast<int>(controlInfo(l).items.size()) || values[l] == index)
        return;
    values[l] = index;
    changed(l);
}

void ControlSet::setText(const std::string& labelText) {
    // Truncates to maxLength bytes of the string.
    const std::string text = labelText.substr(0, textFieldInfo().maxLength);
    if (values.textData == text) return;
    values.textData = text;
    changed(TextField{});
}

} // namespace kelvane
