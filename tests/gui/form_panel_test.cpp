// The control panel at work: readouts, which handlers draw, the enabling rules, folding.
#include "gui/form_fixture.h"
#include "support/RecorderGl.h"

#include <QLocale>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace kelvane;
using namespace kelvane::test;
using T = TrackBar;
using C = CheckBox;

namespace {

// Each pair is a track bar and the exact text its readout must show after the first show. The
// decimals differ per bar: Resolution prints an integer, Zoom two places and RBT_ZAxis three. A
// wrong format therefore fails under the bar's name.
const std::vector<std::pair<T, const char*>> kStartReadouts = {
    {T::X_Angle, "15.0"},      {T::Z_Angle, "-30.0"},     {T::Zoom, "-2.50"},
    {T::X_Shift, "0.00"},      {T::Y_Shift, "0.00"},      {T::Z_Shift, "-0.20"},
    {T::Trans, "1.0"},         {T::Resolution, "30"},     {T::Light1_Pos_X, "-5.0"},
    {T::Light1_Pos_Y, "2.0"},  {T::Light1_Pos_Z, "10.0"}, {T::Light1_Diff, "0.80"},
    {T::Light1_Amb, "0.30"},   {T::Light2_Pos_X, "0.0"},  {T::Light2_Pos_Y, "-5.0"},
    {T::Light2_Pos_Z, "10.0"}, {T::Light2_Diff, "0.30"},  {T::Light2_Amb, "0.20"},
    {T::RBT_R1Axis, "0.00"},   {T::RBT_R2Axis, "0.00"},   {T::RBT_ZAxis, "0.000"},
    {T::RBT_TAxis, "0.0"},     {T::RBT_XAxis, "0.000"},   {T::Text_X, "0.00"},
    {T::Text_Y, "0.00"},       {T::Text_Z, "0.50"},       {T::TextWidth, "2.0"},
};

// Sets the default locale for one test and puts the old one back.
struct LocaleScope {
    // The member old is default-constructed before this body runs, so it holds the default locale
    // as it was before setDefault changes it.
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    // This also runs when an ASSERT leaves the test early, so a failing test cannot pass its
    // locale on to the next one.
    ~LocaleScope() { QLocale::setDefault(old); }
    QLocale old;
};

} // namespace

// The fixture has already shown the form and let it settle, so this checks the resting state after
// start-up rather than any single handler.
TEST_F(ShownForm, ReadoutsShowTheStartValuesAndTheFirstShowDrawsAndArmsTheRedraw) {
    for (const auto& [t, expected] : kStartReadouts)
        EXPECT_EQ(text(t), QString::fromLatin1(expected)) << controlInfo(t).name;
    // Five of the seven show handlers draw, then the armed redraw draws once more.
    EXPECT_EQ(form->frameCount(), 6u);
    // The redraw armed by the first show has already fired, so no draw is pending when a test
    // begins.
    EXPECT_FALSE(form->drawTimer().isActive());
    // 40 is the folded height of the bottom panel; the folding test expects 237 once it is
    // unfolded.
    EXPECT_EQ(form->bottomPanel()->height(), 40);
    EXPECT_FALSE(box(C::ShowDetail)->isChecked());
    // The label's field starts enabled, which matches the text switch test where only unchecking
    // DrawText disables it.
    EXPECT_TRUE(form->Edt_TextData->isEnabled());
}

// Builds its own form rather than using ShownForm, so the readouts can be read before any show,
// under a German locale.
TEST(FormReadouts, DesignCaptionsUntilTheFirstShowThenTheLocalesSeparator) {
    // Declared before the form, so the locale is set before the form is built and restored only
    // after the form is destroyed.
    const LocaleScope german{QLocale(QLocale::German, QLocale::Germany)};
    TForm1 form(std::make_unique<NullGl>(), std::make_unique<NoSurface>());
    // Before the show the readouts keep their placeholder dashes, whose shape follows each bar's
    // format: two decimals for Zoom, none for Resolution.
    EXPECT_EQ(form.readout(T::Zoom)->text(), "-.---");
    EXPECT_EQ(form.readout(T::RBT_R1Axis)->text(), "---.--");
    EXPECT_EQ(form.readout(T::Resolution)->text(), "---");
    // ASSERT stops the test here, since the remaining checks mean nothing on a form that never
    // finished showing.
    ASSERT_TRUE(showAndSettle(form));
    EXPECT_EQ(form.readout(T::Zoom)->text(), "-2,50");
    EXPECT_EQ(form.readout(T::Z_Angle)->text(), "-30,0");
    EXPECT_EQ(form.readout(T::Trans)->text(), "1,0");
    EXPECT_EQ(form.readout(T::RBT_ZAxis)->text(), "0,000");
    EXPECT_EQ(form.readout(T::Resolution)->text(), "30");
    // RBT_TAxis counts tenths of a degree, so 3599 becomes 359,9 with the German comma.
    form.trackBar(T::RBT_TAxis)->setValue(3599);
    EXPECT_EQ(form.readout(T::RBT_TAxis)->text(), "359,9"); // no group separator, ASCII digits
}

// formatReadout rounds to precision significant digits, then prints decimals places. For example,
// 123.456 at 4 digits is 123.5, printed with 2 decimals as 123.50; 359.96 at 4 digits becomes
// 360.0; -0.001 with 2 decimals gives 0.00 with no minus sign.
TEST(FormReadouts, FixedPointRoundedToSignificantDigits) {
    // The C locale pins the separator to a dot, whatever the machine's locale is.
    const LocaleScope c{QLocale::c()};
    struct Case {
        double value;
        int precision, decimals;
        const char* expected;
    };
    // Floats such as 15.0f and -0.2f enter as doubles carrying their float error, so -0.2f is
    // slightly off -0.2 and must still print as -0.20.
    const Case cases[] = {
        {-2.5, 5, 2, "-2.50"},    {15.0f, 5, 1, "15.0"},   {-0.2f, 6, 2, "-0.20"},
        {0.004999, 5, 2, "0.00"}, {-0.001, 5, 2, "0.00"},  {0.005, 4, 2, "0.01"},
        {359.9f, 4, 1, "359.9"},  {359.96, 4, 1, "360.0"}, {123.456, 4, 2, "123.50"},
        {-5.0f, 5, 3, "-5.000"},  {0.0059, 5, 2, "0.01"},  {-180.0f, 5, 1, "-180.0"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(formatReadout(k.value, k.precision, k.decimals), QString::fromLatin1(k.expected))
            << k.value << " P" << k.precision << " D" << k.decimals;
}

// Each action's frames are counted by framesOf, then its readout is checked. The cases run in
// order on one form, so each starts from where the one before left the bars.
TEST_F(ShownForm, EachHandlerRefreshesItsGroupAndDrawsOrNot) {
    struct Case {
        const char* what;
        std::function<void()> action;
        std::uint64_t frames;
        T readout;
        const char* shows;
    };
    // Repeated cases rely on the one before. Setting X_Angle to 200 again is no change and draws
    // nothing. Zoom clamped to 500 by 9999 stays at 500 when set to 600, so again no frame. Light
    // bars update their readout without drawing. Readouts scale the value: X_Angle 200 is 20.0,
    // Zoom 500 is 5.00, RBT_ZAxis 80 is 0.080, TextWidth 80 is 8.0.
    const Case cases[] = {
        {"view bar", [&] { bar(T::X_Angle)->setValue(200); }, 1, T::X_Angle, "20.0"},
        {"view bar to where it is", [&] { bar(T::X_Angle)->setValue(200); }, 0, T::X_Angle, "20.0"},
        {"view bar beyond its end", [&] { bar(T::Zoom)->setValue(9999); }, 1, T::Zoom, "5.00"},
        {"view bar beyond its end again", [&] { bar(T::Zoom)->setValue(600); }, 0, T::Zoom, "5.00"},
        {"light bar", [&] { bar(T::Light1_Pos_X)->setValue(-40); }, 0, T::Light1_Pos_X, "-4.0"},
        {"light bar of light 2", [&] { bar(T::Light2_Amb)->setValue(55); }, 0, T::Light2_Amb,
         "0.55"},
        {"robot bar", [&] { bar(T::RBT_R1Axis)->setValue(50); }, 1, T::RBT_R1Axis, "0.50"},
        {"robot lift", [&] { bar(T::RBT_ZAxis)->setValue(80); }, 1, T::RBT_ZAxis, "0.080"},
        {"text bar", [&] { bar(T::TextWidth)->setValue(80); }, 1, T::TextWidth, "8.0"},
        {"text height", [&] { bar(T::Text_Z)->setValue(-1000); }, 1, T::Text_Z, "-10.00"},
    };
    // Frames are checked first, then the readout, so a handler that draws but leaves its readout
    // stale still fails on the text.
    for (const Case& k : cases) {
        EXPECT_EQ(framesOf(k.action), k.frames) << k.what;
        EXPECT_EQ(text(k.readout), QString::fromLatin1(k.shows)) << k.what;
    }

    // Switches and lists draw one frame each.
    const std::pair<const char*, std::function<void()>> draws[] = {
        {"Fill", [&] { box(C::DrawFill)->setChecked(false); }},
        {"Frame", [&] { box(C::DrawFrame)->setChecked(false); }},
        {"Floor", [&] { box(C::DrawFloor)->setChecked(false); }},
        {"R1 Waf", [&] { box(C::RBT_R1_Wafer)->setChecked(true); }},
        {"R2 Waf", [&] { box(C::RBT_R2_Wafer)->setChecked(true); }},
        {"Multi Draw", [&] { box(C::RBT_MultiDraw)->setChecked(true); }},
        {"Dual Arm", [&] { box(C::RBT_DualArm)->setChecked(true); }},
        {"Light1", [&] { box(C::Light1)->setChecked(false); }},
        {"Text", [&] { box(C::DrawText)->setChecked(false); }},
        {"Lock", [&] { box(C::TextDir_Lock)->setChecked(true); }},
        {"Size", [&] { form->Cmb_TextSize->setCurrentIndex(0); }},
        {"Dir", [&] { form->Cmb_TextDir->setCurrentIndex(2); }},
        {"edit field", [&] { form->Edt_TextData->setText(QStringLiteral("Wafer")); }},
    };
    // Each entry moves its control away from its start value, so each one reaches its handler and
    // must draw exactly once.
    for (const auto& [what, action] : draws)
        EXPECT_EQ(framesOf(action), 1u) << what;

    // Every frame starts from the controls as they stand.
    const ViewState& s = form->state();
    // These fields come from the toggles above; a Text.Size of 0.0 is what index 0 of the size
    // list gives.
    EXPECT_FALSE(s.DrawFill);
    EXPECT_TRUE(s.R2Wafer);
    EXPECT_TRUE(s.DualArm);
    EXPECT_EQ(s.Text.Size, 0.0f);
    EXPECT_EQ(s.Text.Dir, 2);
    EXPECT_EQ(s.Text.Data, "Wafer");
    // Moving Light2_Amb to 55 drew no frame by itself, yet a later frame read it as 0.55, because
    // each frame takes the controls as they stand.
    EXPECT_FLOAT_EQ(s.Lights[1].Amb, 0.55f);
    // Handlers reached through the controls draw at once and leave no redraw armed.
    EXPECT_FALSE(form->drawTimer().isActive());
}

// The Trans readout shows the bar's 0.5 at once, but the drawn transparency also depends on the
// lights.
TEST_F(ShownForm, TransReadoutKeepsItsTextUntilAViewBarMoves) {
    bar(T::Trans)->setValue(5);
    EXPECT_EQ(text(T::Trans), "0.5");
    box(C::Light1)->setChecked(false);
    box(C::Light2)->setChecked(false);
    EXPECT_FALSE(form->state().LightOn);
    // With both lights off the frame uses a transparency of 1.0 whatever the bar says, and the
    // light switches do not refresh the Trans readout.
    EXPECT_FLOAT_EQ(form->state().Trans, 1.0f);
    EXPECT_EQ(text(T::Trans), "0.5");
    // Moving a view bar refreshes the view group's readouts, so Trans now shows the 1.0 in use;
    // Z_Shift leaves its start value here, so its handler does run.
    bar(T::Z_Shift)->setValue(0);
    EXPECT_EQ(text(T::Trans), "1.0");
    box(C::Light2)->setChecked(true);
    // The value 1 differs from 0, so the handler runs again; with Light2 on, the readout shows the
    // bar's 0.5 once more.
    bar(T::Z_Shift)->setValue(1);
    EXPECT_EQ(text(T::Trans), "0.5");
}

// Each light switch enables or disables only its own five bars.
TEST_F(ShownForm, LightSwitchesEnableTheirOwnBarsOnly) {
    const T light1[] = {T::Light1_Pos_X, T::Light1_Pos_Y, T::Light1_Pos_Z, T::Light1_Amb,
                        T::Light1_Diff};
    const T light2[] = {T::Light2_Pos_X, T::Light2_Pos_Y, T::Light2_Pos_Z, T::Light2_Amb,
                        T::Light2_Diff};
    box(C::Light1)->setChecked(false);
    for (T t : light1)
        EXPECT_FALSE(bar(t)->isEnabled()) << controlInfo(t).name;
    for (T t : light2)
        EXPECT_TRUE(bar(t)->isEnabled()) << controlInfo(t).name;
    box(C::Light2)->setChecked(false);
    for (T t : light2)
        EXPECT_FALSE(bar(t)->isEnabled()) << controlInfo(t).name;
    // The light group's readouts and swatches stay enabled.
    EXPECT_TRUE(form->readout(T::Light1_Pos_X)->isEnabled());
    // The swatch stays enabled while its light is off.
    EXPECT_TRUE(form->swatch(Swatch::Color_Light2)->isEnabled());
    // Turning Light1 back on must not touch Light2's bars, which stay disabled.
    box(C::Light1)->setChecked(true);
    for (T t : light1)
        EXPECT_TRUE(bar(t)->isEnabled()) << controlInfo(t).name;
    for (T t : light2)
        EXPECT_FALSE(bar(t)->isEnabled()) << controlInfo(t).name;
}

// The twelve controls include Cmb_TextDir and the lock itself, so DrawText overrides the lock's
// own disabling of the direction list.
TEST_F(ShownForm, TextSwitchSetsTheTwelveTextControlsEvenWhileLocked) {
    const std::vector<QWidget*> textControls = {
        form->Edt_TextData,       bar(T::Text_X),           bar(T::Text_Y),
        bar(T::Text_Z),           bar(T::TextWidth),        form->readout(T::Text_X),
        form->readout(T::Text_Y), form->readout(T::Text_Z), form->readout(T::TextWidth),
        form->Cmb_TextDir,        form->Cmb_TextSize,       box(C::TextDir_Lock)};

    // A direction is chosen before locking, so the state can show that the lock keeps it.
    form->Cmb_TextDir->setCurrentIndex(1);
    box(C::TextDir_Lock)->setChecked(true);
    EXPECT_FALSE(form->Cmb_TextDir->isEnabled());
    EXPECT_EQ(form->state().Text.Dir, 1); // the label keeps the direction last chosen
    EXPECT_TRUE(form->state().Text.Lock);

    // Unchecking DrawText disables all twelve controls, the lock box included.
    box(C::DrawText)->setChecked(false);
    for (QWidget* w : textControls)
        EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
    // Re-checking enables all twelve, Cmb_TextDir too, although the lock is still checked, as the
    // next line confirms.
    box(C::DrawText)->setChecked(true);
    for (QWidget* w : textControls)
        EXPECT_TRUE(w->isEnabled()) << qPrintable(w->objectName());
    EXPECT_TRUE(box(C::TextDir_Lock)->isChecked());

    // Unlocking afterwards leaves the direction list enabled.
    box(C::TextDir_Lock)->setChecked(false);
    EXPECT_TRUE(form->Cmb_TextDir->isEnabled());
}

// DualArm is enabled only by MultiDraw, and Text_Vibrate starts checked and disabled; a disabled
// box still feeds its checked value to the state.
TEST_F(ShownForm, DisabledCheckBoxesKeepTheirState) {
    QCheckBox* dual = box(C::RBT_DualArm);
    QCheckBox* vibrate = box(C::Text_Vibrate);
    EXPECT_FALSE(dual->isEnabled());
    EXPECT_TRUE(vibrate->isChecked());
    EXPECT_FALSE(vibrate->isEnabled());

    box(C::RBT_MultiDraw)->setChecked(true);
    EXPECT_TRUE(dual->isEnabled());
    // This is a real click, so the box must be enabled to toggle, and the handler copies the new
    // value into the state.
    QTest::mouseClick(dual, Qt::LeftButton);
    EXPECT_TRUE(form->state().DualArm);
    // Disabling DualArm leaves it checked, and the state keeps reading it as true.
    box(C::RBT_MultiDraw)->setChecked(false);
    EXPECT_FALSE(dual->isEnabled());
    EXPECT_TRUE(dual->isChecked());
    EXPECT_TRUE(form->state().DualArm); // read unchanged while disabled

    // Nothing of the panel enables Vibrate.
    box(C::DrawText)->setChecked(false);
    // Toggling DrawText and the lock runs both enabling handlers, and neither one enables Vibrate.
    box(C::DrawText)->setChecked(true);
    box(C::TextDir_Lock)->setChecked(true);
    box(C::TextDir_Lock)->setChecked(false);
    EXPECT_FALSE(vibrate->isEnabled());
    EXPECT_TRUE(vibrate->isChecked());
    EXPECT_TRUE(form->state().TextVibrate);
}

// The window grows and shrinks by the panel's change, so the view keeps the height it had.
TEST_F(ShownForm, FoldingAndUnfoldingKeepTheViewsHeight) {
    const int viewHeight = form->viewContainer()->height();
    const int windowHeight = form->height();
    EXPECT_EQ(viewHeight + 40, windowHeight);

    // Unfolding grows the panel from 40 to 237, i.e. by 197, which is exactly what the window
    // gains.
    std::uint64_t frames = framesOf([&] { QTest::mouseClick(box(C::ShowDetail), Qt::LeftButton); });
    EXPECT_EQ(frames, 0u); // the resized view only arms the redraw
    EXPECT_EQ(form->bottomPanel()->height(), 237);
    EXPECT_EQ(form->height(), windowHeight + 197);
    EXPECT_EQ(form->viewContainer()->height(), viewHeight);
    // The panel sits directly below the view.
    EXPECT_EQ(form->bottomPanel()->y(), viewHeight);
    // The view's own height can settle later than its container's, so it is polled for up to one
    // second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->view()->height() == viewHeight; }, 1000));
    // "Exit" and "Show Detail" keep to the right edge.
    EXPECT_EQ(form->Btn_Exit->geometry(), QRect(form->width() - 681 + 613, 8, 59, 21));

    // A second click folds the panel back to 40 and returns the window to its first height.
    frames = framesOf([&] { QTest::mouseClick(box(C::ShowDetail), Qt::LeftButton); });
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(form->bottomPanel()->height(), 40);
    EXPECT_EQ(form->height(), windowHeight);
    EXPECT_EQ(form->viewContainer()->height(), viewHeight);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->view()->height() == viewHeight; }, 1000));
}

// Checking Ortho narrows the zoom range to 10..500, so the start value -250 is clamped to 10 and
// then set to 50.
TEST_F(ShownForm, OrthoSwitchesTheZoomRangeAndEachMoveRunsItsHandler) {
    QSlider* zoom = bar(T::Zoom);
    // The new minimum clamps the position (one frame), the position moves (one), then the
    // switch draws its own.
    EXPECT_EQ(framesOf([&] { box(C::Ortho)->setChecked(true); }), 3u);
    EXPECT_EQ(zoom->minimum(), 10);
    EXPECT_EQ(zoom->maximum(), 500);
    // A bar value of 50 reads as 0.50, in hundredths.
    EXPECT_EQ(zoom->value(), 50);
    EXPECT_EQ(text(T::Zoom), "0.50");
    EXPECT_TRUE(form->state().Ortho);

    // Back: the wider minimum leaves the position; only the move and the switch draw.
    EXPECT_EQ(framesOf([&] { box(C::Ortho)->setChecked(false); }), 2u);
    // Unchecking widens the minimum to -1000; 50 is still in range, so only the move to -350 and
    // the switch itself draw.
    EXPECT_EQ(zoom->minimum(), -1000);
    EXPECT_EQ(zoom->maximum(), 500);
    // The position becomes -350, shown as -3.50, not the start value -250.
    EXPECT_EQ(zoom->value(), -350);
    EXPECT_EQ(text(T::Zoom), "-3.50");
}

// A recording GL and a 320 by 200 surface show that the viewport takes the size of the surface
// drawn on.
TEST(FormSurface, TheProjectionCoversTheSurfaceDrawnOnNotTheView) {
    auto gl = std::make_unique<RecorderGl>();
    // The pointer is taken before the move, since a moved-from unique_ptr is empty; the form owns
    // the recorder afterwards, and the pointer stays valid while the form lives.
    RecorderGl* recorder = gl.get();
    TForm1 form(std::move(gl), std::make_unique<NoSurface>(SurfaceSize{320, 200}));
    ASSERT_TRUE(showAndSettle(form));
    // Clears what the show recorded, so only the calls made by SetProjection are searched.
    recorder->clearLog();
    form.SetProjection();
    const auto viewport = std::find_if(recorder->calls.begin(), recorder->calls.end(),
                                       [](const Call& c) { return c.op == Op::Viewport; });
    ASSERT_NE(viewport, recorder->calls.end());
    // a[2] and a[3] are the width and height, in glViewport's argument order.
    EXPECT_EQ(viewport->a[2], 320);
    EXPECT_EQ(viewport->a[3], 200);
}
