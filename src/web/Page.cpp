/*
 * Drives the web page's canvas. Page owns the view and its controls, an optional opened layout
 * (equipment_), an optional loaded script with the timeline made from it, and the robot test. open
 * turns a link's NAME=VALUE pairs into control and equipment settings; elapse, seek and the input
 * handlers change the controls and then redraw through drawIfArmed or asOneFrame. stateJson and
 * link() report the state back, and controlTableJson describes every control once for the page to
 * build its panel. openLayout may come before open; until open has run it only stores the layout.
 */
#include "web/Page.h"

#include "state/Json.h"

#include "check/Cycle.h"

#include "layout/Framing.h"
#include "script/LayoutParser.h"
#include "script/PoseStep.h"
#include "script/Start.h"
#include "script/ScriptParser.h"
#include "script/Transfer.h"
#include "state/ControlCodec.h"
#include "state/RobotTest.h"
#include "state/Settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>

namespace kelvane::web {
namespace {

// Decimal separator handed to readoutText for every readout stateJson sends.
constexpr const char* kReadoutSeparator = ".";

// Spells each handler as the page's control table names it; a value outside the enum falls through
// to "None".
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

// ColorValue keeps red in its low byte, so the bytes are written low first to give #rrggbb:
// 0x0080FF becomes "#ff8000". The buffer fits '#', six digits and the terminator, and the high
// byte is dropped.
std::string htmlColor(ColorValue c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(c & 0xFF),
                  static_cast<unsigned>((c >> 8) & 0xFF), static_cast<unsigned>((c >> 16) & 0xFF));
    return text;
}

// A control's place as the page's panel takes it.
void place(Json& j, std::string_view name, const Place& p) {
    j.key(name).numbers({p.x, p.y, p.w, p.h});
}

// The top strip is named "Strip"; every other group goes by its caption.
const char* groupName(Group g) { return g == Group::Strip ? "Strip" : groupInfo(g).caption; }

// Visits count controls of one kind by casting each index 0 to count-1 to Id, so the JSON arrays
// come out in index order.
template <class Id, class F> void eachControl(std::size_t count, F f) {
    for (std::size_t i = 0; i < count; ++i)
        f(static_cast<Id>(i));
}

// Every control's name, for a message about an unknown one.
std::string controlNames() {
    std::string names;
    for (const ControlId& control : allControls())
        names += (names.empty() ? "" : ", ") + controlName(control);
    return names;
}

// A settings message as one console line: its first line, and the valid names on that line
// when the message goes on to list them.
std::string oneLine(const std::string& error) {
    // A first line ending in ':' introduces names listed on later lines; they are replaced by
    // every control's name, comma-separated, on that same line.
    const std::size_t end = error.find('\n');
    if (end == std::string::npos) return error;
    std::string line = error.substr(0, end);
    if (line.ends_with(':')) line += ' ' + controlNames();
    return line;
}

// A robot axis's position in the units a script and ROBOT.AXIS=VALUE take, with as many
// decimals as the bar has steps, so that it reads back to the same position.
std::string axisText(TrackBar bar, int position) {
    const long double scale = controlInfo(bar).scale;
    // The decimals are -log10 of the bar's scale, rounded: a scale of 0.01 gives 2, so position
    // 1234 prints "12.34" and parses back to 1234.
    const int decimals = static_cast<int>(std::lround(-std::log10(static_cast<double>(scale))));
    char text[32];
    std::snprintf(text, sizeof text, "%.*Lf", decimals, position * scale);
    return text;
}

const char* axisName(int axis) {
    // Indexed by axis 0 to 4 only.
    static constexpr const char* names[] = {"R1", "R2", "Z", "T", "X"};
    return names[axis];
}

// Seconds on the timeline, as the page shows them and a link holds them: 3.25.
std::string timeText(double seconds) {
    char text[32];
    // Two decimals: 3.254 gives "3.25". The same text serves the shown time and a link's t= value.
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

// True for a pair that sets one of the five axis bars or either wafer check box. link() leaves
// these out because the timeline or the per-robot pairs place the robots instead.
bool isRobotControl(const std::string& pair) {
    for (int k = 0; k < 5; ++k)
        if (pair.starts_with(std::string(controlInfo(layout::axisBar(k)).name) + "=")) return true;
    for (const CheckBox c : {CheckBox::RBT_R1_Wafer, CheckBox::RBT_R2_Wafer})
        if (pair.starts_with(std::string(controlInfo(c).name) + "=")) return true;
    return false;
}

} // namespace

// Accepts a bare name of letters, digits, '.', '-' and '_', at most 100 characters, not starting
// with '.', with no "..", and ending in .yaml or .yml. So "cell-2.yaml" passes, while "../a.yaml"
// and "a/b.yml" fail.
bool plainFileName(std::string_view name) {
    if (name.empty() || name.size() > 100 || name.front() == '.' ||
        name.find("..") != std::string_view::npos)
        return false;
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'))
            return false;
    return name.ends_with(".yaml") || name.ends_with(".yml");
}

// Describes every control once: tick timing, the text field's and back swatch's names, then
// groups, track bars, check boxes, swatches and lists in index order, and the text field. Each
// entry carries its name, caption, group and place.
std::string controlTableJson() {
    Json j;
    j.open('{');
    j.field("tickMs", robot_test::kIntervalMs);
    j.field("ticksPerSecond", script::kTicksPerSecond);
    j.field("textField", textFieldInfo().name);
    // The "Back Color:" caption of the top strip belongs to this swatch.
    j.field("backSwatch", controlInfo(Swatch::Color_Back).name);
    j.key("groups").open('[');
    for (int g = 0; g < kGroupCount; ++g) {
        const GroupInfo& info = groupInfo(static_cast<Group>(g));
        j.open('{').field("name", info.caption);
        place(j, "place", info.place);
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
        place(j, "place", i.place);
        place(j, "readoutPlace", i.readoutPlace);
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
        place(j, "place", i.place);
        j.field("visible", shownOnPanel(c)).close('}');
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
        j.key("captionAt").point(i.captionX, i.captionY);
        place(j, "place", i.place);
        j.close('}');
    });
    j.close(']');

    const TextFieldInfo& text = textFieldInfo();
    j.key("text").open('{').field("name", text.name);
    j.field("maxLength", static_cast<int>(text.maxLength)).field("group", groupName(text.group));
    place(j, "place", text.place);
    j.close('}');
    j.close('}');
    return j.str();
}

// ----------------------------------------------------------------------------------------

Page::Page(GlApi& gl, std::function<bool()> bind) : view_(gl, std::move(bind)) {
    // A link must show what its address says, so a light's bars draw on the page.
    view_.setLightsDraw(true);
}

// Sorts each pair. "robot=" picks a robot by name in the opened layout, a name with a dot before
// '=' is an equipment setting, and anything else is a control setting. A bad pair only adds a
// message; the good pairs are still applied.
std::vector<std::string> Page::open(const std::vector<std::string>& pairs, int width, int height) {
    std::vector<std::string> messages;
    std::vector<Setting> settings;
    std::vector<script::EquipmentValue> equipment;
    std::optional<int> robot;
    const layout::Layout* layout = equipment_ ? &equipment_->layout() : nullptr;
    for (const std::string& pair : pairs) {
        if (pair.starts_with("robot=")) {
            // Without a layout no robot name can match, so the pair is reported like a misspelt
            // name.
            robot = layout ? equipment_->robot(pair.substr(6)) : std::nullopt;
            if (!robot) messages.push_back(pair + ": no robot of that name in the layout");
            continue;
        }
        const std::size_t eq = pair.find('=');
        // With no '=' eq is npos, and the whole pair is searched for a dot.
        if (pair.substr(0, eq).find('.') != std::string::npos) {
            auto parsed = script::parseEquipmentSetting(pair);
            if (!parsed) {
                messages.push_back(pair + ": " + oneLine(parsed.error()));
            } else {
                auto value = std::move(parsed).value();
                if (auto problem = script::equipmentProblem(value.key, layout))
                    messages.push_back(pair + ": " + *problem);
                else
                    equipment.push_back(std::move(value));
            }
            continue;
        }
        auto parsed = parseSetting(pair);
        if (!parsed) {
            messages.push_back(pair + ": " + oneLine(parsed.error()));
            continue;
        }
        settings.push_back(std::move(parsed).value());
    }
    opened_ = true;
    width_ = width;
    height_ = height;
    if (!equipment_) {
        // Drawn as the snapshot tool draws the same settings, so a link shows the same picture.
        view_.open(ControlValues::defaults(), settings, width, height);
        return messages;
    }
    // As the snapshot tool opens a layout: the settings given win over its start, and the
    // camera frames it with their tilt and turn.
    ControlSet panel;
    // The first pass hands startLayout the tilt and turn to frame the camera with. The second pass
    // puts back any given value that startLayout overwrote.
    applySettings(panel, settings);
    layout::startLayout(*equipment_, panel, width, height);
    applySettings(panel, settings);
    // Multi-draw is off whenever a layout is shown, as openLayout also does.
    panel.setChecked(CheckBox::RBT_MultiDraw, false);
    if (robot) equipment_->select(*robot, panel);
    for (const script::EquipmentValue& e : equipment)
        script::applyEquipment(e, panel, *equipment_);
    view_.useLayout(equipment_.get());
    view_.open(panel.values, {}, width, height);
    // Remembers the revision drawn, so drawIfArmed redraws only after a later equipment change.
    drawnRevision_ = equipment_->revision();
    return messages;
}

std::string Page::openLayout(std::string_view text, const std::string& name) {
    // Size is checked before parsing; the limit in the message is rounded down to whole KiB.
    if (text.size() > script::kMaxLayoutBytes)
        return name + ": the layout is larger than " +
               std::to_string(script::kMaxLayoutBytes / 1024) + " KiB";
    auto parsed = script::parseLayout(text, name);
    if (!parsed) return parsed.error();
    // A new layout drops the timeline, lanes and robot test built for the old one; a script that
    // was read stays loaded for the next play.
    playing_ = false;
    timeline_.reset(); // it plays on the equipment it was made for
    lanes_.reset();
    test_.On = false;
    equipment_ = std::make_unique<layout::Equipment>(std::move(parsed).value());
    layoutName_ = name;
    {
        // The start a link is written against: the layout opened on fresh controls.
        layout::Equipment copy(equipment_->layout());
        // layoutStart_ is taken from a copy on fresh controls with a 1x1 view, leaving the shown
        // view and equipment_ untouched; link() writes only what differs from it.
        ControlSet fresh;
        layout::startLayout(copy, fresh, 1, 1);
        fresh.setChecked(CheckBox::RBT_MultiDraw, false);
        layoutStart_ = fresh.values;
    }
    // Before open, the layout is only kept; open applies it together with the link's settings.
    if (!opened_) return {};
    ControlSet& controls = view_.controls();
    view_.useLayout(equipment_.get());
    asOneFrame([&] {
        controls.setChecked(CheckBox::RBT_MultiDraw, false);
        // max(1, ...) keeps a zero width or height out of the framing.
        layout::startLayout(*equipment_, controls, std::max(1, width_), std::max(1, height_));
    });
    drawnRevision_ = equipment_->revision();
    return {};
}

void Page::selectRobot(int robot) {
    // Without a layout there is no robot to select.
    if (!equipment_) return;
    asOneFrame([&] { equipment_->select(robot, view_.controls()); });
}

std::string Page::readScript(std::string_view text, const std::string& name) {
    if (text.size() > script::kMaxBytes)
        return name + ": the script is larger than " + std::to_string(script::kMaxBytes / 1024) +
               " KiB";
    auto parsed = script::parseScript(text, name);
    // A script that fails to parse leaves the previously loaded one in place; nothing plays until
    // play.
    if (!parsed) return parsed.error();
    loaded_.emplace(std::move(parsed).value());
    scriptName_ = name;
    return {};
}

std::string Page::play() {
    if (!loaded_) return "no script to play";
    // Transfer steps are worked out against the layout open now, so each play starts from the
    // script as read.
    script::Script prepared = *loaded_;
    if (auto problem = script::prepareScript(
            prepared, equipment_ ? &equipment_->layout() : nullptr, scriptName_))
        return *problem;
    // The start every front end plays a script from: the start values, then the layout's
    // start (which frames the camera for this view); the timeline applies the script's own
    // settings at its tick 0.
    script::ScriptStart start = script::scriptStart(
        equipment_ ? &equipment_->layout() : nullptr, std::max(1, width_), std::max(1, height_));
    lanes_.reset();
    // Lanes for the timeline picture exist only with a layout.
    if (equipment_) lanes_ = check::lanesOf(check::cycleReport(prepared, equipment_->layout()));
    // stateJson reports plays_ under "lanes" while lanes exist, so each play yields a new number.
    ++plays_;
    timeline_.emplace(std::move(prepared), start.controls, std::move(start.equipment));
    test_.On = false;
    shown_ = view_.controls().values; // every control the timeline's start differs in
    clock_ = 0;
    showTimeline();
    // A zero-length timeline is shown but never starts playing.
    playing_ = timeline_->length() > 0;
    return {};
}

void Page::showTimeline() {
    const ControlSet& now = timeline_->controls();
    ControlSet& controls = view_.controls();
    asOneFrame([&] {
        // Only pairs that differ from shown_, the values last copied, are applied, so controls the
        // timeline leaves alone keep any change the user made.
        for (const std::string& pair : settingTexts(now.values, &shown_))
            if (auto parsed = parseSetting(pair)) applySetting(controls, parsed.value());
        shown_ = now.values;
        const layout::Equipment* equipment = timeline_->equipment();
        if (!equipment || !equipment_) return;
        // The timeline's robots as they stand, with the robot the user shows on the bars.
        const int shown = equipment_->selected();
        // The axis bars and wafer boxes are set first and the timeline's equipment is copied over
        // equipment_ after. The reselect then loads the bars for the robot the user had shown,
        // when the timeline selected another one.
        for (int k = 0; k < 5; ++k)
            controls.setPosition(layout::axisBar(k), now.position(layout::axisBar(k)));
        for (const CheckBox c : {CheckBox::RBT_R1_Wafer, CheckBox::RBT_R2_Wafer})
            controls.setChecked(c, now.checked(c));
        *equipment_ = *equipment;
        if (shown >= 0 && shown != equipment_->selected()) equipment_->select(shown, controls);
    });
    // The revision is taken after the copy, so drawIfArmed does not draw this change a second
    // time.
    if (equipment_) drawnRevision_ = equipment_->revision();
}

void Page::seek(int tick) {
    if (!timeline_) return;
    // Seeking always stops play; playPause resumes it.
    playing_ = false;
    timeline_->seek(tick);
    showTimeline();
}

void Page::step(int ticks) {
    // Negative ticks step back.
    if (timeline_) seek(timeline_->at() + ticks);
}

void Page::playPause() {
    if (!timeline_) return;
    if (playing_) {
        playing_ = false;
        return;
    }
    test_.On = false;
    // At the end of a timeline that does not loop, play restarts from tick 0. clock_ is cleared so
    // a fraction left from earlier play cannot fire a tick at once.
    if (timeline_->at() == timeline_->length() && !timeline_->loops()) seek(0);
    clock_ = 0;
    playing_ = timeline_->length() > 0;
}

void Page::setSpeed(double speed) {
    if (std::isfinite(speed)) speed_ = std::clamp(speed, 0.25, 4.0);
}

void Page::elapse(double ms) {
    if (!playing_ || !timeline_ || !std::isfinite(ms) || ms <= 0) return;
    // A tab put away for a while comes back where it left, not a long way on.
    constexpr double kMostMs = 1000;
    constexpr double kTickMs = 1000.0 / script::kTicksPerSecond;
    // Each call adds at most 1000 ms, scaled by speed_; whole ticks are taken out and the rest is
    // carried. With a 20 ms tick at speed 1, 10 ms gives no tick, and a further 15 ms gives one
    // tick with 5 ms carried.
    clock_ += std::min(ms, kMostMs) * speed_;
    const int ticks = static_cast<int>(clock_ / kTickMs);
    if (ticks == 0) return;
    clock_ -= ticks * kTickMs;
    // The sum is formed in 64 bits. playedTo decides where the run lands and whether it ended, so
    // looping or stopping is settled by the timeline.
    const auto played = timeline_->playedTo(std::int64_t(timeline_->at()) + ticks);
    if (played.ended) playing_ = false;
    timeline_->seek(played.tick);
    showTimeline();
}

std::string Page::poseStep() const {
    return script::poseStep(view_.controls(), equipment_.get());
}

void Page::drawIfArmed() {
    // flush reports whether it drew. An equipment edit raises the revision without touching the
    // controls, so a moved revision forces a redraw when flush drew nothing.
    const bool drew = view_.flush();
    if (equipment_ && equipment_->revision() != drawnRevision_) {
        drawnRevision_ = equipment_->revision();
        if (!drew) view_.redraw();
    }
}

std::string Page::set(std::string_view pair) {
    auto parsed = parseSetting(pair);
    // Only the message's first line comes back, with the names joined onto it when it lists them.
    if (!parsed) return oneLine(parsed.error());
    applySetting(view_.controls(), parsed.value());
    drawIfArmed();
    return {};
}

void Page::resize(int width, int height) {
    // The size is kept for later layout framing and for the start play builds.
    width_ = width;
    height_ = height;
    view_.resize(width, height);
}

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
    playing_ = false;
    // The test and the timeline exclude each other: the button stops play, and play and playPause
    // switch the test off.
    test_.On = !test_.On;
    if (test_.On) robot_test::Start(test_, view_.controls());
    drawIfArmed();
}

void Page::tick() {
    // Called on the page's timer, whose interval controlTableJson sends as tickMs.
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

// Everything the page rebuilds its panel from. It holds per-kind arrays in index order: positions
// with the controls' current ranges, readouts, checks, #rrggbb colours and list items, each with
// enabled flags. Then come the text, the test and play state, the contact line, the timeline and
// layout objects or null, and the link pairs.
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
    // Ranges come from the controls, not the table, since the zoom's range follows the projection
    // switch.
    eachControl<TrackBar>(kTrackBarCount, [&](TrackBar t) { j.value(controls.minimum(t)); });
    j.close(']').key("maximum").open('[');
    eachControl<TrackBar>(kTrackBarCount, [&](TrackBar t) { j.value(controls.maximum(t)); });
    j.close(']').key("readout").open('[');
    eachControl<TrackBar>(kTrackBarCount, [&](TrackBar t) {
        j.value(readoutText(t, view_.state(), kReadoutSeparator));
    });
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
    for (std::size_t c = 0; c < kCheckBoxCount; ++c) {
        // The layout says which robot has two arms; the row's switches mean nothing there.
        const auto box = static_cast<CheckBox>(c);
        const bool rowOnly = box == CheckBox::RBT_MultiDraw || box == CheckBox::RBT_DualArm;
        j.value(enabled.checkBox[c] && !(equipment_ && rowOnly));
    }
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
    // Only the value after the first '=' is sent.
    j.field("text", std::string_view(text).substr(text.find('=') + 1));
    j.field("textEnabled", enabled.textField);
    j.field("testOn", test_.On);
    j.field("playing", playing_);
    // What touches in the shown frame; the time is said while a script is loaded.
    j.field("contact", view_.contactLine(timeline_ ? std::optional(timeline_->seconds())
                                                   : std::nullopt));
    if (timeline_) {
        const script::Timeline& t = *timeline_;
        j.key("timeline").open('{').field("tick", t.at()).field("length", t.length());
        j.field("time", timeText(t.seconds()) + " / " + timeText(t.totalSeconds()) + " s");
        j.field("script", scriptName_).field("line", t.line()).field("loops", t.loops());
        j.field("speed", speed_).field("failure", t.failure());
        j.field("lanes", lanes_ ? plays_ : 0).close('}');
    } else {
        j.key("timeline").value(static_cast<const char*>(nullptr));
    }
    if (equipment_) {
        j.key("layout").open('{').field("name", layoutName_);
        j.field("title", equipment_->layout().title).key("robots").open('[');
        for (const layout::Robot& r : equipment_->layout().robots)
            j.value(r.name);
        j.close(']').field("selected", equipment_->selected()).close('}');
    } else {
        j.key("layout").value(static_cast<const char*>(nullptr));
    }
    j.key("link").open('[');
    // Each pair is copied so that colour pairs can be rewritten as #rrggbb, whatever form
    // settingTexts chose.
    for (std::string pair : link()) {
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

std::string Page::lanesJson() const {
    // "null" until a play with a layout has made lanes.
    if (!lanes_ || !timeline_) return "null";
    Json j;
    j.open('{').field("ticks", lanes_->ticks).field("length", timeline_->length());
    j.key("kinds").open('[');
    for (const check::SpanKind kind : check::kSpanKinds) {
        j.open('{').field("name", check::spanKindName(kind));
        j.field("colour", check::spanColour(kind)).close('}');
    }
    j.close(']').key("lanes").open('[');
    for (const check::Lane& lane : lanes_->lanes) {
        j.open('{').field("label", lane.label);
        j.field("robot", lane.kind == check::LaneKind::Robot).key("spans").open('[');
        for (const check::LaneSpan& span : lane.spans) {
            // The title with its times, as the timeline picture's hover text gives it.
            const std::string title = check::spanTip(lane, span);
            // Each span goes out as a compact array: [index of its kind in "kinds", from, to, arm,
            // hover title].
            const auto kind = std::find(std::begin(check::kSpanKinds),
                                        std::end(check::kSpanKinds), span.kind) -
                              std::begin(check::kSpanKinds);
            j.open('[').value(static_cast<int>(kind)).value(span.span.from);
            j.value(span.span.to).value(span.arm).value(title).close(']');
        }
        j.close(']').close('}');
    }
    j.close(']').close('}');
    return j.str();
}

// The pairs that reopen this view through open. With a layout come "layout=" first, the settings
// that differ from layoutStart_, the zoom and shifts, and the robot when one past the first is
// selected. Then follow either "script=" and "t=", or every robot axis, robot wafer and station
// slot that moved.
std::vector<std::string> Page::link() const {
    const ControlSet& controls = view_.controls();
    const ControlValues& v = controls.values;
    if (!equipment_) {
        const ControlValues start = ControlValues::defaults();
        std::vector<std::string> pairs;
        for (std::string& pair : settingTexts(v, &start))
            if (!timeline_ || !isRobotControl(pair)) pairs.push_back(std::move(pair));
        if (timeline_) {
            pairs.push_back("script=" + scriptName_);
            pairs.push_back("t=" + timeText(timeline_->seconds()));
        }
        return pairs;
    }
    const layout::Layout& l = equipment_->layout();
    std::vector<std::string> pairs = {"layout=" + layoutName_};
    for (std::string& pair : settingTexts(v, &layoutStart_))
        if (!isRobotControl(pair)) pairs.push_back(std::move(pair));
    // Zoom and shifts are always written: layoutStart_ was framed for a 1x1 view, so equality with
    // it says nothing about this window. A pair already written is not repeated.
    for (const TrackBar t :
         {TrackBar::Zoom, TrackBar::X_Shift, TrackBar::Y_Shift, TrackBar::Z_Shift}) {
        std::string pair = settingText(v, t);
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(pair);
    }
    if (equipment_->selected() > 0)
        pairs.push_back("robot=" + l.robots[std::size_t(equipment_->selected())].name);
    if (timeline_) {
        // The robots and wafers stand where the script has them at that time.
        pairs.push_back("script=" + scriptName_);
        pairs.push_back("t=" + timeText(timeline_->seconds()));
        return pairs;
    }
    for (std::size_t i = 0; i < l.robots.size(); ++i) {
        const layout::Axes now = equipment_->axes(static_cast<int>(i), controls);
        const layout::Axes& was = l.robots[i].axes;
        const std::string& name = l.robots[i].name;
        for (int k = 0; k < 5; ++k) {
            const TrackBar bar = layout::axisBar(k);
            // A robot's axis appears only when it differs from the layout's value, in the units
            // axisText gives.
            if (layout::axisField(now, bar) != layout::axisField(was, bar))
                pairs.push_back(name + "." + axisName(k) + "=" +
                                axisText(bar, layout::axisField(now, bar)));
        }
        if (now.wafer1 != was.wafer1)
            pairs.push_back(name + ".wafer1=" + (now.wafer1 ? "true" : "false"));
        if (now.wafer2 != was.wafer2)
            pairs.push_back(name + ".wafer2=" + (now.wafer2 ? "true" : "false"));
    }
    for (std::size_t i = 0; i < l.stations.size(); ++i) {
        const std::vector<bool>& now = equipment_->wafers(static_cast<int>(i));
        for (std::size_t slot = 0; slot < now.size(); ++slot)
            if (slot >= l.stations[i].wafers.size() || now[slot] != l.stations[i].wafers[slot])
                pairs.push_back(l.stations[i].name + ".wafer" + std::to_string(slot + 1) + "=" +
                                (now[slot] ? "true" : "false"));
    }
    return pairs;
}

} // namespace kelvane::web
