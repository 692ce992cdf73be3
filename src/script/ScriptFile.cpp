/*
 * Opens and reads files the user names, checking what kind of file each one is before reading.
 * With Pipes::Refused the open never blocks, and anything but a regular file is refused. With
 * Pipes::Read, pipes, sockets and devices pass, but folders are still refused. Reading stops one
 * byte past the size limit. The script readers hand the text to parseScriptText, and
 * readScriptOfFile also keeps the regular file's device and inode.
 */
#include "script/ScriptFile.h"

#include "script/CsvScript.h"
#include "script/ScriptParser.h"
#include "state/Messages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::script {
namespace {

// "a folder", "a named pipe (FIFO)" ... for what is no regular file; nullptr for one.
const char* notAFile(int fd, Pipes pipes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return "something that cannot be examined";
    if (S_ISREG(st.st_mode)) return nullptr;
    if (S_ISDIR(st.st_mode)) return "a folder";
    // Past this point only pipes, sockets and devices remain, and Pipes::Read lets each of them
    // through.
    if (pipes == Pipes::Read) return nullptr;
    if (S_ISFIFO(st.st_mode)) return "a named pipe (FIFO)";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "a device";
}

} // namespace

Result<FileText> readText(int fd, const std::string& name, std::size_t maxBytes,
                          const std::string& noun) {
    FileText out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) out.regularFile = {st.st_dev, st.st_ino};
    // Room for one byte beyond maxBytes lets the caller see that the file is too large without
    // reading all of it; the unused bytes are trimmed after the loop.
    out.text.assign(maxBytes + 1, '\0');
    std::size_t size = 0;
    while (size < out.text.size()) {
        const ssize_t n = ::read(fd, out.text.data() + size, out.text.size() - size);
        // A read interrupted by a signal is retried rather than reported as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            return fail(escaped(name) + ": cannot read the " + noun + ": " + std::strerror(errno));
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    out.text.resize(size);
    return out;
}

Result<FileText> readFile(const std::string& path, std::size_t maxBytes, const std::string& noun,
                          Pipes pipes) {
    // O_NONBLOCK keeps open from waiting for a FIFO's writer; the file is refused afterwards
    // anyway if it is not regular.
    const int wait = pipes == Pipes::Refused ? O_NONBLOCK : 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | wait);
    if (fd < 0)
        return fail(escaped(path) + ": cannot open the " + noun + ": " + std::strerror(errno));
    if (const char* kind = notAFile(fd, pipes)) {
        ::close(fd);
        return fail(escaped(path) + ": cannot open the " + noun + ": it is " + kind +
                    ", not a file");
    }
    // The descriptor is closed whether readText succeeds or fails.
    auto text = readText(fd, path, maxBytes, noun);
    ::close(fd);
    return text;
}

Result<Script> readScript(int fd, const std::string& name) {
    const auto text = readText(fd, name, kMaxBytes, "script");
    if (!text) return fail(text.error());
    return parseScriptText(text->text, name);
}

Result<ScriptOfFile> readScriptOfFile(const std::string& path) {
    auto text = readFile(path, kMaxBytes, "script");
    if (!text) return fail(text.error());
    auto parsed = parseScriptText(text->text, path);
    if (!parsed) return fail(parsed.error());
    return ScriptOfFile{std::move(parsed).value(), text->regularFile};
}

Result<Script> loadScript(const std::string& path) {
    auto loaded = readScriptOfFile(path);
    if (!loaded) return fail(loaded.error());
    return std::move(loaded->script);
}

Result<Script> readScriptFile(const std::string& path) {
    return loadScript(path);
}

} // namespace kelvane::script
