#pragma once
// What the readers of user files written in YAML (motion scripts, layouts) share: located
// problems, limits checked before the YAML reader sees the text, the closest known name for a
// misspelt one, and numbers and booleans as YAML writes them. Internal to the script library.
#include "state/ControlCodec.h"
#include "state/Messages.h"
#include "state/Suggest.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelvane::script::detail {

// A problem at a place in the text; line and column count from 1.
struct Problem {
    int line, column;
    std::string message;
};

// Line and column (in characters) of a byte offset.
Problem problemAt(std::string_view text, std::size_t offset, std::string message);
Problem problemAt(const YAML::Mark& mark, std::string message);
inline Problem problemAt(const YAML::Node& node, std::string message) {
    return problemAt(node.Mark(), std::move(message));
}

// "FILE:LINE:COLUMN: message".
std::string located(const std::string& fileName, const Problem& p);

// Checks the text's size, encoding and nesting and reads its one YAML document; throws a
// Problem otherwise. `noun` names the kind of file in messages ("script").
YAML::Node readDocument(std::string_view text, std::size_t maxBytes, int maxDepth,
                        const std::string& noun);

// "a list", "a mapping", "nothing" or "a value".
const char* kindName(const YAML::Node& node);
// A scalar quoted, or the kind of node.
std::string describe(const YAML::Node& node);

// The value's text, or a problem saying what was expected. `key` is the name's node: where a
// missing value is reported.
const std::string& scalar(const YAML::Node& value, const YAML::Node& key, const std::string& name,
                          const std::string& expected);

// A value in readout units as the track bar's nearest position, checked against its range;
// `name` names it in messages (the track bar's own name when empty).
int trackBarPosition(TrackBar t, const YAML::Node& value, const YAML::Node& key,
                     const std::string& name = {});

// "a, b or c".
std::string listed(const std::vector<std::string>& names);

// The key node of `name` in a mapping (the mapping itself if absent): where a problem with
// that entry's name is reported.
YAML::Node keyNode(const YAML::Node& map, const std::string& name);

// Calls `each` for every entry of a mapping whose keys are single words out of `known` (any
// name when `known` is empty); refuses other and repeated keys, suggesting the closest of
// `suggestions` (or of `known`).
template <typename Each>
void forEachKey(const YAML::Node& map, const std::vector<std::string>& known, Each&& each,
                const std::vector<std::string>* suggestions = nullptr) {
    std::vector<std::string> seen;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const YAML::Node key = it->first;
        if (!key.IsScalar()) throw problemAt(key, "expected a name, got " + describe(key));
        const std::string& name = key.Scalar();
        if (!known.empty() && std::find(known.begin(), known.end(), name) == known.end())
            throw problemAt(key, "unknown key " + quoted(name) + ": expected " + listed(known) +
                                     "; did you mean " +
                                     quoted(closest(name, suggestions ? *suggestions : known)) +
                                     "?");
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            throw problemAt(key, "duplicate key " + quoted(name));
        seen.push_back(name);
        each(name, it->second);
    }
}

} // namespace kelvane::script::detail
