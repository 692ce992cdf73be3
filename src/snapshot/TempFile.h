#pragma once
// An output written beside its target under a hidden temporary name and renamed over the target
// only when complete, so that a reader never sees half a file. Until then the temporary is
// removed when the object goes away, and also when the process is ended by SIGINT, SIGTERM or
// SIGHUP once installSignalCleanup() has run. A symbolic link at the target stays a link (the
// file it names is replaced), and a device or pipe is written into directly.
#include <string>

namespace kelvane::snapshot {

class TempFile {
  public:
    // Creates the temporary beside `target`. Throws Error naming `target` when it cannot.
    explicit TempFile(const std::string& target);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Where to write: the temporary, or the device or pipe itself.
    const std::string& path() const { return path_; }
    int fd() const { return fd_; }

    // Flushes the temporary to disk and renames it over the target. Throws Error on failure,
    // and the temporary is then removed as usual.
    void commit();

  private:
    void discard();

    std::string name_;   // as the user gave it, for messages
    std::string target_; // the file the rename replaces
    std::string path_;
    int fd_ = -1;
    int slot_ = -1; // in the signal handler's list
    bool committed_ = false;
    bool direct_ = false; // writing into a device or pipe, without a temporary
};

// "cannot <what> '<path>': <strerror(err)>", the tool's form of a system error.
std::string systemError(const std::string& what, const std::string& path, int err);

// Lets SIGINT, SIGTERM and SIGHUP remove the temporaries that are still open before the process
// ends as the signal would end it.
void installSignalCleanup();

} // namespace kelvane::snapshot
