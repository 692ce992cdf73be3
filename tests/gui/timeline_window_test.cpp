// A loaded script's timeline in a real window: the moment the slider is dragged to is the very
// picture playing up to it draws, wafers and panel included.
#include "Main/TimelineBar.h"
#include "gui/GuiSupport.h"
#include "gui/Warnings.h"

#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

#include <cstdint>

using namespace kelvane;
using namespace kelvane::test;

TEST(TimelineWindow, ADraggedToMomentIsThePictureOfPlayingUpToIt) {
    qtWarnings().clear();
    TForm1 form;
    ASSERT_TRUE(form.glReady()) << qPrintable(form.glError());
    ASSERT_TRUE(showAndSettle(form));
    std::int64_t now = 0;
    form.scriptClock = [&now] { return now; };
    form.messageBox = [](const QString& m, QWidget*) { ADD_FAILURE() << qPrintable(m); };
    ASSERT_TRUE(form.playScript(QStringLiteral(KELVANE_EXAMPLES_DIR "/cluster-transfer.yaml")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.view()->isExposed(); }, 3000));
    const int length = form.timeline()->length();
    // Mid-swap, a wafer in each hand or on its way.
    const int tick = length * 2 / 5 + 3;
    for (int t = 0; t < tick; ++t) {
        now += 50;
        form.Tim_ScriptTimer();
    }
    form.pauseScript();
    ASSERT_EQ(form.timeline()->at(), tick);
    const ControlValues played = form.controlValues();
    const layout::Axes playedRobot = form.equipment()->axes(0, form.controls());
    const QImage playedFrame = grabView(form);

    // Elsewhere first (the end), then dragged back to that tick.
    form.timelineBar()->slider()->setValue(length);
    EXPECT_NE(form.equipment()->axes(0, form.controls()), playedRobot);
    form.timelineBar()->slider()->setValue(tick);
    EXPECT_EQ(form.timeline()->at(), tick);
    EXPECT_EQ(form.controlValues().position, played.position);
    EXPECT_EQ(form.controlValues().checked, played.checked);
    EXPECT_EQ(form.equipment()->axes(0, form.controls()), playedRobot);
    const QImage sought = grabView(form);
    ASSERT_FALSE(sought.isNull());
    EXPECT_TRUE(sought == playedFrame) << "the sought frame differs from the played one";
    EXPECT_EQ(form.timelineBar()->stateLabel()->text(), QStringLiteral("Paused"));
    EXPECT_TRUE(qtWarnings().isEmpty()) << qPrintable(qtWarnings().join('\n'));
}

TEST(TimelineWindow, WhatTouchesIsNamedUnderTheViewWhileItTouches) {
    TForm1 form;
    ASSERT_TRUE(form.glReady()) << qPrintable(form.glError());
    ASSERT_TRUE(showAndSettle(form));
    std::int64_t now = 0;
    form.scriptClock = [&now] { return now; };
    // The example's arm 2 passes PM2's wall from 5.25 s to 6.45 s (kelvane-snapshot --check).
    ASSERT_TRUE(form.playScript(QStringLiteral(KELVANE_EXAMPLES_DIR "/cluster-transfer.yaml")));
    form.scriptTimer().stop();
    const struct {
        int tick;
        const char* line; // empty: nothing touches
    } cases[] = {{118, "TM arm 2 — PM2 slit, 5.90 s"}, {80, ""}, {140, ""}};
    for (const auto& c : cases) {
        form.seekScript(c.tick);
        form.DrawScene();
        const QString line = form.contactLine();
        EXPECT_TRUE(c.line[0] ? line.startsWith(QString::fromUtf8(c.line)) : line.isEmpty())
            << c.tick << ": " << qPrintable(line);
        EXPECT_EQ(form.timelineBar()->contactLabel()->isVisible(), c.line[0] != 0) << c.tick;
    }
    form.stopScript();
}
