#include "snapshot/FrameSink.h"

#include "snapshot/Snapshot.h"
#include "snapshot/TempFile.h"

#include <cerrno>
#include <sys/stat.h>

namespace kelvane::snapshot {

PngSequenceWriter::PngSequenceWriter(std::string dir) : dir_(std::move(dir)) {
    if (::mkdir(dir_.c_str(), 0777) == 0) return;
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(dir_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    throw Error(systemError("create the directory", dir_, err == EEXIST ? ENOTDIR : err));
}

void PngSequenceWriter::write(const Image& frame) {
    writePng(dir_ + "/" + sequenceFrameName(next_), frame);
    ++next_;
}

} // namespace kelvane::snapshot
