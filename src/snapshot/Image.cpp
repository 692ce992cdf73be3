/*
 * Converts RGBA pixels into the RGB Image and moves Images to and from PNG through libpng's
 * simplified png_image API; writePng stores the bytes through OutputFile in one commit.
 */
#include "snapshot/Image.h"

#include "snapshot/OutputFile.h"
#include "state/Messages.h"

#include <png.h>

namespace kelvane::snapshot {

Image fromRgba(const std::uint8_t* rgba, int width, int height, Rows rows) {
    Image image{width, height, {}};
    const std::size_t w = static_cast<std::size_t>(width);
    image.rgb.resize(w * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from =
            rgba + static_cast<std::size_t>(rows == Rows::BottomUp ? height - 1 - y : y) * w * 4;
        std::uint8_t* to = image.rgb.data() + static_cast<std::size_t>(y) * w * 3;
        for (std::size_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                to[x * 3 + c] = from[x * 4 + c];
    }
    return image;
}

std::vector<std::uint8_t> encodePng(const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // The buffer starts at the largest size the PNG could need; size goes in as its capacity,
    // comes back as the bytes used, and trims the buffer below.
    std::vector<std::uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(png));
    png_alloc_size_t size = bytes.size();
    const bool encoded = png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(),
                                                   image.width * 3, nullptr) != 0;
    // Copied before png_image_free so the error can still be reported after libpng's resources are
    // released.
    const std::string pngMessage = png.message;
    png_image_free(&png);
    if (!encoded) throw Error("cannot encode the picture: " + pngMessage);
    bytes.resize(size);
    return bytes;
}

void writePng(const std::string& path, const Image& image) {
    OutputFile out(path);
    out.commit(encodePng(image));
}

Image readPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        const std::string message = png.message;
        png_image_free(&png);
        throw Error("cannot read " + quoted(path) + ": " + message);
    }
    // Set after the header is read so libpng converts whatever the file holds to 8-bit RGB;
    // PNG_IMAGE_SIZE then sizes the buffer for that format.
    png.format = PNG_FORMAT_RGB;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 takes rows packed at the width's natural stride.
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        const std::string message = png.message;
        png_image_free(&png);
        throw Error("cannot read " + quoted(path) + ": " + message);
    }
    return image;
}

} // namespace kelvane::snapshot
