// kelvane-snapshot: the viewer's picture drawn without a display, written as PNG.
#include "script/ScriptParser.h"
#include "snapshot/Image.h"
#include "snapshot/Options.h"
#include "snapshot/Snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace kelvane::snapshot;

namespace {

void makeDirectory(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0777) == 0) return;
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    throw Error("cannot create the directory '" + dir +
                "': " + std::strerror(err == EEXIST ? ENOTDIR : err));
}

} // namespace

int main(int argc, char* argv[]) {
    try {
        const Options options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
        if (!options.sequenceDir.empty()) {
            TickSource source = robotTestTicks();
            if (!options.script.empty()) {
                auto loaded = kelvane::script::loadScript(options.script);
                if (auto* error = std::get_if<std::string>(&loaded)) throw Error(*error);
                source = scriptTicks(std::get<kelvane::script::Script>(loaded));
            }
            makeDirectory(options.sequenceDir);
            renderTicks(options.controls, options.width, options.height, source,
                        [&](int tick, const Image& image) {
                            writePng(options.sequenceDir + "/" +
                                         sequenceFrameName(tick, source.ticks),
                                     image);
                        });
        } else {
            writePng(options.output, renderFrame(options.controls, options.width, options.height));
        }
        return 0;
    } catch (const Error& e) {
        std::fprintf(stderr, "kelvane-snapshot: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvane-snapshot: %s\n", e.what());
        return 1;
    }
}
