#pragma once
// Reads a motion script written in YAML. Every problem comes back as one message
// "FILE:LINE:COLUMN: what is wrong and what was expected" (a file that cannot be read at all
// gets "FILE: why"), and nothing is played from a script with a problem.
#include "layout/Layout.h"
#include "script/Script.h"
#include "state/Result.h"

#include <optional>
#include <string>
#include <string_view>

namespace kelvane::script {

// A script, or the message of its first problem. `fileName` only names the source in messages.
Result<Script> parseScript(std::string_view text, const std::string& fileName);

// Reads and parses the file, which must be a regular one (never waits on a FIFO); at most
// kMaxBytes are read.
Result<Script> loadScript(const std::string& path);

// Checks the script's NAME.PART keys against the layout it plays on (none when `layout` is
// null): each name is a robot or station of it, axes belong to robots, wafers to a robot's
// two hands or a station's slots. The located message of the first problem, or nothing.
std::optional<std::string> checkEquipment(const Script& script, const layout::Layout* layout,
                                          const std::string& fileName);

// What is wrong with one NAME.PART key for the layout (none loaded when null), or nothing.
std::optional<std::string> equipmentProblem(const EquipmentKey& key, const layout::Layout* layout);

// A command line's "ROBOT.AXIS=VALUE" or "NAME.waferN=true", in readout units as a script has
// them, or the message of its problem.
Result<EquipmentValue> parseEquipmentSetting(std::string_view arg);

// The nesting the format needs, with room to spare; deeper input is refused before the YAML
// reader sees it.
inline constexpr int kMaxDepth = 16;

} // namespace kelvane::script
