#pragma once
// A loaded layout as it stands now: each robot's axes and each station's wafers. The panel's
// robot bars and wafer boxes show the selected robot; its values live in the panel while it is
// selected, and every other robot holds its pose here.
#include "layout/Layout.h"
#include "state/ControlSet.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvane::layout {

// A robot's axis as a track bar: the bar whose units and range the axis takes.
TrackBar axisBar(int axis); // 0 R1, 1 R2, 2 Z, 3 T, 4 X
int& axisField(Axes& a, TrackBar bar);
int axisField(const Axes& a, TrackBar bar);

class Equipment {
  public:
    explicit Equipment(Layout layout);

    const Layout& layout() const { return layout_; }
    int selected() const { return selected_; }

    std::optional<int> robot(const std::string& name) const;
    std::optional<int> station(const std::string& name) const;

    // The robot's axes and wafers now; the selected one's are read from the panel.
    Axes axes(int robot, const PanelControls& panel) const;
    // The robot's axes as held here: stale for the selected robot, whose live in the panel.
    const Axes& held(int robot) const { return axes_[std::size_t(robot)]; }
    const std::vector<bool>& wafers(int station) const { return wafers_[std::size_t(station)]; }

    // Puts the selected robot's axes into the panel (at the start, or after a change of
    // selection), keeping the one it held.
    void select(int robot, PanelControls& panel);

    // Change one robot axis or wafer; the selected robot's through the panel, so its bars and
    // boxes follow. Others change here, which bumps `revision`.
    void setAxis(int robot, TrackBar bar, int position, PanelControls& panel);
    void setRobotWafer(int robot, int hand, bool on, PanelControls& panel); // hand 1 or 2
    void setStationWafer(int station, int slot, bool on);                   // slot from 1

    // Counts changes that the panel does not see, so a front end knows to draw again.
    unsigned revision() const { return revision_; }

  private:
    Layout layout_;
    std::vector<Axes> axes_; // the selected robot's entry is stale while it is selected
    std::vector<std::vector<bool>> wafers_;
    int selected_ = -1;
    unsigned revision_ = 0;
};

} // namespace kelvane::layout
