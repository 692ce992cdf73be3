#pragma once
// One codec for each kind of control: it reads a value, writes it back and says what it
// expects. Two notations share it. NAME=VALUE (the snapshot tool's command line, links, tests)
// writes a track bar's integer position, 0 or 1, #RRGGBB or 0xBBGGRR. A motion script writes
// what a user reads off the panel: a track bar's readout value, true or false, "#RRGGBB".
#include "state/ControlSet.h"
#include "state/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

enum class Notation { Setting, Script };

// One checked value: `number` is a position, 0/1, a colour or an item index; `text` the
// label's text as the edit field would hold it.
struct Setting {
    ControlId control;
    int number = 0;
    std::string text;
};

// Every control: the track bars, check boxes, swatches and lists in the order of their rows,
// then the label's field. Every loop over all controls reads this list.
const std::vector<ControlId>& allControls();

// Tkb_..., Chk_..., Shp_..., Cmb_... or Edt_TextData.
std::string controlName(const ControlId& control);
std::optional<ControlId> controlByName(std::string_view name);

// What a value must look like, as messages and the help say it.
std::string expectedValue(const ControlId& control, Notation notation);

// The value, or a message that names the control (as `shown`, or by its own name), what it
// expects and, for a common slip, how to write it instead.
Result<Setting> parseValue(const ControlId& control, std::string_view value, Notation notation,
                           std::string_view shown = {});

// The control's value as the notation writes it; parseValue reads it back unchanged.
std::string printValue(const ControlId& control, const ControlValues& values, Notation notation);

// A track bar's range in readout units, "-1.00 to 1.00".
std::string readoutRange(TrackBar t);

// The controls a name that is none most likely means: those whose caption or short name it
// is ("R1", "zoom", "Floor"), or else the nearest name. `trackBarsOnly` for what can move.
std::vector<std::string> suggestedControls(std::string_view name, bool trackBarsOnly = false);

// A number as YAML writes it (.inf and .nan come back as such, for their own message).
std::optional<double> parseNumber(std::string_view text);
// 1, 0, true or false, in any case.
std::optional<bool> parseBool(std::string_view text);

} // namespace kelvane
