#include "snapshot/TempFile.h"

#include "snapshot/Image.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::snapshot {
namespace {

// The names a signal handler may unlink; a handler can neither lock nor allocate, so the
// slots are claimed and cleared atomically and hold pointers into the TempFile's own string.
std::array<std::atomic<const char*>, 8> gOpenTemporaries{};

int claimSlot(const char* path) {
    for (std::size_t i = 0; i < gOpenTemporaries.size(); ++i) {
        const char* expected = nullptr;
        if (gOpenTemporaries[i].compare_exchange_strong(expected, path)) return static_cast<int>(i);
    }
    return -1; // more outputs at once than slots: only a signal would leave this one behind
}

extern "C" void removeTemporariesAndDie(int sig) {
    const int saved = errno;
    for (auto& slot : gOpenTemporaries)
        if (const char* path = slot.load()) ::unlink(path);
    errno = saved;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The permissions a newly created file gets from the process's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that writing `path` should replace: a symbolic link stays a link and its target
// gets the new content, also when the target does not exist yet.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string link(4096, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size())
            throw Error(systemError("write", path, n < 0 ? errno : ENAMETOOLONG));
        link.resize(static_cast<std::size_t>(n));
        current = link.front() == '/' ? link : directoryOf(current) + link;
    }
    throw Error(systemError("write", path, ELOOP));
}

} // namespace

std::string systemError(const std::string& what, const std::string& path, int err) {
    return "cannot " + what + " " + quoted(path) + ": " + std::strerror(err);
}

TempFile::TempFile(const std::string& target) : name_(target) {
    if (target.empty()) throw Error("cannot write an output file with an empty name");
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw Error(systemError("write", target, EISDIR));
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe (/dev/null, a FIFO) is written into, never replaced.
            fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0) throw Error(systemError("write", target, errno));
            path_ = target_ = target;
            direct_ = true;
            return;
        }
    }
    target_ = followLinks(target);

    // The temporary sits in the target's directory so that the rename cannot cross file
    // systems.
    const std::string dir = directoryOf(target_);
    std::string templ = dir + "." + target_.substr(dir.size()) + ".XXXXXX";
    fd_ = ::mkstemp(templ.data());
    if (fd_ < 0) throw Error(systemError("write", target, errno));
    path_ = templ;
    slot_ = claimSlot(path_.c_str());
    if (::fchmod(fd_, newFileMode()) != 0) {
        const int err = errno;
        discard();
        throw Error(systemError("write", target, err));
    }
}

TempFile::~TempFile() { discard(); }

void TempFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Unlinked before its slot is freed, so a signal in between cannot leave it behind.
    if (!committed_ && !direct_ && !path_.empty()) ::unlink(path_.c_str());
    if (slot_ >= 0) gOpenTemporaries[static_cast<std::size_t>(slot_)].store(nullptr);
    slot_ = -1;
}

void TempFile::commit() {
    // fsync reaches whatever was written to the file through any descriptor.
    if (!direct_ && ::fsync(fd_) != 0) throw Error(systemError("write", name_, errno));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw Error(systemError("write", name_, errno));
    if (!direct_ && ::rename(path_.c_str(), target_.c_str()) != 0)
        throw Error(systemError("write", name_, errno));
    committed_ = true;
    if (slot_ >= 0) gOpenTemporaries[static_cast<std::size_t>(slot_)].store(nullptr);
    slot_ = -1;
}

void installSignalCleanup() {
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

} // namespace kelvane::snapshot
