#pragma once
// An 8-bit RGB picture and its PNG form. Writing never leaves a half-written file behind (see
// OutputFile.h).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvane::snapshot {

// A failure the user must hear about, with a message that names the problem.
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // rows top to bottom, 3 bytes a pixel

    const std::uint8_t* pixel(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
};

// The picture in 4-byte RGBA pixels, rows top to bottom or (as GL reads them) bottom to top;
// alpha is dropped: on screen the window shows the colour channels alone.
enum class Rows { TopDown, BottomUp };
Image fromRgba(const std::uint8_t* rgba, int width, int height, Rows rows);

// The PNG file's bytes. Throws Error when the picture cannot be encoded.
std::vector<std::uint8_t> encodePng(const Image& image);

// Throws Error when the file cannot be written; the target is then left as it was.
void writePng(const std::string& path, const Image& image);

// Throws Error when the file cannot be read or is no PNG.
Image readPng(const std::string& path);

} // namespace kelvane::snapshot
