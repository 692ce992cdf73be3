/*
 * Builds JSON text in one string, appended in call order. Each key, value or opening bracket first
 * calls comma(), which puts a separator unless fresh_ marks the spot right after an opening
 * bracket or a key. Nothing checks the nesting, so callers must pair open and close and give each
 * object member a key first.
 */
#include "state/Json.h"

#include <cmath>
#include <cstdio>

namespace kelvane {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

Json& Json::value(double x) {
    if (!std::isfinite(x)) return item("null"); // JSON has no NaN or infinity
    char text[32];
    // Seventeen significant digits read back as the same double, so 0.1 prints as
    // 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", x);
    return item(text);
}

Json& Json::key(std::string_view name) {
    comma();
    out_ += jsonString(name);
    out_ += ':';
    fresh_ = true;
    return *this;
}

Json& Json::numbers(std::initializer_list<int> list) {
    std::string text = "[";
    for (const int n : list) {
        if (text.size() > 1) text += ',';
        text += std::to_string(n);
    }
    text += ']';
    return item(text);
}

Json& Json::open(char bracket) {
    comma();
    out_ += bracket;
    fresh_ = true;
    return *this;
}

Json& Json::close(char bracket) {
    out_ += bracket;
    fresh_ = false;
    return *this;
}

Json& Json::item(const std::string& text) {
    comma();
    out_ += text;
    fresh_ = false;
    return *this;
}

void Json::comma() {
    if (!fresh_ && !out_.empty()) out_ += ',';
    fresh_ = false;
}

} // namespace kelvane
