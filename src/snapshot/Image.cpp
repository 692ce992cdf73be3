#include "snapshot/Image.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::snapshot {
namespace {

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string systemError(const std::string& what, const std::string& path, int err) {
    return "cannot " + what + " " + quoted(path) + ": " + std::strerror(err);
}

// The permissions a newly created file gets from the process's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Removes the temporary file unless it has been renamed into place.
struct TempFile {
    std::string path;
    int fd = -1;
    bool kept = false;
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!kept && !path.empty()) ::unlink(path.c_str());
    }
};

} // namespace

void writePng(const std::string& path, const Image& image) {
    if (path.empty()) throw Error("cannot write an output file with an empty name");

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(png));
    png_alloc_size_t size = bytes.size();
    const bool encoded = png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(),
                                                   image.width * 3, nullptr) != 0;
    const std::string pngMessage = png.message;
    png_image_free(&png);
    if (!encoded) throw Error("cannot encode " + quoted(path) + ": " + pngMessage);

    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw Error(systemError("write", path, EISDIR));

    // The temporary file sits in the target's directory so that the rename cannot cross
    // file systems.
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    TempFile tmp;
    std::string templ = dir + "." + base + ".XXXXXX";
    tmp.fd = ::mkstemp(templ.data());
    if (tmp.fd < 0) throw Error(systemError("write", path, errno));
    tmp.path = templ;
    if (::fchmod(tmp.fd, newFileMode()) != 0) throw Error(systemError("write", path, errno));

    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(tmp.fd, bytes.data() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Error(systemError("write", path, n < 0 ? errno : EIO));
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(tmp.fd) != 0) throw Error(systemError("write", path, errno));
    const int fd = tmp.fd;
    tmp.fd = -1;
    if (::close(fd) != 0) throw Error(systemError("write", path, errno));
    if (::rename(tmp.path.c_str(), path.c_str()) != 0)
        throw Error(systemError("write", path, errno));
    tmp.kept = true;
}

Image readPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        const std::string message = png.message;
        png_image_free(&png);
        throw Error("cannot read " + quoted(path) + ": " + message);
    }
    png.format = PNG_FORMAT_RGB;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        const std::string message = png.message;
        png_image_free(&png);
        throw Error("cannot read " + quoted(path) + ": " + message);
    }
    return image;
}

} // namespace kelvane::snapshot
