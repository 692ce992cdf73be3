#include "web/Page.h"

#include "state/RobotTest.h"
#include "state/Settings.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace kelvane::web {
namespace {

constexpr const char* kReadoutSeparator = ".";

const char* handlerName(Handler h) {
    switch (h) {
    case Handler::None: return "None";
    case Handler::Angle: return "Angle";
    case Handler::LightPos: return "LightPos";
    case Handler::RobotAxis: return "RobotAxis";
    case Handler::TextPos: return "TextPos";
    case Handler::Light: return "Light";
    case Handler::DrawText: return "DrawText";
    case Handler::TextLock: return "TextLock";
    case Handler::MultiDraw: return "MultiDraw";
    case Handler::Ortho: return "Ortho";
    case Handler::ShowDetail: return "ShowDetail";
    case Handler::Floor: return "Floor";
    case Handler::FillFrame: return "FillFrame";
    case Handler::DualArm: return "DualArm";
    case Handler::Wafer: return "Wafer";
    case Handler::TextSize: return "TextSize";
    case Handler::TextDir: return "TextDir";
    case Handler::TextData: return "TextData";
    case Handler::Color: return "Color";
    }
    return "None";
}

std::string htmlColor(ColorValue c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(c & 0xFF),
                  static_cast<unsigned>((c >> 8) & 0xFF), static_cast<unsigned>((c >> 16) & 0xFF));
    return text;
}

// Small JSON writer: values separated by commas inside one array or object at a time.
class Json {
  public:
    Json& key(std::string_view name) {
        comma();
        out_ += jsonString(name);
        out_ += ':';
        fresh_ = true;
        return *this;
    }
    Json& value(std::string_view text) { return item(jsonString(text)); }
    Json& value(const char* text) { return text ? value(std::string_view(text)) : item("null"); }
    Json& value(int n) { return item(std::to_string(n)); }
    Json& value(bool b) { return item(b ? "true" : "false"); }
    Json& value(const Place& p) { return numbers({p.x, p.y, p.w, p.h}); }
    Json& point(int x, int y) { return numbers({x, y}); }
    Json& numbers(std::initializer_list<int> list) {
        std::string text = "[";
        for (const int n : list) {
            if (text.size() > 1) text += ',';
            text += std::to_string(n);
        }
        text += ']';
        return item(text);
    }
    Json& open(char bracket) {
        comma();
        out_ += bracket;
        fresh_ = true;
        return *this;
    }
    Json& close(char bracket) {
        out_ += bracket;
        fresh_ = false;
        return *this;
    }
    template <class T> Json& field(std::string_view name, const T& v) { return key(name).value(v); }
    std::string str() const { return out_; }

  private:
    Json& item(const std::string& text) {
        comma();
        out_ += text;
        fresh_ = false;
        return *this;
    }
    void comma() {
        if (!fresh_ && !out_.empty()) out_ += ',';
        fresh_ = false;
    }
    std::string out_;
    bool fresh_ = true;
};

const char* groupName(Group g) { return g == Group::Strip ? "Strip" : groupInfo(g).caption; }

template <class Id, class F> void eachControl(std::size_t count, F f) {
    for (std::size_t i = 0; i < count; ++i)
        f(static_cast<Id>(i));
}

// Every control's name, for a message about an unknown one.
std::string controlNames() {
    std::string names;
    auto add = [&names](const char* name) {
        names += (names.empty() ? "" : ", ") + std::string(name);
    };
    eachControl<TrackBar>(kTrackBarCount, [&](TrackBar t) { add(controlInfo(t).name); });
    eachControl<CheckBox>(kCheckBoxCount, [&](CheckBox c) { add(controlInfo(c).name); });
    eachControl<Swatch>(kSwatchCount, [&](Swatch s) { add(controlInfo(s).name); });
    eachControl<ListBox>(kListCount, [&](ListBox l) { add(controlInfo(l).name); });
    add(textFieldInfo().name);
    return names;
}

// A settings message as one console line: its first line, and the valid names on that line
// when the message goes on to list them.
std::string oneLine(const std::string& error) {
    const std::size_t end = error.find('\n');
    if (end == std::string::npos) return error;
    std::string line = error.substr(0, end);
    if (line.ends_with(':')) line += ' ' + controlNames();
    return line;
}

} // namespace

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

std::string controlTableJson() {
    Json j;
    j.open('{');
    j.field("tickMs", robot_test::kIntervalMs);
    j.field("textField", textFieldInfo().name);
    // The "Back Color:" caption of the top strip belongs to this swatch.
    j.field("backSwatch", controlInfo(Swatch::Color_Back).name);
    j.key("groups").open('[');
    for (int g = 0; g < kGroupCount; ++g) {
        const GroupInfo& info = groupInfo(static_cast<Group>(g));
        j.open('{').field("name", info.caption).field("place", info.place);
        j.field("visible", info.visible).close('}');
    }
    j.close(']');

    j.key("trackBars").open('[');
    eachControl<TrackBar>(kTrackBarCount, [&](TrackBar t) {
        const TrackBarInfo& i = controlInfo(t);
        j.open('{').field("name", i.name).field("readoutName", i.readoutName);
        j.field("caption", i.caption).field("minimum", i.minimum).field("maximum", i.maximum);
        j.field("start", i.start).field("handler", handlerName(i.handler));
        j.field("group", groupName(i.group)).key("captionAt").point(i.captionX, i.captionY);
        j.field("place", i.place).field("readoutPlace", i.readoutPlace);
        j.field("design", i.readout.design).close('}');
    });
    j.close(']');

    j.key("checkBoxes").open('[');
    eachControl<CheckBox>(kCheckBoxCount, [&](CheckBox c) {
        const CheckBoxInfo& i = controlInfo(c);
        j.open('{').field("name", i.name).field("caption", i.caption);
        j.field("handler", handlerName(i.handler)).field("group", groupName(i.group));
        // A hidden one (the projection switch) is not shown in the window either; a link
        // still sets it.
        j.field("place", i.place).field("visible", shownOnPanel(c)).close('}');
    });
    j.close(']');

    j.key("swatches").open('[');
    eachControl<Swatch>(kSwatchCount, [&](Swatch s) {
        const SwatchInfo& i = controlInfo(s);
        j.open('{').field("name", i.name).field("group", groupName(i.group));
        j.key("at").point(i.x, i.y).field("caption", i.caption);
        j.key("captionAt").point(i.captionX, i.captionY).close('}');
    });
    j.close(']');

    j.key("lists").open('[');
    eachControl<ListBox>(kListCount, [&](ListBox l) {
        const ListInfo& i = controlInfo(l);
        j.open('{').field("name", i.name).field("caption", i.caption);
        j.key("items").open('[');
        for (const char* item : i.items)
            j.value(item);
        j.close(']').field("group", groupName(i.group));
        j.key("captionAt").point(i.captionX, i.captionY).field("place", i.place).close('}');
    });
    j.close(']');

    const TextFieldInfo& text = textFieldInfo();
    j.key("text").open('{').field("name", text.name);
    j.field("maxLength", static_cast<int>(text.maxLength)).field("group", groupName(text.group));
    j.field("place", text.place).close('}');
    j.close('}');
    return j.str();
}

// ----------------------------------------------------------------------------------------

Page::Page(GlApi& gl, std::function<bool()> bind) : view_(gl, std::move(bind)) {
    // A link must show what its address says, so a light's bars draw on the page.
    view_.setLightsDraw(true);
}

std::vector<std::string> Page::open(const std::vector<std::string>& pairs, int width, int height) {
    std::vector<std::string> messages;
    std::vector<Setting> settings;
    for (const std::string& pair : pairs) {
        auto parsed = parseSetting(pair);
        if (auto* error = std::get_if<std::string>(&parsed)) {
            messages.push_back(pair + ": " + oneLine(*error));
            continue;
        }
        settings.push_back(std::get<Setting>(std::move(parsed)));
    }
    // Drawn as the snapshot tool draws the same settings, so a link shows the same picture.
    view_.open(ControlValues::defaults(), settings, width, height);
    return messages;
}

std::string Page::set(std::string_view pair) {
    auto parsed = parseSetting(pair);
    if (auto* error = std::get_if<std::string>(&parsed)) return oneLine(*error);
    applySetting(view_.controls(), std::get<Setting>(parsed));
    drawIfArmed();
    return {};
}

void Page::resize(int width, int height) { view_.resize(width, height); }

void Page::restore() { view_.restore(); }

void Page::resetView() {
    // The bars a drag changes, back to where the view starts.
    ControlSet& controls = view_.controls();
    for (const TrackBar t : {TrackBar::X_Angle, TrackBar::Z_Angle, TrackBar::X_Shift,
                             TrackBar::Y_Shift, TrackBar::Z_Shift})
        controls.setPosition(t, controlInfo(t).start);
    // The perspective's zoom starts where the page opens; the other projection's where the
    // switch to it puts it.
    controls.setPosition(TrackBar::Zoom, view_.state().Ortho ? zoomRange(true).start
                                                             : controlInfo(TrackBar::Zoom).start);
    drawIfArmed();
}

void Page::testButton() {
    test_.On = !test_.On;
    if (test_.On) robot_test::Start(test_, view_.controls());
    drawIfArmed();
}

void Page::tick() {
    if (!test_.On) return;
    robot_test::Tick(test_, view_.state(), view_.controls());
    drawIfArmed();
}

void Page::mouseDown(mouse::Button button, bool shift, int x, int y) {
    mouse::Down(drag_, button, shift, x, y);
}

void Page::mouseMove(int x, int y) {
    mouse::Move(drag_, view_.controls(), x, y);
    drawIfArmed();
}

void Page::mouseUp() { mouse::Up(drag_); }

void Page::wheel(int angleDelta) {
    mouse::Wheel(drag_, view_.controls(), angleDelta);
    drawIfArmed();
}

std::string Page::stateJson() const {
    const ControlSet& controls = view_.controls();
    const ControlValues& v = controls.values;
    const Enabling& enabled = view_.enabling();
    Json j;
    j.open('{');
    j.key("position").open('[');
    for (int p : v.position)
        j.value(p);
    j.close(']').key("minimum").open('[');
    eachControl<TrackBar>(kTrackBarCount, [&](TrackBar t) { j.value(controls.minimum(t)); });
    j.close(']').key("maximum").open('[');
    eachControl<TrackBar>(kTrackBarCount, [&](TrackBar t) { j.value(controls.maximum(t)); });
    j.close(']').key("readout").open('[');
    eachControl<TrackBar>(kTrackBarCount,
                          [&](TrackBar t) { j.value(readoutText(t, view_.state(), kReadoutSeparator)); });
    j.close(']').key("trackBarEnabled").open('[');
    for (bool on : enabled.trackBar)
        j.value(on);
    j.close(']').key("readoutEnabled").open('[');
    for (bool on : enabled.readout)
        j.value(on);
    j.close(']').key("checked").open('[');
    for (bool c : v.checked)
        j.value(c);
    j.close(']').key("checkBoxEnabled").open('[');
    for (bool on : enabled.checkBox)
        j.value(on);
    j.close(']').key("color").open('[');
    for (ColorValue c : v.color)
        j.value(htmlColor(c));
    j.close(']').key("item").open('[');
    for (int i : v.item)
        j.value(i);
    j.close(']').key("listEnabled").open('[');
    for (bool on : enabled.list)
        j.value(on);
    j.close(']');
    const std::string text = settingText(v, TextField{});
    j.field("text", std::string_view(text).substr(text.find('=') + 1));
    j.field("textEnabled", enabled.textField);
    j.field("testOn", test_.On);
    const ControlValues start = ControlValues::defaults();
    j.key("link").open('[');
    for (std::string pair : settingTexts(v, &start)) {
        // Colours as the page's pickers show them.
        eachControl<Swatch>(kSwatchCount, [&](Swatch s) {
            const std::string name = std::string(controlInfo(s).name) + "=";
            if (pair.starts_with(name)) pair = name + htmlColor(v[s]);
        });
        j.value(pair);
    }
    j.close(']').close('}');
    return j.str();
}

} // namespace kelvane::web
