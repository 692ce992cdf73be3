// The cycle's lanes under the timeline slider and the line naming what touches: lanes that
// keep time with the slider and seek where clicked, and the contact line with and without a
// script, never taking the slider's width.
#include "Main/TimelineBar.h"
#include "Main/TimelineLanes.h"
#include "gui/GuiSupport.h"
#include "gui/Warnings.h"
#include "script/ScriptParser.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace kelvane;
using namespace kelvane::test;

namespace {

const QString kExamples = QStringLiteral(KELVANE_EXAMPLES_DIR);

// A shown window on a fake clock, its messages failing the test.
struct Window {
    TForm1 form;
    std::int64_t now = 0;
    bool ready() {
        if (!form.glReady() || !showAndSettle(form)) return false;
        form.scriptClock = [this] { return now; };
        form.messageBox = [](const QString& m, QWidget*) { ADD_FAILURE() << qPrintable(m); };
        return true;
    }
    bool play(const QString& name) {
        if (!form.playScript(kExamples + QLatin1Char('/') + name)) return false;
        form.scriptTimer().stop();
        return true;
    }
};

// The middle of a lane's n-th span of a kind, or -1.
int middleOf(const check::Lane& lane, check::SpanKind kind, int n) {
    for (const check::LaneSpan& s : lane.spans)
        if (s.kind == kind && n-- == 0) return (s.span.from + s.span.to) / 2;
    return -1;
}

} // namespace

TEST(TimelineLanes, ACellsLanesShowUnderTheSliderAndAClickSeeksThere) {
    qtWarnings().clear();
    Window w;
    ASSERT_TRUE(w.ready()) << qPrintable(w.form.glError());
    ASSERT_TRUE(w.play(QStringLiteral("cell-dual-arm-run.yaml")));
    TimelineBar* bar = w.form.timelineBar();
    TimelineLanes* lanes = bar->lanes();
    ASSERT_TRUE(lanes->isVisible());
    ASSERT_EQ(lanes->lanes().lanes.size(), 5u); // TM, IN, OUT, PM1, PM2
    EXPECT_EQ(lanes->lanes().lanes[3].label, "PM1");
    EXPECT_EQ(lanes->height(), 5 * TimelineLanes::kRowHeight + 2);
    EXPECT_EQ(bar->height(), bar->barHeight());
    const int length = w.form.timeline()->length();
    EXPECT_EQ(lanes->lanes().ticks, length);

    // The lanes span the slider's time: tick 0 and the end lie under the handle's centre at
    // either end of the slider.
    const QSlider* slider = bar->slider();
    const int sliderLeft = slider->mapTo(bar, QPoint(0, 0)).x() - lanes->x();
    EXPECT_NEAR(lanes->xOf(0), sliderLeft, 15);
    EXPECT_NEAR(lanes->xOf(length), sliderLeft + slider->width(), 15);
    EXPECT_GT(lanes->xOf(0), sliderLeft);
    EXPECT_LT(lanes->xOf(length), sliderLeft + slider->width());

    // A click in the middle of PM1's second wafer's processing goes there, as near as a pixel
    // says, and PM1 holds that wafer.
    const int second = middleOf(lanes->lanes().lanes[3], check::SpanKind::Processing, 1);
    ASSERT_GT(second, 0);
    const double ticksPerPixel = length / (lanes->xOf(length) - lanes->xOf(0));
    const QPoint at(int(std::lround(lanes->xOf(second))), lanes->height() / 2);
    QTest::mouseClick(lanes, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_NEAR(w.form.timeline()->at(), second, ticksPerPixel);
    EXPECT_EQ(slider->value(), w.form.timeline()->at());
    EXPECT_TRUE(w.form.equipment()->wafers(2)[0]) << "PM1 holds the wafer it processes";
    // Its tip names the span under the pointer.
    const QPoint inPm1(at.x(), 1 + 3 * TimelineLanes::kRowHeight + 5);
    EXPECT_TRUE(lanes->textAt(inPm1).startsWith(QStringLiteral("PM1 processing: ")))
        << qPrintable(lanes->textAt(inPm1));

    // Dragged to the left end: the start.
    QMouseEvent drag(QEvent::MouseMove, QPointF(2, 3), lanes->mapToGlobal(QPointF(2, 3)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lanes, &drag);
    EXPECT_EQ(w.form.timeline()->at(), 0);
    EXPECT_TRUE(qtWarnings().isEmpty()) << qPrintable(qtWarnings().join('\n'));
}

// Lanes only for a script that carries wafers between a layout's stations; the contact row
// only with a layout.
TEST(TimelineLanes, AScriptWithoutTransfersHasNone) {
    Window w;
    ASSERT_TRUE(w.ready()) << qPrintable(w.form.glError());
    TimelineBar* bar = w.form.timelineBar();
    const auto rows = [&](const char* what, bool contactRow, bool lanes) {
        EXPECT_EQ(bar->lanes()->isVisible(), lanes) << what;
        EXPECT_EQ(bar->barHeight(), TimelineBar::kHeight +
                                        (contactRow ? TimelineBar::kContactHeight : 0) +
                                        (lanes ? bar->lanes()->rowsHeight() : 0))
            << what;
        EXPECT_EQ(bar->height(), bar->barHeight()) << what;
        EXPECT_EQ(bar->y(), w.form.viewContainer()->height()) << what;
    };
    ASSERT_TRUE(w.play(QStringLiteral("pick-and-place.yaml")));
    rows("no layout", false, false);
    ASSERT_TRUE(w.play(QStringLiteral("cell-single-arm-run.yaml")));
    rows("transfers", true, true);
    // On the layout still open, a script that only moves the robot.
    auto parsed = script::parseScript("steps:\n  - move: {TM.R1: 0.5}\n    seconds: 0.1\n", "s.yaml");
    ASSERT_TRUE(parsed.ok());
    w.form.playScript(std::move(parsed).value());
    rows("moves only", true, false);
}

// At the window's start size a contact line takes its own row: the slider keeps its width,
// and the view its height, as contacts come and go.
TEST(TimelineLanes, TheSliderKeepsItsWidthWhileAContactIsNamed) {
    Window w;
    ASSERT_TRUE(w.ready()) << qPrintable(w.form.glError());
    ASSERT_TRUE(w.play(QStringLiteral("cluster-transfer.yaml")));
    const QSlider* slider = w.form.timelineBar()->slider();
    const auto seek = [&](int tick) {
        w.form.seekScript(tick);
        w.form.DrawScene();
        QCoreApplication::processEvents();
    };
    seek(80);
    const int width = slider->width(), view = w.form.viewContainer()->height();
    EXPECT_GT(width, 150);
    for (const int tick : {118, 80, 118}) { // arm 2 in PM2's slit at 118, nothing at 80
        seek(tick);
        EXPECT_EQ(w.form.timelineBar()->contactLabel()->isVisible(), tick == 118);
        EXPECT_EQ(slider->width(), width) << tick;
        EXPECT_EQ(w.form.viewContainer()->height(), view) << tick;
    }
}

// With a layout and no script, bars that put an arm into a wall name what touches on a line
// under the view, without a time, until the arm is moved out.
TEST(TimelineLanes, WithoutAScriptTheContactIsNamedUnderTheView) {
    qtWarnings().clear();
    Window w;
    ASSERT_TRUE(w.ready()) << qPrintable(w.form.glError());
    // Where the example's arm 2 stands in PM2's slit.
    ASSERT_TRUE(w.play(QStringLiteral("cluster-transfer.yaml")));
    w.form.seekScript(118);
    const ControlValues inWall = w.form.controlValues();
    w.form.stopScript();

    ASSERT_TRUE(w.form.openLayout(kExamples + QStringLiteral("/cluster.yaml")));
    ASSERT_TRUE(waitForRedraw(w.form));
    const ControlValues start = w.form.controlValues();
    const int view = w.form.viewContainer()->height();
    const auto drawn = [&] {
        w.form.DrawScene();
        QCoreApplication::processEvents(); // the line's row is laid out after the frame
    };
    drawn();
    EXPECT_TRUE(w.form.contactLine().isEmpty()) << qPrintable(w.form.contactLine());

    for (const TrackBar t : {TrackBar::RBT_TAxis, TrackBar::RBT_R1Axis, TrackBar::RBT_R2Axis,
                             TrackBar::RBT_ZAxis})
        w.form.controls().setPosition(t, inWall.position[std::size_t(t)]);
    drawn();
    const QString line = w.form.contactLine();
    EXPECT_TRUE(line.startsWith(QString::fromUtf8("TM arm 2 — PM2 slit"))) << qPrintable(line);
    EXPECT_FALSE(line.contains(QLatin1String(" s,")) || line.contains(QLatin1String(", ")))
        << "no time without a script: " << qPrintable(line);
    ASSERT_NE(w.form.viewContactLabel(), nullptr);
    EXPECT_TRUE(w.form.viewContactLabel()->isVisible());
    EXPECT_EQ(w.form.viewContactLabel()->text(), w.form.contactLine());
    EXPECT_EQ(w.form.viewContactLabel()->y(), w.form.viewContainer()->height());
    EXPECT_EQ(w.form.viewContainer()->height(), view - TimelineBar::kContactHeight);

    for (const TrackBar t : {TrackBar::RBT_TAxis, TrackBar::RBT_R1Axis, TrackBar::RBT_R2Axis,
                             TrackBar::RBT_ZAxis})
        w.form.controls().setPosition(t, start.position[std::size_t(t)]);
    drawn();
    EXPECT_TRUE(w.form.contactLine().isEmpty()) << qPrintable(w.form.contactLine());
    EXPECT_FALSE(w.form.viewContactLabel()->isVisible());
    EXPECT_EQ(w.form.viewContainer()->height(), view);
    EXPECT_TRUE(qtWarnings().isEmpty()) << qPrintable(qtWarnings().join('\n'));
}
