#pragma once
// Scripts from files that may be anything a user names: a regular file, a pipe, standard
// input. The reading stops one byte beyond the size limit, and every message names the file
// escaped, as it may hold any bytes.
#include "script/Script.h"

#include <string>
#include <variant>

namespace kelvane::script {

// Reads `fd` to its end (or just beyond the size limit) and parses what it holds. `name` names
// the source in messages.
std::variant<Script, std::string> readScript(int fd, const std::string& name);

// Opens `path` without waiting on it and reads it when it is a regular file; a FIFO, device,
// socket or folder is refused with a message (a FIFO would wait for a writer that may never
// come). For front ends that must never block.
std::variant<Script, std::string> readScriptFile(const std::string& path);

} // namespace kelvane::script
