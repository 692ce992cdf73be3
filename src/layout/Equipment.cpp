/*
 * Holds the live state of a loaded layout: a copy of each robot's axes and hand wafers, and of
 * each station's slot wafers. The panel carries the selected robot's values. Reads and writes for
 * the selected robot go to the panel, and those for any other robot go to the copies. A change to
 * a copy bumps revision_, but only when the value actually differs. select saves the outgoing
 * robot's panel values into its copy before loading the incoming one's.
 */
#include "layout/Equipment.h"

#include <algorithm>

namespace kelvane::layout {

TrackBar axisBar(int axis) {
    constexpr TrackBar bars[] = {TrackBar::RBT_R1Axis, TrackBar::RBT_R2Axis, TrackBar::RBT_ZAxis,
                                 TrackBar::RBT_TAxis, TrackBar::RBT_XAxis};
    // Indexes outside 0 to 4 are clamped, so -1 gives the R1 bar and 7 the X bar.
    return bars[std::clamp(axis, 0, 4)];
}

int& axisField(Axes& a, TrackBar bar) {
    switch (bar) {
    case TrackBar::RBT_R1Axis: return a.R1;
    case TrackBar::RBT_R2Axis: return a.R2;
    case TrackBar::RBT_ZAxis: return a.Z;
    case TrackBar::RBT_TAxis: return a.T;
    // Any bar other than the first four axes' bars maps to X.
    default: return a.X;
    }
}

// Reuses the non-const overload's switch; the field is returned by value, so the const Axes is
// only read.
int axisField(const Axes& a, TrackBar bar) { return axisField(const_cast<Axes&>(a), bar); }

Equipment::Equipment(Layout layout) : layout_(std::move(layout)) {
    for (const Robot& r : layout_.robots)
        axes_.push_back(r.axes);
    for (const Station& s : layout_.stations)
        wafers_.push_back(s.wafers);
}

std::optional<int> Equipment::robot(const std::string& name) const {
    for (std::size_t i = 0; i < layout_.robots.size(); ++i)
        if (layout_.robots[i].name == name) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<int> Equipment::station(const std::string& name) const {
    for (std::size_t i = 0; i < layout_.stations.size(); ++i)
        if (layout_.stations[i].name == name) return static_cast<int>(i);
    return std::nullopt;
}

Axes Equipment::axes(int robot, const PanelControls& panel) const {
    // Any robot but the selected one answers from its copy; robot must index one of the layout's
    // robots.
    if (robot != selected_) return axes_[std::size_t(robot)];
    Axes a;
    for (int k = 0; k < 5; ++k)
        axisField(a, axisBar(k)) = panel.position(axisBar(k));
    a.wafer1 = panel.checked(CheckBox::RBT_R1_Wafer);
    a.wafer2 = panel.checked(CheckBox::RBT_R2_Wafer);
    return a;
}

void Equipment::select(int robot, PanelControls& panel) {
    if (robot < 0 || robot >= static_cast<int>(axes_.size())) return;
    // With nothing selected yet (selected_ is -1) there is nothing to save; otherwise the panel's
    // values are saved first, because the loop below overwrites them.
    if (selected_ >= 0) axes_[std::size_t(selected_)] = axes(selected_, panel);
    selected_ = robot;
    const Axes a = axes_[std::size_t(robot)];
    for (int k = 0; k < 5; ++k)
        panel.setPosition(axisBar(k), axisField(a, axisBar(k)));
    panel.setChecked(CheckBox::RBT_R1_Wafer, a.wafer1);
    panel.setChecked(CheckBox::RBT_R2_Wafer, a.wafer2);
}

void Equipment::setAxis(int robot, TrackBar bar, int position, PanelControls& panel) {
    if (robot == selected_) {
        panel.setPosition(bar, position);
        return;
    }
    const TrackBarInfo& info = controlInfo(bar);
    int& field = axisField(axes_[std::size_t(robot)], bar);
    // Clamped to the bar's own minimum and maximum; revision_ moves only when the stored value
    // changes.
    position = std::clamp(position, info.minimum, info.maximum);
    if (field != position) {
        field = position;
        ++revision_;
    }
}

void Equipment::setRobotWafer(int robot, int hand, bool on, PanelControls& panel) {
    if (robot == selected_) {
        panel.setChecked(hand == 2 ? CheckBox::RBT_R2_Wafer : CheckBox::RBT_R1_Wafer, on);
        return;
    }
    // Any hand other than 2 means hand 1.
    bool& w = hand == 2 ? axes_[std::size_t(robot)].wafer2 : axes_[std::size_t(robot)].wafer1;
    if (w != on) {
        w = on;
        ++revision_;
    }
}

void Equipment::setStationWafer(int station, int slot, bool on) {
    auto& w = wafers_[std::size_t(station)];
    // A slot outside 1 to the station's slot count, or a value already in place, changes nothing
    // and leaves revision_ as it was.
    if (slot < 1 || slot > static_cast<int>(w.size()) || w[std::size_t(slot - 1)] == on) return;
    w[std::size_t(slot - 1)] = on;
    ++revision_;
}

} // namespace kelvane::layout
