#pragma once
// Who drives the panel (the robot test, a motion script) does it through PanelControls: the
// window's real widgets implement it, and ControlSet does the same without any toolkit.
#include "state/Controls.h"

#include <functional>
#include <string>
#include <variant>

namespace kelvane {

class PanelControls {
  public:
    virtual ~PanelControls() = default;
    virtual int position(TrackBar t) const = 0;
    virtual int minimum(TrackBar t) const = 0;
    virtual int maximum(TrackBar t) const = 0;
    virtual bool checked(CheckBox c) const = 0;
    // Each clamps as the panel does and acts only on a real change.
    virtual void setPosition(TrackBar t, int position) = 0;
    virtual void setChecked(CheckBox c, bool checked) = 0;
    virtual void setColor(Swatch s, ColorValue color) = 0;
    virtual void setItem(ListBox l, int index) = 0;
    virtual void setText(const std::string& labelText) = 0;
};

// The label's edit field, the one control of its kind.
struct TextField {
    bool operator==(const TextField&) const = default;
};

// One control of any kind.
using ControlId = std::variant<TextField, TrackBar, CheckBox, Swatch, ListBox>;

// The panel's controls without widgets: track bars clamp to their ranges, a change that
// leaves a value as it was does nothing, and switching the projection gives the zoom bar its
// other range and start, as the panel's handler does. `onChange` hears every real change.
class ControlSet : public PanelControls {
  public:
    explicit ControlSet(const ControlValues& start = ControlValues::defaults());

    ControlValues values; // writing here directly changes a value without a notification
    std::function<void(const ControlId&)> onChange;

    int position(TrackBar t) const override { return values[t]; }
    int minimum(TrackBar t) const override { return range_[static_cast<std::size_t>(t)].first; }
    int maximum(TrackBar t) const override { return range_[static_cast<std::size_t>(t)].second; }
    bool checked(CheckBox c) const override { return values[c]; }
    void setPosition(TrackBar t, int position) override;
    void setChecked(CheckBox c, bool checked) override;
    void setColor(Swatch s, ColorValue color) override;
    void setItem(ListBox l, int index) override;
    void setText(const std::string& labelText) override;
    // Like a track bar's range: a value outside it moves in, and that is a change.
    void setRange(TrackBar t, int minimum, int maximum);

  private:
    void changed(const ControlId& id);
    std::array<std::pair<int, int>, kTrackBarCount> range_{};
};

} // namespace kelvane
