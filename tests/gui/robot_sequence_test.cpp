/*
 * Drives the robot test through the form's button and timer handler with no real display, calling
 * Tim_RBT_TestTimer by hand so each tick is counted exactly. Ticks run in phases of 11 (Count 0 to
 * 10), eight phases to a cycle of 88. The tests check what Start resets, what Stop keeps, how many
 * frames each tick draws, which user moves a tick overwrites, that memory stays flat over long
 * runs, and that closing a running, armed form stops every timer.
 */
#include "gui/GuiSupport.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// The form gets the NullGl and NoSurface objects passed in, and FormShow is called directly
// instead of showing a window.
std::unique_ptr<TForm1> nullForm() {
    auto form = std::make_unique<TForm1>(std::make_unique<NullGl>(), std::make_unique<NoSurface>());
    form->FormShow();
    return form;
}

// Reads the current resident set size in KiB from the Linux status file; returns 0 if the file or
// the VmRSS line is missing.
long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        // Not the key: skips the rest of the line so the next word read is the next line's key.
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

} // namespace

TEST(RobotTestForm, ButtonStartsAndStopsWithoutReset) {
    auto form = nullForm();
    form->trackBar(TrackBar::RBT_R1Axis)->setValue(40);
    form->checkBox(CheckBox::RBT_R2_Wafer)->setChecked(true);

    // Start resets the controls: R1 set to 40 goes back to 0 and the R2 wafer box is cleared.
    form->Btn_RBT_Test->click();
    EXPECT_EQ(form->Btn_RBT_Test->text(), QStringLiteral("RBT Test Stop"));
    EXPECT_TRUE(form->robotTestTimer().isActive());
    EXPECT_EQ(form->robotTestTimer().interval(), 50);
    EXPECT_EQ(form->trackBar(TrackBar::RBT_R1Axis)->value(), 0);
    EXPECT_FALSE(form->checkBox(CheckBox::RBT_R2_Wafer)->isChecked());

    // 38 ticks: three full phases of 11, then 5 ticks into phase 3.
    for (int i = 0; i < 11 * 3 + 5; ++i)
        form->Tim_RBT_TestTimer(); // into phase 3
    const int x = form->trackBar(TrackBar::RBT_XAxis)->value();
    const int t = form->trackBar(TrackBar::RBT_TAxis)->value();
    EXPECT_GT(x, 0);
    EXPECT_GT(t, 0);

    form->Btn_RBT_Test->click();
    EXPECT_EQ(form->Btn_RBT_Test->text(), QStringLiteral("RBT Test Start"));
    EXPECT_FALSE(form->robotTestTimer().isActive());
    EXPECT_EQ(form->trackBar(TrackBar::RBT_XAxis)->value(), x) << "stopping resets nothing";
    EXPECT_EQ(form->trackBar(TrackBar::RBT_TAxis)->value(), t);
    // After 38 ticks the cycle has set the R1 wafer box, and Stop leaves it set.
    EXPECT_TRUE(form->checkBox(CheckBox::RBT_R1_Wafer)->isChecked());
}

TEST(RobotTestForm, FramesPerTickThroughTheRealControls) {
    auto form = nullForm();
    form->checkBox(CheckBox::RBT_Test_Rotate)->setChecked(false);
    form->ReadControls(); // "Rotate" has no handler: the state sees it with the next frame
    form->Btn_RBT_Test->click();
    // Expected frames per tick, indexed by phase: the first tick of a phase (c == 0) and every
    // later tick differ.
    const int firstTick[8] = {0, 0, 1, 0, 0, 0, 1, 0};
    const int laterTick[8] = {1, 1, 1, 2, 1, 1, 1, 2};
    for (int phase = 0; phase < 8; ++phase)
        for (int c = 0; c <= 10; ++c) {
            const auto before = form->frameCount();
            form->Tim_RBT_TestTimer();
            EXPECT_EQ(form->frameCount() - before,
                      std::uint64_t(c == 0 ? firstTick[phase] : laterTick[phase]))
                << "phase " << phase << " c " << c;
        }
}

TEST(RobotTestForm, UserMovesAreOverwrittenExceptArmTwo) {
    auto form = nullForm();
    form->Btn_RBT_Test->click();
    for (int i = 0; i < 3; ++i)
        form->Tim_RBT_TestTimer();
    form->trackBar(TrackBar::RBT_R1Axis)->setValue(-70);
    form->trackBar(TrackBar::RBT_R2Axis)->setValue(60);
    form->Tim_RBT_TestTimer();
    // The next tick puts R1 back where the cycle has it, ignoring the user's -70.
    EXPECT_EQ(form->trackBar(TrackBar::RBT_R1Axis)->value(), 30);
    for (int i = 0; i < 88; ++i)
        form->Tim_RBT_TestTimer();
    // After a full 88-tick cycle, R2 still holds the user's 60.
    EXPECT_EQ(form->trackBar(TrackBar::RBT_R2Axis)->value(), 60);
    // The label bobs: its height is the bar's plus the offset of the last frame.
    EXPECT_NE(form->state().Text.Z, 0.5f);
}

TEST(RobotTestForm, TenThousandTicksKeepMemoryFlat) {
    auto form = nullForm();
    form->Btn_RBT_Test->click();
    for (int i = 0; i < 1000; ++i)
        form->Tim_RBT_TestTimer();
    // The first 1000 ticks warm up, so one-time allocations are not counted as growth.
    const long before = residentKiB();
    for (int i = 0; i < 9000; ++i)
        form->Tim_RBT_TestTimer();
    const long growth = residentKiB() - before;
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer freed memory sits in quarantine, so only the leak check at the
    // end of the run speaks there.
    EXPECT_LT(growth, 2048) << "resident memory grew by " << growth << " KiB";
#else
    (void)growth;
#endif
    // 10,000 ticks leave phase and tick where the cycle says: 10000 mod 88 = 56.
    EXPECT_EQ(form->robotTest().Step, 56 / 11);
    // 10000 = 113 * 88 + 56, so Step = 56 / 11 = 5 and Count = 56 % 11 = 1.
    EXPECT_EQ(form->robotTest().Count, 56 % 11);
}

TEST(RobotTestForm, ClosingWhileRunningAndArmedEndsCleanly) {
    // A real form with the default backends, shown and settled, so the timers fire from the event
    // loop.
    auto form = std::make_unique<TForm1>();
    ASSERT_TRUE(showAndSettle(*form));
    form->Btn_RBT_Test->click();
    QSignalSpy ticks(&form->robotTestTimer(), &QTimer::timeout);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 3; }, 3000)); // a few real ticks
    form->armRedraw();
    // close has to stop both the test timer and the armed draw timer before the form is destroyed.
    form->close();
    EXPECT_FALSE(form->robotTestTimer().isActive());
    EXPECT_FALSE(form->drawTimer().isActive());
    form.reset();
    QTest::qWait(250); // any timer left would fire into the destroyed form here
    SUCCEED();
}
