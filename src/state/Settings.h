#pragma once
// Controls set by name as NAME=VALUE, the way the snapshot tool's command line, a link to the
// web page, the tests and the benchmarks write them: a track bar's integer position, 0 or 1
// for a check box, #RRGGBB (or 0xBBGGRR, red in the low byte) for a colour, an item of a
// list, UTF-8 text for the label.
#include "state/ControlCodec.h"
#include "state/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// A setting, or a message that names what is wrong with it (for an unknown name, with the
// list of valid names).
Result<Setting> parseSetting(std::string_view nameValue);

// Sets each control as the panel would (a position beyond its range stops at its end). The
// zoom is set last: its range depends on the projection switch, wherever that stands.
void applySettings(PanelControls& controls, const std::vector<Setting>& settings);
void applySetting(PanelControls& controls, const Setting& setting);

// Parses every NAME=VALUE, then sets them all; when one is bad nothing is set and its message
// comes back (empty: all set).
std::string applySettings(PanelControls& controls, const std::vector<std::string>& nameValues);

// The controls after the settings, from the start values; the first bad setting's message
// comes back instead.
Result<ControlValues> controlsFromSettings(const std::vector<std::string>& args);

// NAME=VALUE for a control as it stands, the inverse of parseSetting.
std::string settingText(const ControlValues& values, const ControlId& control);

// NAME=VALUE for every control, or only for those that differ from `base`.
std::vector<std::string> settingTexts(const ControlValues& values,
                                      const ControlValues* base = nullptr);

// Every name with its kind of value, range and start: the help text.
std::string settingNames();

// 0xBBGGRR or #RRGGBB.
std::optional<ColorValue> parseColor(std::string_view text);

// The label text as the edit field would hold it: one 8-bit character for each character
// typed. False when the text is no valid UTF-8 or longer than the field.
bool labelTextFromUtf8(std::string_view utf8, std::string& out);

// Decodes one UTF-8 sequence at `i` (advanced past it); nullopt for an invalid one.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& i);

} // namespace kelvane
