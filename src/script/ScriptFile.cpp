#include "script/ScriptFile.h"

#include "script/ScriptParser.h"
#include "state/Messages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::script {

std::variant<Script, std::string> readScript(int fd, const std::string& name) {
    // One byte beyond the limit is enough to know the script is too large.
    std::string text(kMaxBytes + 1, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t n = ::read(fd, text.data() + size, text.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return escaped(name) + ": cannot read the script: " + std::strerror(errno);
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    text.resize(size);
    return parseScript(text, name);
}

std::variant<Script, std::string> readScriptFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return escaped(path) + ": cannot open the script: " + std::strerror(errno);
    struct stat st {};
    const char* kind = nullptr;
    if (::fstat(fd, &st) != 0)
        kind = "something that cannot be examined";
    else if (S_ISDIR(st.st_mode))
        kind = "a folder";
    else if (S_ISFIFO(st.st_mode))
        kind = "a named pipe (FIFO)";
    else if (S_ISSOCK(st.st_mode))
        kind = "a socket";
    else if (!S_ISREG(st.st_mode))
        kind = "a device";
    if (kind) {
        ::close(fd);
        return escaped(path) + ": cannot open the script: it is " + kind + ", not a file";
    }
    auto result = readScript(fd, path);
    ::close(fd);
    return result;
}

} // namespace kelvane::script
