#pragma once
// Trajectories from a controller's log, as comma-separated values: a header row naming a
// `time` column (seconds) and one column per ROBOT.AXIS or track bar (Tkb_...), then one row a
// sample, values in the readouts' units. The samples may come at any rate and need not be
// even: tick k of the script shows the time k / 20 s exactly, each axis interpolated linearly
// between the rows either side of it, so no rounding adds up over a long log. Before the first
// row the axes hold its values, after the last row the script ends.
//
// The reader gives an ordinary Script (one move a tick where anything moves), so the player,
// the timeline, the window and the snapshot tool play it as any other. Every problem comes
// back as "FILE:LINE:COLUMN: message".
#include "script/Script.h"
#include "state/Result.h"

#include <string>
#include <string_view>

namespace kelvane::script {

inline constexpr int kMaxCsvColumns = 64;

// The trajectory in `text`, or the message of its first problem.
Result<Script> parseCsvScript(std::string_view text, const std::string& fileName);

// Whether a file's name says it holds comma-separated values (".csv" in any case).
bool isCsvName(std::string_view fileName);

// A script from a file's text: CSV when its name says so, else YAML.
Result<Script> parseScriptText(std::string_view text, const std::string& fileName);

} // namespace kelvane::script
