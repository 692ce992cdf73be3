#pragma once
// The snapshot tool's outputs, written as the user means them and never left half-written.
//
// - A regular file, or a name that does not exist yet, gets the new content in a short hidden
//   temporary file (.kvXXXXXX) in its own folder, renamed over it only when complete. The old
//   file's permissions, and its owner where the process may set it, carry over.
// - A regular file with more than one hard link is rewritten in place, so that every name
//   keeps showing the one file. Its space is reserved and the signals below are held off
//   first, so a full disk or an interrupt leaves the old content whole.
// - A symbolic link is followed: its target is written as above, in the target's folder.
// - A device, FIFO or socket, and /dev/stdout ("-" too), /dev/stderr and /dev/fd/N, are
//   written directly.
//
// A symbolic link in a sticky folder that everyone may write to (such as /tmp) is followed
// only when it belongs to this user or to the folder's owner, as the kernel's protected
// symlinks rule has it, whatever the system's setting.
//
// SIGINT, SIGTERM and SIGHUP remove the temporary files before the program ends.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace kelvane::snapshot {

class OutputFile {
  public:
    // Opens the output (a FIFO waits for its reader). Throws Error when it cannot be written;
    // nothing has changed then.
    explicit OutputFile(const std::string& path);
    ~OutputFile(); // an uncommitted output stays as it was
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes the whole content and puts it in place. Throws Error when that fails; the old
    // content then stays.
    void commit(std::span<const std::uint8_t> bytes);

    // For a writer that produces the content itself (a video encoder): it writes to
    // streamPath() (the temporary, or the device or pipe itself), then commitWritten() puts it
    // in place as commit() would. An output with several hard links is gathered in a temporary
    // too and copied in at the end.
    const std::string& streamPath();
    int streamFd(); // the descriptor behind streamPath(), e.g. to ask whether it can seek
    void commitWritten();

    // A device, pipe or descriptor written as it comes: a writer must not reopen it by a name
    // (that would truncate what came before) nor seek in it.
    bool isStream() const { return kind_ == Kind::Direct; }

    // Whether the output is this file (an input must not be overwritten).
    bool holds(dev_t device, ino_t inode) const;

  private:
    enum class Kind { Direct, InPlace, Replace };
    void makeTemporary(int& fd, std::string& path, int& registered);
    std::optional<std::pair<dev_t, ino_t>> id_; // the file written, when it exists
    std::string shown_;                         // the path as the user gave it
    std::string target_;                        // the file the content lands in
    std::string temp_;                          // Replace: the temporary file
    Kind kind_ = Kind::Replace;
    int fd_ = -1;
    bool ownsFd_ = true;
    int registered_ = -1; // the temporary file's place in the signal clean-up list
    std::string streamPath_;
    int streamFd_ = -1; // InPlace while streaming: the temporary gathering the content
    std::string streamTemp_;
    int streamRegistered_ = -1;
};

// The descriptor that /dev/stdout ("-" too), /dev/stderr, /dev/fd/N or /proc/self/fd/N names,
// which the process holds already; opening such a name again would open a FIFO anew (and wait
// for a writer) or truncate a file.
std::optional<int> descriptorAlias(const std::string& path);

// Whether writing to `path` would change this file (through links and descriptors too).
bool outputIs(const std::string& path, dev_t device, ino_t inode);

// A set of files that replaces its old versions in a folder all together, or not at all. The
// files are written into a hidden folder inside it and moved into place only by commit(). Each
// replaced file keeps its permissions, its owner where the process may set it, and its hard
// links (such a file is rewritten in place). Files of an older set that the new one does not
// have (those `oldMember` names) go at the same moment.
//
// SIGINT, SIGTERM and SIGHUP remove the hidden folder, whatever it holds, and `dir` when it
// was made here. SIGKILL cannot be caught: it may leave the hidden folder (.kvXXXXXX).
class OutputFolder {
  public:
    // Makes `dir` when missing. Throws Error when it cannot be made or when a name in it is
    // taken by something other than a regular file.
    OutputFolder(const std::string& dir, std::vector<std::string> names,
                 const std::function<bool(std::string_view)>& oldMember = {});
    ~OutputFolder(); // without commit() the folder stays as it was
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    void write(std::size_t index, std::span<const std::uint8_t> bytes);
    // Moves every file into place. Throws Error (with the folder as it was) when that fails.
    void commit();

    // Whether the set would replace or remove this file (an input must not be among them).
    bool holds(dev_t device, ino_t inode) const;

  private:
    void findStale(const std::function<bool(std::string_view)>& oldMember);
    std::string dir_;
    std::string temp_;
    std::vector<std::string> names_;
    std::vector<bool> written_;
    std::vector<std::optional<struct stat>> old_; // the files the names hold now
    std::vector<std::string> stale_;              // files of an older set to remove
    bool createdDir_ = false;
    bool committed_ = false;
    int registered_ = -1;
};

} // namespace kelvane::snapshot
