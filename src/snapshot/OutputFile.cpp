#include "snapshot/OutputFile.h"

#include "snapshot/Image.h"
#include "state/Messages.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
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
// A staging folder is removed with everything in it, so one entry covers any number of frames.
enum class DoomedKind { File, Folder, Tree };
struct Doomed {
    char path[PATH_MAX];
    DoomedKind kind;
};
Doomed gDoomed[kMaxDoomed];
volatile std::sig_atomic_t gDoomedCount = 0;

// Empties a folder of plain files with async-signal-safe calls only (no opendir: it allocates).
void emptyFolder(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct Entry {
        std::uint64_t ino;
        std::int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
    };
    alignas(8) char buffer[8192];
    // Removing entries while reading them may skip some: read again until a pass removes none.
    for (bool removed = true; removed;) {
        removed = false;
        ::lseek(fd, 0, SEEK_SET);
        for (;;) {
            const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                const auto* e = reinterpret_cast<const Entry*>(buffer + at);
                at += e->reclen;
                const char* name = e->name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                removed = ::unlinkat(fd, name, 0) == 0 || removed;
            }
        }
    }
    ::close(fd);
}

extern "C" void removeAndRaise(int sig) {
    for (int i = gDoomedCount; i-- > 0;) { // files before the folders that hold them
        const Doomed& d = gDoomed[i];
        if (d.kind == DoomedKind::Tree) emptyFolder(d.path);
        d.kind == DoomedKind::File ? ::unlink(d.path) : ::rmdir(d.path);
    }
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
int doom(const std::string& path, DoomedKind kind) {
    if (gDoomedCount >= kMaxDoomed || path.size() >= PATH_MAX) return gDoomedCount;
    installHandlers();
    std::memcpy(gDoomed[gDoomedCount].path, path.c_str(), path.size() + 1);
    gDoomed[gDoomedCount].kind = kind;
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

// A link planted by another user in a shared folder such as /tmp may point at any file of
// ours. The kernel refuses to follow those when protected_symlinks is on; links are followed
// by hand here, so the same rule is applied whatever the system's setting: a link in a sticky
// folder that everyone may write is followed only when it is the follower's or the folder's.
void checkMayFollow(const std::string& link, uid_t linkOwner, const std::string& shown) {
    const std::string folder = folderOf(link);
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return;
    if ((st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH) && linkOwner != ::geteuid() &&
        linkOwner != st.st_uid)
        throw Error("cannot write " + quoted(shown) + ": the symbolic link " + quoted(link) +
                    " belongs to another user in a folder that everyone may write to; it is "
                    "not followed");
}

// The message when no file can be made in `folder`: a writable file in a folder that is not
// writable is denied for the folder's sake, which the bare "Permission denied" hides.
std::string stagingError(const std::string& shown, const std::string& folder, int err) {
    if (err == EACCES || err == EPERM || err == EROFS)
        return "cannot write " + quoted(shown) + ": the folder " +
               quoted(folder.empty() ? "." : folder) + " is not writable (" + std::strerror(err) +
               ")";
    return systemError("write", shown, err);
}

} // namespace

// /dev/stdout and its kin name a descriptor the process already holds (which may be a pipe
// with no path at all): they are written through that descriptor.
std::optional<int> descriptorAlias(const std::string& path) {
    if (path == "/dev/stdout" || path == "-") return 1;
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

namespace {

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
        checkMayFollow(t.path, t.st.st_uid, given);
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

// Gives a new file the owner and permissions of the one it replaces (or the umask's for a new
// one). Owner first: changing it clears the set-id bits the mode may hold. Only root may give
// a file away; anyone else keeps the new owner.
void takeOwnerAndMode(int fd, const struct stat* old, const std::string& shown) {
    if (old && ::fchown(fd, old->st_uid, old->st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    if (::fchmod(fd, old ? old->st_mode & 07777 : newFileMode()) != 0)
        throw Error(systemError("write", shown, errno));
}

// Replaces the content of an open file in place (for a file with several names). The space is
// reserved first: a full disk must fail before the first old byte changes. Call with the
// clean-up signals held off, so an interrupt waits until the file is whole again.
void rewriteInPlace(int fd, std::span<const std::uint8_t> bytes, const std::string& shown) {
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        throw Error(systemError("write", shown, errno));
    if (::lseek(fd, 0, SEEK_SET) < 0) throw Error(systemError("write", shown, errno));
    writeAll(fd, bytes, shown);
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        throw Error(systemError("write", shown, errno));
    if (::fsync(fd) != 0 && errno != EINVAL) throw Error(systemError("write", shown, errno));
}

std::vector<std::uint8_t> readAll(int fd, const std::string& shown) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Error(systemError("read", shown, errno));
        if (n == 0) return bytes;
        bytes.insert(bytes.end(), chunk, chunk + n);
        at += n;
    }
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
        id_ = {st.st_dev, st.st_ino};
        kind_ = Kind::Direct;
        fd_ = *t.fd;
        ownsFd_ = false;
        return;
    }
    if (t.exists && S_ISDIR(t.st.st_mode)) throw Error(systemError("write", path, EISDIR));
    if (t.exists) id_ = {t.st.st_dev, t.st.st_ino};
    if (t.exists && (!S_ISREG(t.st.st_mode) || t.st.st_nlink > 1)) {
        kind_ = S_ISREG(t.st.st_mode) ? Kind::InPlace : Kind::Direct;
        fd_ = ::open(t.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) throw Error(systemError("write", path, errno));
        return;
    }

    makeTemporary(fd_, temp_, registered_);
    takeOwnerAndMode(fd_, t.exists ? &t.st : nullptr, path);
}

void OutputFile::makeTemporary(int& fd, std::string& path, int& registered) {
    // A short name: the target's own may already be as long as the file system allows.
    std::string templ = folderOf(target_) + ".kvXXXXXX";
    SignalHold hold;
    fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) throw Error(stagingError(shown_, folderOf(target_), errno));
    path = templ;
    registered = doom(path, DoomedKind::File);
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

bool outputIs(const std::string& path, dev_t device, ino_t inode) {
    struct stat st {};
    const std::optional<int> fd = descriptorAlias(path);
    if ((fd ? ::fstat(*fd, &st) : ::stat(path.c_str(), &st)) != 0) return false;
    return st.st_dev == device && st.st_ino == inode;
}

bool OutputFile::holds(dev_t device, ino_t inode) const {
    return id_ && id_->first == device && id_->second == inode;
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
    const std::vector<std::uint8_t> bytes = readAll(streamFd_, shown_);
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
        SignalHold hold;
        rewriteInPlace(fd_, bytes, shown_);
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

namespace {

// Applies the shared-folder rule to each link that names the folder itself.
void checkFolderLinks(std::string path) {
    const std::string shown = path;
    for (int hops = 0; hops < 40; ++hops) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
        checkMayFollow(path, st.st_uid, shown);
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0) return; // the kernel reports it when the folder is used
        link.resize(static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : folderOf(path) + link;
    }
}

} // namespace

OutputFolder::OutputFolder(const std::string& dir, std::vector<std::string> names,
                           const std::function<bool(std::string_view)>& oldMember)
    : dir_(dir.find_last_not_of('/') == std::string::npos
               ? std::string("/")
               : dir.substr(0, dir.find_last_not_of('/') + 1) + "/"),
      names_(std::move(names)), written_(names_.size(), false), old_(names_.size()) {
    checkFolderLinks(dir);
    SignalHold hold;
    if (::mkdir(dir.c_str(), 0777) == 0) {
        createdDir_ = true;
        registered_ = doom(dir, DoomedKind::Folder);
    } else {
        const int err = errno;
        struct stat st {};
        if (err != EEXIST || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            throw Error(systemError("create the directory", dir, err == EEXIST ? ENOTDIR : err));
    }
    try {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            struct stat st {};
            if (::lstat((dir_ + names_[i]).c_str(), &st) != 0) continue;
            if (!S_ISREG(st.st_mode))
                throw Error("cannot write " + quoted(dir_ + names_[i]) +
                            ": something other than a picture file has this name");
            old_[i] = st;
        }
        if (oldMember && !createdDir_) findStale(oldMember);
        std::string templ = dir_ + ".kvXXXXXX";
        if (!::mkdtemp(templ.data())) throw Error(stagingError(dir, dir_, errno));
        temp_ = templ + "/";
        const int place = doom(templ, DoomedKind::Tree);
        if (registered_ < 0) registered_ = place;
    } catch (...) {
        if (createdDir_) ::rmdir(dir.c_str());
        spare(registered_);
        throw;
    }
}

void OutputFolder::findStale(const std::function<bool(std::string_view)>& oldMember) {
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(dir_.c_str()), &::closedir);
    if (!folder) throw Error(systemError("read", dir_, errno));
    while (const dirent* e = ::readdir(folder.get())) {
        const std::string name = e->d_name;
        struct stat st {};
        if (!oldMember(name) || std::find(names_.begin(), names_.end(), name) != names_.end() ||
            ::lstat((dir_ + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        stale_.push_back(name);
    }
}

OutputFolder::~OutputFolder() {
    if (committed_) return;
    SignalHold hold;
    emptyFolder(temp_.c_str());
    ::rmdir(temp_.c_str());
    if (createdDir_) ::rmdir(dir_.c_str());
    spare(registered_);
}

void OutputFolder::write(std::size_t index, std::span<const std::uint8_t> bytes) {
    const std::string shown = dir_ + names_.at(index);
    const int fd =
        ::open((temp_ + names_[index]).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw Error(systemError("write", shown, errno));
    try {
        takeOwnerAndMode(fd, old_[index] ? &*old_[index] : nullptr, shown);
        writeAll(fd, bytes, shown);
    } catch (...) {
        ::close(fd);
        throw;
    }
    syncAndClose(fd, shown);
    written_[index] = true;
}

bool OutputFolder::holds(dev_t device, ino_t inode) const {
    for (const auto& old : old_)
        if (old && old->st_dev == device && old->st_ino == inode) return true;
    for (const std::string& name : stale_) {
        struct stat st {};
        if (::stat((dir_ + name).c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode)
            return true;
    }
    return false;
}

void OutputFolder::commit() {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (!written_[i]) throw Error("cannot write " + quoted(dir_ + names_[i]) + ": not drawn");
    SignalHold hold; // the files move in together

    // A frame with other names is rewritten in place, so every name keeps showing it; its old
    // content is kept to put back should a later step fail.
    struct InPlace {
        std::size_t index;
        int fd;
        std::vector<std::uint8_t> old, fresh;
        bool written = false;
    };
    std::vector<InPlace> inPlace;
    auto closeInPlace = [&] {
        for (InPlace& f : inPlace)
            if (f.fd >= 0) ::close(f.fd);
    };
    try {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (!old_[i] || old_[i]->st_nlink < 2) continue;
            const std::string shown = dir_ + names_[i];
            InPlace f{i, ::open(shown.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC), {}, {}};
            if (f.fd < 0) throw Error(systemError("write", shown, errno));
            inPlace.push_back(std::move(f));
            InPlace& g = inPlace.back();
            g.old = readAll(g.fd, shown);
            const int staged = ::open((temp_ + names_[i]).c_str(), O_RDONLY | O_CLOEXEC);
            if (staged < 0) throw Error(systemError("write", shown, errno));
            try {
                g.fresh = readAll(staged, shown);
            } catch (...) {
                ::close(staged);
                throw;
            }
            ::close(staged);
        }
    } catch (...) {
        closeInPlace();
        throw;
    }
    auto isInPlace = [&](std::size_t i) { return old_[i] && old_[i]->st_nlink >= 2; };

    // A hard link to each old file lets a failed step put everything back.
    std::vector<bool> kept(names_.size(), false), fresh(names_.size(), false), moved(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (isInPlace(i)) continue;
        kept[i] = ::link((dir_ + names_[i]).c_str(), (temp_ + "old-" + names_[i]).c_str()) == 0;
        fresh[i] = !kept[i] && errno == ENOENT;
    }
    std::vector<bool> staleGone(stale_.size(), false); // and kept for putting back
    auto undo = [&] {
        for (std::size_t j = 0; j < names_.size(); ++j) {
            if (!moved[j]) continue;
            if (kept[j])
                ::rename((temp_ + "old-" + names_[j]).c_str(), (dir_ + names_[j]).c_str());
            else if (fresh[j])
                ::unlink((dir_ + names_[j]).c_str());
        }
        for (std::size_t j = 0; j < stale_.size(); ++j)
            if (staleGone[j])
                ::rename((temp_ + "old-" + stale_[j]).c_str(), (dir_ + stale_[j]).c_str());
        for (InPlace& f : inPlace)
            if (f.written) {
                try {
                    rewriteInPlace(f.fd, f.old, dir_ + names_[f.index]);
                } catch (const Error&) {
                }
            }
        closeInPlace();
    };
    auto fail = [&](const std::string& name, int err) {
        undo();
        throw Error(systemError("write", dir_ + name, err));
    };
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (isInPlace(i)) continue;
        if (::rename((temp_ + names_[i]).c_str(), (dir_ + names_[i]).c_str()) != 0)
            fail(names_[i], errno);
        moved[i] = true;
    }
    // Frames of an older, longer set that this one does not have go too.
    for (std::size_t j = 0; j < stale_.size(); ++j) {
        const std::string old = dir_ + stale_[j];
        // Without a link to put it back (another user's file may refuse one) it goes anyway:
        // only a failed in-place rewrite could still call the set back.
        const bool kept = ::link(old.c_str(), (temp_ + "old-" + stale_[j]).c_str()) == 0;
        if (::unlink(old.c_str()) != 0) fail(stale_[j], errno);
        staleGone[j] = kept;
    }
    for (InPlace& f : inPlace) {
        try {
            f.written = true;
            rewriteInPlace(f.fd, f.fresh, dir_ + names_[f.index]);
        } catch (const Error&) {
            undo();
            throw;
        }
    }
    closeInPlace();
    emptyFolder(temp_.c_str());
    ::rmdir(temp_.c_str());
    spare(registered_);
    committed_ = true;
}

} // namespace kelvane::snapshot
