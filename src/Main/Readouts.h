#pragma once
// The numbers beside the track bars, in the user's locale.
#include "state/Controls.h"

#include <QString>

namespace kelvane {

// Rounded to at most `precision` significant digits, exactly `decimals` digits after the
// locale's decimal separator; the digits and the sign stay ASCII.
QString formatReadout(double value, int precision, int decimals);

// What a track bar's readout shows for the state.
QString readoutText(TrackBar t, const ViewState& state);

// What a readout shows with its bar at `position` and every other control at its start.
QString readoutAtPosition(TrackBar t, int position);

} // namespace kelvane
