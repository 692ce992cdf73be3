#pragma once
// Files a user names may be anything: a regular file, a pipe, a device, a folder, standard
// input. The window must never wait on one; the snapshot tool may read a pipe. One reader for
// scripts and layouts: it stops one byte beyond the size limit, and every message names the
// file escaped, as the name may hold any bytes.
#include "script/Script.h"
#include "state/Result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

namespace kelvane::script {

struct FileText {
    std::string text; // at most one byte beyond the limit: enough to know it is too large
    std::optional<std::pair<dev_t, ino_t>> regularFile; // the file's identity, when it is one
};

// Whether a pipe or a device may be read: the window refuses them, since a FIFO would wait
// for a writer that may never come; a command-line tool reads them as its user asks.
enum class Pipes { Refused, Read };

// Reads `fd` to its end or just beyond `maxBytes`. `name` names the source and `noun` its kind
// ("script", "layout") in messages.
Result<FileText> readText(int fd, const std::string& name, std::size_t maxBytes,
                          const std::string& noun);

// Opens `path` and reads it. With Pipes::Refused it opens without waiting and refuses all but a
// regular file; a folder is refused either way.
Result<FileText> readFile(const std::string& path, std::size_t maxBytes, const std::string& noun,
                          Pipes pipes = Pipes::Refused);

// Reads `fd` to its end (or just beyond the size limit) and parses what it holds.
Result<Script> readScript(int fd, const std::string& name);

// A regular file's script, never waiting on the file: loadScript.
Result<Script> readScriptFile(const std::string& path);

// The same, with the identity of the file as it was read, which an export must not overwrite.
struct ScriptOfFile {
    Script script;
    std::optional<std::pair<dev_t, ino_t>> file;
};
Result<ScriptOfFile> readScriptOfFile(const std::string& path);

} // namespace kelvane::script
