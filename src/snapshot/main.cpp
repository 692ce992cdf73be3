// kelvane-snapshot: the viewer's picture drawn without a display, written as PNG or as a video.
#include "script/ScriptFile.h"
#include "snapshot/FrameSink.h"
#include "snapshot/Image.h"
#include "snapshot/Options.h"
#include "snapshot/OutputFile.h"
#include "snapshot/Progress.h"
#include "snapshot/Snapshot.h"
#include "snapshot/Video.h"
#include "state/Messages.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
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

// A script read from its file, or from standard input for "-" (a pipe given as /dev/fd/N
// reads as any file), with the identity of the file it came from.
struct ScriptInput {
    kelvane::script::Script script;
    std::optional<std::pair<dev_t, ino_t>> file; // a regular file, which no output may be
};

ScriptInput readScript(const std::string& path) {
    // Standard input and /dev/fd/N are read through the descriptor the process holds.
    const int held =
        path == "-" || path == "/dev/stdin" ? STDIN_FILENO : descriptorAlias(path).value_or(-1);
    const bool standardInput = held >= 0;
    const std::string shown = path == "-" ? "standard input" : path;
    const int fd = standardInput ? held : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Error(kelvane::escaped(shown) + ": cannot open the script: " + std::strerror(errno));
    ScriptInput input;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) input.file = {st.st_dev, st.st_ino};
    auto parsed = kelvane::script::readScript(fd, shown);
    if (!standardInput) ::close(fd);
    if (auto* error = std::get_if<std::string>(&parsed)) throw Error(*error);
    input.script = std::get<kelvane::script::Script>(std::move(parsed));
    return input;
}

[[noreturn]] void refuseOverwriting(const std::string& output, const std::string& script) {
    throw Error("cannot write " + kelvane::quoted(output) + ": it is the script being played, " +
                kelvane::quoted(script) + "; choose another output");
}

// The robot test's cycle, or one pass of a script, into PNG files or a video, with a progress
// bar on a terminal. The output is opened first, so one that cannot be written fails before any
// drawing, and it changes only once every frame is written. No output may be the script.
void exportTicks(const Options& options) {
    TickSource source = robotTestTicks();
    std::optional<std::pair<dev_t, ino_t>> input;
    if (!options.script.empty()) {
        ScriptInput loaded = readScript(options.script);
        input = loaded.file;
        source = scriptTicks(loaded.script);
    }
    std::unique_ptr<FrameSink> sink;
    if (!options.video.empty()) {
        if (input && outputIs(options.video, input->first, input->second))
            refuseOverwriting(options.video, options.script);
        sink = std::make_unique<VideoWriter>(options.video, options.width, options.height,
                                             options.format);
    } else {
        auto frames = std::make_unique<PngSequenceWriter>(options.sequenceDir, source.ticks);
        if (input && frames->folder().holds(input->first, input->second))
            refuseOverwriting(options.sequenceDir, options.script);
        sink = std::move(frames);
    }
    Progress progress(stderr, progressWanted(options.quiet), source.ticks);
    renderTicks(options.controls, options.width, options.height, source,
                [&](int tick, const Image& image) {
                    sink->write(image);
                    progress.update(tick + 1);
                });
    sink->finish();
    progress.finish();
}

} // namespace

int main(int argc, char* argv[]) {
    // A file size limit (ulimit -f) would end the program without a word and leave its
    // temporary file; ignored, it makes the write fail with "File too large" like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        const Options options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            print(usage());
            return 0;
        }
        if (!options.sequenceDir.empty() || !options.video.empty()) {
            exportTicks(options);
        } else {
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
