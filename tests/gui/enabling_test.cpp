// One table of clicks, played on the window's real widgets and on the web page's logic: after
// every click both enable the same controls.
#include "gui/form_fixture.h"
#include "render/GlApi.h"
#include "state/Reactions.h"
#include "web/Page.h"

#include <QSlider>

#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::test;

namespace {

using C = CheckBox;

// The window's enabled set, read from its widgets.
Enabling shownOn(const TForm1& form) {
    // Reads isEnabled from every track bar and its readout, every check box, every list and the
    // text field, indexed by enum value, into the same Enabling shape that the page reports.
    Enabling e;
    for (std::size_t i = 0; i < kTrackBarCount; ++i) {
        e.trackBar[i] = form.trackBar(static_cast<TrackBar>(i))->isEnabled();
        e.readout[i] = form.readout(static_cast<TrackBar>(i))->isEnabled();
    }
    for (std::size_t i = 0; i < kCheckBoxCount; ++i)
        e.checkBox[i] = form.checkBox(static_cast<CheckBox>(i))->isEnabled();
    for (std::size_t i = 0; i < kListCount; ++i)
        e.list[i] = form.list(static_cast<ListBox>(i))->isEnabled();
    e.textField = form.Edt_TextData->isEnabled();
    return e;
}

// Names each control on which the two sides disagree and which side has it on; an empty string
// means they agree, e.g. a bar on only in the window adds its name followed by "(window on, page
// off)".
std::string differences(const Enabling& window, const Enabling& page) {
    std::string out;
    const auto note = [&](bool a, bool b, const std::string& name) {
        if (a != b) out += name + (a ? " (window on, page off) " : " (window off, page on) ");
    };
    for (std::size_t i = 0; i < kTrackBarCount; ++i) {
        note(window.trackBar[i], page.trackBar[i], controlInfo(static_cast<TrackBar>(i)).name);
        note(window.readout[i], page.readout[i],
             controlInfo(static_cast<TrackBar>(i)).readoutName);
    }
    for (std::size_t i = 0; i < kCheckBoxCount; ++i)
        note(window.checkBox[i], page.checkBox[i], controlInfo(static_cast<CheckBox>(i)).name);
    for (std::size_t i = 0; i < kListCount; ++i)
        note(window.list[i], page.list[i], controlInfo(static_cast<ListBox>(i)).name);
    note(window.textField, page.textField, textFieldInfo().name);
    return out;
}

struct Sequence {
    const char* what;
    std::vector<C> clicks;
    // Pins the window's own result, so a sequence still fails if window and page agree on the
    // wrong state.
    bool dirEnabledAtEnd; // what the window is known to do
};

// Each sequence starts from a fresh window and page, so its clicks toggle boxes from their
// defaults.
const Sequence kSequences[] = {
    // Dir follows whichever came last: the Text box or the Lock box.
    {"Text off and on again while locked enables Dir",
     {C::TextDir_Lock, C::DrawText, C::DrawText},
     true},
    {"Lock after Text disables Dir", {C::DrawText, C::DrawText, C::TextDir_Lock}, false},
    {"Lock cleared again enables Dir", {C::TextDir_Lock, C::TextDir_Lock}, true},
    {"Text off leaves Dir off however Lock stands", {C::TextDir_Lock, C::DrawText}, false},
    {"lights switch their own bars", {C::Light1, C::Light2, C::Light1, C::Light2}, true},
    {"Dual Arm follows Multi Draw",
     {C::RBT_MultiDraw, C::RBT_DualArm, C::RBT_MultiDraw, C::RBT_MultiDraw},
     true},
    {"boxes without enabling rules", {C::DrawFloor, C::RBT_R1_Wafer, C::DrawFill}, true},
};

struct WindowAndPage : ShownForm {};

} // namespace

TEST_F(WindowAndPage, TheSameClicksEnableTheSameControls) {
    for (const Sequence& s : kSequences) {
        SCOPED_TRACE(s.what);
        // Both from their start: a fresh window, a page opened without a link.
        form = std::make_unique<TForm1>(std::make_unique<NullGl>(), std::make_unique<NoSurface>());
        ASSERT_TRUE(showAndSettle(*form));
        NullGl gl;
        web::Page page(gl, [] { return true; });
        // An empty link opens the page at its start, matching a freshly built window.
        page.open({}, 340, 152);
        EXPECT_EQ(differences(shownOn(*form), page.enabling()), "") << "at the start";
        // The widgets must also match the form's own enabling(), and not just the page.
        EXPECT_EQ(shownOn(*form), form->enabling());

        for (const C c : s.clicks) {
            const CheckBoxInfo& info = controlInfo(c);
            QCheckBox* box = form->checkBox(c);
            // click() does nothing on a disabled box, so a sequence clicking one would toggle
            // nothing and prove nothing.
            ASSERT_TRUE(box->isEnabled()) << info.name << ": the sequence clicks only what takes input";
            box->click();
            // The page receives the state the window's box holds after the click, as name=1 or
            // name=0, so both sides work from the same value.
            page.set(std::string(info.name) + "=" + (box->isChecked() ? "1" : "0"));
            EXPECT_EQ(differences(shownOn(*form), page.enabling()), "") << "after " << info.name;
        }
        EXPECT_EQ(form->list(ListBox::TextDir)->isEnabled(), s.dirEnabledAtEnd);
    }
}
