#include "state/Messages.h"

#include <cstdint>
#include <cstdio>

namespace kelvane {
namespace {

// The length of the valid UTF-8 sequence at the start of `s` and its code point, or 0 when the
// bytes there are no valid UTF-8 (overlong forms and surrogates included).
std::size_t decode(std::string_view s, std::uint32_t& cp) {
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t len = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        len = 2, least = 0x80, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, least = 0x800, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, least = 0x10000, cp = lead & 0x07;
    } else {
        return 0;
    }
    if (s.size() < len) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto cont = static_cast<unsigned char>(s[k]);
        if ((cont & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cont & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Characters that are invisible or change how the rest of the line shows: C0 and C1 controls,
// DEL, and the bidirectional and line-separating formats.
bool isControl(std::uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

} // namespace

std::string escaped(std::string_view text) {
    std::string out;
    std::size_t shown = 0, i = 0;
    char buf[16];
    while (i < text.size()) {
        if (shown == kShownLength) {
            out += "... (" + std::to_string(text.size()) + " bytes)";
            break;
        }
        std::uint32_t cp = 0;
        const std::size_t len = decode(text.substr(i), cp);
        if (len == 0) {
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += buf;
            ++i;
        } else {
            if (cp == '\n') {
                out += "\\n";
            } else if (cp == '\t') {
                out += "\\t";
            } else if (cp == '\r') {
                out += "\\r";
            } else if (cp == '\\') {
                out += "\\\\";
            } else if (cp < 0x80 && isControl(cp)) {
                std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(cp));
                out += buf;
            } else if (isControl(cp)) {
                std::snprintf(buf, sizeof buf, "\\u{%04X}", static_cast<unsigned>(cp));
                out += buf;
            } else {
                out.append(text.substr(i, len));
            }
            i += len;
        }
        ++shown;
    }
    return out;
}

std::string quoted(std::string_view text) { return "'" + escaped(text) + "'"; }

} // namespace kelvane
