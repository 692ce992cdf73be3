#pragma once
// The viewer's command line, read before anything needs a display: --help and --version
// answer without one, and a script that cannot be read is refused before the window opens.
#include "layout/Layout.h"
#include "script/Script.h"

#include <QByteArray>

#include <optional>
#include <sys/types.h>
#include <utility>

namespace kelvane {

struct CommandLine {
    int exitCode = -1;                    // 0 or more: exit now with it (all said already)
    std::optional<script::Script> script; // to play once the window shows
    QByteArray scriptPath;                // its file, as given
    std::optional<std::pair<dev_t, ino_t>> scriptFile; // that file as read
    std::optional<layout::Layout> layout; // --layout, or the one the script names
};

CommandLine readCommandLine(int argc, char* argv[]);

} // namespace kelvane
