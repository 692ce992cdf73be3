#include "snapshot/OutputFile.h"

#include "snapshot/Image.h"
#include "state/Messages.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelvane::snapshot {
namespace {

std::string systemError(const std::string& what, const std::string& path, int err) {
    return "cannot " + what + " " + quoted(path) + ": " + std::strerror(err);
}

// ---- Clean-up on SIGINT, SIGTERM and SIGHUP ------------------------------------------------
// The handler may only make async-signal-safe calls, so the paths to remove are kept ready in
// static storage. Entries are added and dropped as a stack while the signals are held off.

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kMaxDoomed = 128;
struct Doomed {
    char path[PATH_MAX];
    bool dir;
};
Doomed gDoomed[kMaxDoomed];
volatile std::sig_atomic_t gDoomedCount = 0;

extern "C" void removeAndRaise(int sig) {
    for (int i = gDoomedCount; i-- > 0;) // files before the folders that hold them
        gDoomed[i].dir ? ::rmdir(gDoomed[i].path) : ::unlink(gDoomed[i].path);
    ::raise(sig); // SA_RESETHAND has restored the default action: the program ends as it would
}

// Holds the clean-up signals off for its lifetime.
class SignalHold {
  public:
    SignalHold() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kCleanupSignals)
            sigaddset(&set, sig);
        ::sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalHold() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

  private:
    sigset_t old_;
};

void installHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int sig : kCleanupSignals) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue; // e.g. under nohup: stay deaf to it
        struct sigaction act {};
        act.sa_handler = removeAndRaise;
        act.sa_flags = SA_RESETHAND;
        sigemptyset(&act.sa_mask);
        for (int s : kCleanupSignals)
            sigaddset(&act.sa_mask, s);
        ::sigaction(sig, &act, nullptr);
    }
}

// Adds a path to remove on a signal; call with the signals held off. Returns its place.
int doom(const std::string& path, bool dir) {
    if (gDoomedCount >= kMaxDoomed || path.size() >= PATH_MAX) return gDoomedCount;
    installHandlers();
    std::memcpy(gDoomed[gDoomedCount].path, path.c_str(), path.size() + 1);
    gDoomed[gDoomedCount].dir = dir;
    const int place = gDoomedCount;
    gDoomedCount = place + 1; // only now may the handler see the entry
    return place;
}

// Drops the entries from `place` on; call with the signals held off.
void spare(int place) {
    if (place >= 0 && place < gDoomedCount) gDoomedCount = place;
}

// ---- Paths ------------------------------------------------------------------------------

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// /dev/stdout and its kin name a descriptor the process already holds (which may be a pipe
// with no path at all): they are written through that descriptor.
std::optional<int> descriptorAlias(const std::string& path) {
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.rfind(prefix, 0) != 0) continue;
        const std::string digits = path.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoi(digits);
    }
    return std::nullopt;
}

struct Target {
    std::string path;
    std::optional<int> fd;
    bool exists = false;
    struct stat st {};
};

// Follows symbolic links to the file the content belongs in.
Target resolve(const std::string& given) {
    Target t;
    t.path = given;
    for (int hops = 0; hops < 40; ++hops) {
        if ((t.fd = descriptorAlias(t.path))) return t;
        if (::lstat(t.path.c_str(), &t.st) != 0) {
            if (errno != ENOENT) throw Error(systemError("write", given, errno));
            return t; // a new file, or a link to one yet to be made
        }
        if (!S_ISLNK(t.st.st_mode)) {
            t.exists = true;
            return t;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(t.path.c_str(), link.data(), link.size());
        if (n < 0) throw Error(systemError("write", given, errno));
        link.resize(static_cast<std::size_t>(n));
        t.path = link.front() == '/' ? link : folderOf(t.path) + link;
    }
    throw Error(systemError("write", given, ELOOP));
}

// The permissions a newly created file gets from the process's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void writeAll(int fd, std::span<const std::uint8_t> bytes, const std::string& shown) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Error(systemError("write", shown, n < 0 ? errno : EIO));
        done += static_cast<std::size_t>(n);
    }
}

void syncAndClose(int fd, const std::string& shown) {
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL; // EINVAL: nothing to sync
    const int err = errno;
    if (::close(fd) != 0) throw Error(systemError("write", shown, errno));
    if (!synced) throw Error(systemError("write", shown, err));
}

} // namespace

// ---- OutputFile -------------------------------------------------------------------------

OutputFile::OutputFile(const std::string& path) : shown_(path) {
    if (path.empty()) throw Error("cannot write an output file with an empty name");
    const Target t = resolve(path);
    target_ = t.path;
    if (t.fd) {
        struct stat st {};
        if (::fstat(*t.fd, &st) != 0) throw Error(systemError("write", path, errno));
        kind_ = Kind::Direct;
        fd_ = *t.fd;
        ownsFd_ = false;
        return;
    }
    if (t.exists && S_ISDIR(t.st.st_mode)) throw Error(systemError("write", path, EISDIR));
    if (t.exists && (!S_ISREG(t.st.st_mode) || t.st.st_nlink > 1)) {
        kind_ = S_ISREG(t.st.st_mode) ? Kind::InPlace : Kind::Direct;
        fd_ = ::open(t.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) throw Error(systemError("write", path, errno));
        return;
    }

    makeTemporary(fd_, temp_, registered_);
    if (t.exists) {
        // Owner first: changing it clears the set-id bits the mode may hold. Only root may give
        // a file away; anyone else keeps the new owner.
        if (::fchown(fd_, t.st.st_uid, t.st.st_gid) != 0)
            (void)::fchown(fd_, static_cast<uid_t>(-1), t.st.st_gid);
    }
    if (::fchmod(fd_, t.exists ? t.st.st_mode & 07777 : newFileMode()) != 0)
        throw Error(systemError("write", path, errno));
}

void OutputFile::makeTemporary(int& fd, std::string& path, int& registered) {
    // A short name: the target's own may already be as long as the file system allows.
    std::string templ = folderOf(target_) + ".kvXXXXXX";
    SignalHold hold;
    fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) throw Error(systemError("write", shown_, errno));
    path = templ;
    registered = doom(path, false);
}

OutputFile::~OutputFile() {
    if (fd_ >= 0 && ownsFd_) ::close(fd_);
    if (streamFd_ >= 0) ::close(streamFd_);
    SignalHold hold;
    for (const auto& [temp, place] :
         {std::pair{temp_, registered_}, {streamTemp_, streamRegistered_}})
        if (!temp.empty()) ::unlink(temp.c_str());
    // The later entry first: dropping a place drops everything added after it.
    spare(streamRegistered_);
    spare(registered_);
}

const std::string& OutputFile::streamPath() {
    if (!streamPath_.empty()) return streamPath_;
    switch (kind_) {
    case Kind::Replace: streamPath_ = temp_; break;
    case Kind::InPlace:
        makeTemporary(streamFd_, streamTemp_, streamRegistered_);
        streamPath_ = streamTemp_;
        break;
    case Kind::Direct:
        // A descriptor without a path of its own (a pipe on standard output) is reached
        // through the process's own view of it.
        streamPath_ = ownsFd_ ? target_ : "/dev/fd/" + std::to_string(fd_);
        break;
    }
    return streamPath_;
}

int OutputFile::streamFd() {
    streamPath();
    return kind_ == Kind::InPlace ? streamFd_ : fd_;
}

void OutputFile::commitWritten() {
    streamPath();
    if (kind_ != Kind::InPlace) {
        // What the writer wrote is already in place, or in the temporary: nothing to add.
        commit({});
        return;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(streamFd_, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Error(systemError("write", shown_, errno));
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        at += n;
    }
    commit(bytes);
}

void OutputFile::commit(std::span<const std::uint8_t> bytes) {
    switch (kind_) {
    case Kind::Direct:
        writeAll(fd_, bytes, shown_);
        if (ownsFd_) {
            const int fd = fd_;
            fd_ = -1;
            if (::close(fd) != 0) throw Error(systemError("write", shown_, errno));
        }
        return;
    case Kind::InPlace: {
        // Reserve the space first: a full disk must fail before the first old byte changes.
        if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
            errno != EOPNOTSUPP && errno != ENOSYS)
            throw Error(systemError("write", shown_, errno));
        SignalHold hold; // an interrupt waits until the file is whole again
        writeAll(fd_, bytes, shown_);
        if (::ftruncate(fd_, static_cast<off_t>(bytes.size())) != 0)
            throw Error(systemError("write", shown_, errno));
        const int fd = fd_;
        fd_ = -1;
        syncAndClose(fd, shown_);
        return;
    }
    case Kind::Replace: {
        writeAll(fd_, bytes, shown_);
        const int fd = fd_;
        fd_ = -1;
        syncAndClose(fd, shown_);
        SignalHold hold;
        if (::rename(temp_.c_str(), target_.c_str()) != 0)
            throw Error(systemError("write", shown_, errno));
        spare(registered_);
        temp_.clear();
        return;
    }
    }
}

// ---- OutputFolder -----------------------------------------------------------------------

OutputFolder::OutputFolder(const std::string& dir, std::vector<std::string> names)
    : dir_(dir.find_last_not_of('/') == std::string::npos
               ? std::string("/")
               : dir.substr(0, dir.find_last_not_of('/') + 1) + "/"),
      names_(std::move(names)), written_(names_.size(), false) {
    SignalHold hold;
    if (::mkdir(dir.c_str(), 0777) == 0) {
        createdDir_ = true;
        registered_ = doom(dir, true);
    } else {
        const int err = errno;
        struct stat st {};
        if (err != EEXIST || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            throw Error(systemError("create the directory", dir, err == EEXIST ? ENOTDIR : err));
    }
    try {
        for (const std::string& name : names_) {
            struct stat st {};
            if (::lstat((dir_ + name).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
                throw Error("cannot write " + quoted(dir_ + name) +
                            ": something other than a picture file has this name");
        }
        std::string templ = dir_ + ".kvXXXXXX";
        if (!::mkdtemp(templ.data())) throw Error(systemError("write into", dir, errno));
        temp_ = templ + "/";
        const int place = doom(templ, true);
        if (registered_ < 0) registered_ = place;
        for (const std::string& name : names_)
            doom(temp_ + name, false);
    } catch (...) {
        if (createdDir_) ::rmdir(dir.c_str());
        spare(registered_);
        throw;
    }
}

OutputFolder::~OutputFolder() {
    if (committed_) return;
    SignalHold hold;
    for (const std::string& name : names_) {
        ::unlink((temp_ + name).c_str());
        ::unlink((temp_ + "old-" + name).c_str());
    }
    ::rmdir(temp_.c_str());
    if (createdDir_) ::rmdir(dir_.c_str());
    spare(registered_);
}

void OutputFolder::write(std::size_t index, std::span<const std::uint8_t> bytes) {
    const std::string path = temp_ + names_.at(index);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, newFileMode());
    if (fd < 0) throw Error(systemError("write", dir_ + names_[index], errno));
    try {
        writeAll(fd, bytes, dir_ + names_[index]);
    } catch (...) {
        ::close(fd);
        throw;
    }
    syncAndClose(fd, dir_ + names_[index]);
    written_[index] = true;
}

void OutputFolder::commit() {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (!written_[i]) throw Error("cannot write " + quoted(dir_ + names_[i]) + ": not drawn");
    SignalHold hold; // the files move in together
    // A hard link to each old file lets a failed move put everything back.
    std::vector<bool> kept(names_.size(), false), fresh(names_.size(), false);
    for (std::size_t i = 0; i < names_.size(); ++i) {
        kept[i] = ::link((dir_ + names_[i]).c_str(), (temp_ + "old-" + names_[i]).c_str()) == 0;
        fresh[i] = !kept[i] && errno == ENOENT;
    }
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (::rename((temp_ + names_[i]).c_str(), (dir_ + names_[i]).c_str()) == 0) continue;
        const int err = errno;
        for (std::size_t j = 0; j < i; ++j) {
            if (kept[j])
                ::rename((temp_ + "old-" + names_[j]).c_str(), (dir_ + names_[j]).c_str());
            else if (fresh[j])
                ::unlink((dir_ + names_[j]).c_str());
        }
        throw Error(systemError("write", dir_ + names_[i], err));
    }
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (kept[i]) ::unlink((temp_ + "old-" + names_[i]).c_str());
    ::rmdir(temp_.c_str());
    spare(registered_);
    committed_ = true;
}

} // namespace kelvane::snapshot
