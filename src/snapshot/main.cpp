// kelvane-snapshot: the viewer's picture drawn without a display, written as PNG.
#include "snapshot/Image.h"
#include "snapshot/Options.h"
#include "snapshot/OutputFile.h"
#include "snapshot/Snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace kelvane::snapshot;

namespace {

// Text for standard output; a write that fails (a full disk, a closed pipe) is an error.
void print(const std::string& text) {
    errno = 0;
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0 || std::ferror(stdout))
        throw Error(std::string("cannot write to standard output: ") +
                    std::strerror(errno ? errno : EIO));
}

} // namespace

int main(int argc, char* argv[]) {
    try {
        const Options options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            print(usage());
            return 0;
        }
        if (!options.sequenceDir.empty()) {
            std::vector<std::string> names;
            for (int tick = 0; tick < kSequenceFrames; ++tick)
                names.push_back(sequenceFrameName(tick));
            // Every frame first goes aside; the folder changes only once all are written.
            OutputFolder folder(options.sequenceDir, names);
            renderSequence(options.controls, options.width, options.height,
                           [&](int tick, const Image& image) {
                               folder.write(static_cast<std::size_t>(tick), encodePng(image));
                           });
            folder.commit();
        } else {
            // Opened first, so that an output that cannot be written fails before the drawing.
            OutputFile out(options.output);
            out.commit(encodePng(renderFrame(options.controls, options.width, options.height)));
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
