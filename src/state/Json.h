#pragma once
// A small JSON writer (the page's messages, the check's reports): values separated by commas
// inside one array or object at a time, strings escaped as JSON requires.
#include <initializer_list>
#include <string>
#include <string_view>

namespace kelvane {

// A string as a JSON string literal; bytes outside ASCII pass as they are (UTF-8).
std::string jsonString(std::string_view text);

class Json {
  public:
    Json& key(std::string_view name);
    Json& value(std::string_view text) { return item(jsonString(text)); }
    Json& value(const char* text) { return text ? value(std::string_view(text)) : item("null"); }
    Json& value(const std::string& text) { return value(std::string_view(text)); }
    Json& value(int n) { return item(std::to_string(n)); }
    Json& value(double x);
    Json& value(bool b) { return item(b ? "true" : "false"); }
    Json& point(int x, int y) { return numbers({x, y}); }
    Json& numbers(std::initializer_list<int> list);
    Json& open(char bracket);
    Json& close(char bracket);
    template <class T> Json& field(std::string_view name, const T& v) { return key(name).value(v); }
    const std::string& str() const { return out_; }

  private:
    Json& item(const std::string& text);
    void comma();

    std::string out_;
    bool fresh_ = true;
};

} // namespace kelvane
