#pragma once
// What a change of a control does, one row for each handler family: every front end (the
// window, the web page, the snapshot tool's frame loop) interprets these rows and keeps no
// switch of its own. Which controls are enabled is one state here too, changed by the same
// families in the order their changes come, and copied by the front ends onto their widgets.
#include "state/ControlSet.h"
#include "state/Controls.h"

#include <array>

namespace kelvane {

enum class DrawWhen : int {
    Never, // the next frame drawn for another reason shows the change
    Now,   // a frame at once
    Later, // the one-shot redraw timer is armed (several changes, one frame)
};

// In the order a front end carries them out.
struct Reaction {
    bool read = false;       // copy the controls into the state
    bool zoomRange = false;  // the zoom bar takes the projection's range and start
    bool readouts = false;   // refresh the readouts of the family's track bars
    bool enabling = false;   // apply the family's enabling rules
    bool fold = false;       // fold or unfold the panel (the front end's own layout)
    bool lights = false;     // set the lights again
    bool initGL = false;     // set the GL state up again (clear colour, lights, blending)
    bool projection = false; // viewport and projection again
    DrawWhen draw = DrawWhen::Never;
};

const Reaction& reactionTo(Handler family);

// The family whose row answers a change of the control.
Handler handlerOf(const ControlId& control);

// The families the window runs, in this order, when it first shows: readouts, enabling and
// lights for the start values.
inline constexpr std::array<Handler, 7> kShowSequence = {
    Handler::ShowDetail, Handler::Angle,     Handler::LightPos, Handler::Light,
    Handler::TextPos,    Handler::RobotAxis, Handler::DrawText};

// Which controls take input. The Dir list follows whichever came last: the Text box (enabled
// with it) or the Lock box (enabled while Lock is clear), as the window has always done.
struct Enabling {
    std::array<bool, kTrackBarCount> trackBar{};
    std::array<bool, kTrackBarCount> readout{};
    std::array<bool, kCheckBoxCount> checkBox{};
    std::array<bool, kListCount> list{};
    bool textField = false;

    // As the panel is built, before it shows: the control table's start column.
    static Enabling atStart();
    // As the window shows with these values: the start, then the show sequence's rules.
    static Enabling atShow(const ControlValues& values);

    // The rules of one family for the values after its change.
    void apply(Handler family, const ControlValues& values);

    bool enabled(const ControlId& control) const;
    bool operator==(const Enabling&) const = default;
};

// Whether a check box is on the panel at all (one hidden from the start stays hidden).
bool shownOnPanel(CheckBox c);

} // namespace kelvane
