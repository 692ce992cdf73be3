// Motion scripts in the window: played through the real controls, paused and stopped by key,
// never together with the robot test, and a script that cannot be read only says so.
#include "gui/form_fixture.h"

#include "Main/TimelineBar.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Adds a temporary folder for script files and collects each message box text instead of showing a
// dialog, so error paths run without user input.
class ScriptForm : public ShownForm {
  protected:
    void SetUp() override {
        ShownForm::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Replacing the message box keeps failing loads from blocking on a modal dialog and lets
        // tests compare the exact wording.
        form->messageBox = [this](const QString& message, QWidget*) { messages << message; };
    }

    QString write(const char* name, const char* text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // The stream is a temporary destroyed at the end of this statement, so the file is flushed
        // and closed before the path is returned.
        std::ofstream(path.toStdString()) << text;
        return path;
    }

    // Wraps a local path as a file URL, as a file manager would send it.
    void drop(const QString& path, QObject* target = nullptr) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        drop(mime, target);
    }
    // Drops onto the form, or onto a part of it such as the view.
    void drop(QMimeData& mime, QObject* target = nullptr) {
        // With no target, the drop goes to the form itself.
        if (!target) target = form.get();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        // Events start out accepted, so acceptance is cleared first; otherwise the check below
        // would pass even if no handler took the drag.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        // Acceptance is cleared here too, so the target must accept the drop, even one it answers
        // only with a message.
        QCoreApplication::sendEvent(target, &event);
        EXPECT_TRUE(event.isAccepted());
        QCoreApplication::processEvents(); // the drop plays once it has ended
    }

    // The folder is removed with its contents when the fixture is destroyed.
    QTemporaryDir dir;
    QStringList messages;
};

// The timeline shows 0.15 s for this script: a 0.1 s move, then a set. The settings turn the robot
// test's rotation off and put R1Axis at 0 before the first step.
const char* const kTiny = R"(settings: {Chk_RBT_Test_Rotate: 0, Tkb_RBT_R1Axis: 0}
steps:
  - move: {Tkb_RBT_R1Axis: 0.5, Tkb_RBT_XAxis: 0.1}
    seconds: 0.1
  - set: {Chk_RBT_R1_Wafer: 1}
)";

} // namespace

TEST_F(ScriptForm, PlaysOnTheClockThroughTheRealControlsSkippingWhatIsLate) {
    std::int64_t now = 1000;
    form->scriptClock = [&now] { return now; };
    // Zoom is moved off its default, so the next checks can show that loading resets it.
    bar(TrackBar::Zoom)->setValue(bar(TrackBar::Zoom)->value() + 5); // reset on loading
    ASSERT_TRUE(form->playScript(write("tiny.yaml", kTiny)));
    EXPECT_TRUE(form->scriptTimer().isActive());
    EXPECT_EQ(bar(TrackBar::Zoom)->value(), ControlValues::defaults()[TrackBar::Zoom]);
    EXPECT_FALSE(box(CheckBox::RBT_Test_Rotate)->isChecked());
    TimelineBar* timeline = form->timelineBar();
    EXPECT_TRUE(timeline->isVisible());
    EXPECT_EQ(timeline->timeLabel()->text(), QStringLiteral("0.00 / 0.15 s"));
    // The first step stands on the script's third line, which the line label shows.
    EXPECT_EQ(timeline->lineLabel()->text(), QStringLiteral("line 3"));

    // Nothing is due before a tick's time; then each moment is one frame, whatever changed.
    now += 49;
    // At 49 ms no 50 ms tick is due yet, so nothing is drawn.
    EXPECT_EQ(framesOf([&] { form->Tim_ScriptTimer(); }), 0u);
    now += 1;
    // At 50 ms the first tick is due and the move is half done: R1Axis goes to 0.25 (bar 25) and
    // XAxis to 0.05 (bar 50 on its thousandths scale).
    EXPECT_EQ(framesOf([&] { form->Tim_ScriptTimer(); }), 1u);
    EXPECT_EQ(bar(TrackBar::RBT_R1Axis)->value(), 25);
    EXPECT_EQ(bar(TrackBar::RBT_XAxis)->value(), 50);
    EXPECT_EQ(text(TrackBar::RBT_R1Axis), QStringLiteral("0.25"));
    EXPECT_EQ(timeline->timeLabel()->text(), QStringLiteral("0.05 / 0.15 s"));

    // A late frame skips the ticks in between: the script's time is the wall clock's.
    now += 100;
    // 150 ms have passed, past the last tick, so one frame applies the whole move and the set
    // together.
    EXPECT_EQ(framesOf([&] { form->Tim_ScriptTimer(); }), 1u);
    EXPECT_EQ(bar(TrackBar::RBT_R1Axis)->value(), 50);
    EXPECT_TRUE(box(CheckBox::RBT_R1_Wafer)->isChecked());
    EXPECT_TRUE(form->state().R1Wafer);

    // At the end it stays loaded and says so; played again, it starts over.
    EXPECT_FALSE(form->scriptTimer().isActive());
    // Reaching the end stops the timer but keeps the script loaded.
    EXPECT_TRUE(form->scriptLoaded());
    EXPECT_EQ(timeline->stateLabel()->text(), QStringLiteral("End"));
    // pauseScript at the end starts the script over from tick 0, and the wafer switch set by the
    // last step is unchecked again.
    form->pauseScript();
    EXPECT_TRUE(form->scriptPlaying());
    EXPECT_EQ(form->timeline()->at(), 0);
    EXPECT_FALSE(box(CheckBox::RBT_R1_Wafer)->isChecked());
}

// Each case seeks to 0, lets wall time pass and takes one tick. At 0.25x, 400 ms is 100 ms, tick
// 2; at 1x, 400 ms is tick 8; at 4x, 100 ms is 400 ms, tick 8. At 4x, 200 ms is 800 ms, tick 16,
// which wraps through the 11 positions 0 to 10 to tick 5.
TEST_F(ScriptForm, SpeedScalesTheClockAndLoopsWrapAround) {
    std::int64_t now = 0;
    form->scriptClock = [&now] { return now; };
    ASSERT_TRUE(form->playScript(write("loop.yaml", "steps:\n  - wait: 0.5\nloop: true\n")));
    const int length = form->timeline()->length();
    // 0.5 s of waiting at 50 ms per tick gives 10 ticks.
    ASSERT_EQ(length, 10);
    struct Case {
        int speedIndex; // 0.25x .. 4x
        std::int64_t ms;
        int tick;
    };
    for (const Case c : {Case{0, 400, 2}, Case{2, 400, 8}, Case{4, 100, 8}, Case{4, 200, 5}}) {
        form->timelineBar()->speedList()->setCurrentIndex(c.speedIndex);
        form->seekScript(0);
        now += c.ms;
        form->Tim_ScriptTimer();
        EXPECT_EQ(form->timeline()->at(), c.tick) << c.speedIndex << " " << c.ms;
    }
    EXPECT_TRUE(form->scriptPlaying()) << "a looping script plays on";
}

// The clock never advances, so only keys move the timeline. Space toggles play, Right and Left
// step one tick, End jumps to the last tick 3 and Home to 0.
TEST_F(ScriptForm, TheKeysActOnTheTimelineWhereverFocusIsButInTheLabelsField) {
    form->scriptClock = [] { return std::int64_t(0); }; // no tick comes due by itself
    ASSERT_TRUE(form->playScript(write("tiny.yaml", kTiny)));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    struct Case {
        QWidget* focus;
        Qt::Key key;
        int tick;
        bool playing;
    };
    QWidget* button = form->Btn_RBT_Test;
    QWidget* slider = bar(TrackBar::X_Angle);
    QWidget* check = box(CheckBox::DrawFloor);
    const Case cases[] = {{button, Qt::Key_Space, 0, false}, {slider, Qt::Key_Right, 1, false},
                          {check, Qt::Key_End, 3, false},    {slider, Qt::Key_Left, 2, false},
                          {button, Qt::Key_Home, 0, false},  {check, Qt::Key_Space, 0, true}};
    // These values are saved to show that the keys never reached the focused check box, slider or
    // button.
    const bool floor = box(CheckBox::DrawFloor)->isChecked();
    const int angle = bar(TrackBar::X_Angle)->value();
    for (const Case& c : cases) {
        c.focus->setFocus();
        QTest::keyClick(c.focus, c.key);
        EXPECT_EQ(form->timeline()->at(), c.tick) << c.key;
        EXPECT_EQ(form->scriptPlaying(), c.playing) << c.key;
    }
    EXPECT_EQ(form->Btn_RBT_Test->text(), QStringLiteral("RBT Test Start")) << "not pressed";
    EXPECT_EQ(box(CheckBox::DrawFloor)->isChecked(), floor);
    EXPECT_EQ(bar(TrackBar::X_Angle)->value(), angle);
    form->pauseScript();
    EXPECT_EQ(form->timelineBar()->stateLabel()->text(), QStringLiteral("Paused"));

    // Typing in the label's field types, also a space.
    box(CheckBox::DrawText)->setChecked(true);
    // DrawText is checked first, so the field is enabled and can take focus.
    ASSERT_TRUE(form->Edt_TextData->isEnabled());
    form->Edt_TextData->setFocus();
    QTest::keyClicks(form->Edt_TextData, QStringLiteral("a b"));
    EXPECT_TRUE(form->Edt_TextData->text().endsWith(QStringLiteral("a b")));
    // The space typed into the field did not resume play.
    EXPECT_FALSE(form->scriptPlaying());

    // Escape unloads the script and hides the timeline bar.
    QTest::keyClick(button, Qt::Key_Escape);
    EXPECT_FALSE(form->scriptLoaded());
    EXPECT_FALSE(form->timelineBar()->isVisible());

    // Without a script Space is the focused check box's again.
    check->setFocus();
    // With no script loaded, Space goes back to toggling the focused check box.
    QTest::keyClick(check, Qt::Key_Space);
    EXPECT_NE(box(CheckBox::DrawFloor)->isChecked(), floor);
}

// Ctrl+Shift+C writes the robot bars as a script move step. R1Axis 50 is written as 0.50, and
// TAxis 900, in tenths of a degree, as 90.0.
TEST_F(ScriptForm, CopyPosePutsTheRobotBarsOnTheClipboardAsAStep) {
    bar(TrackBar::RBT_R1Axis)->setValue(50);
    bar(TrackBar::RBT_TAxis)->setValue(900);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("move: {Tkb_RBT_R1Axis: 0.50, ")))
        << qPrintable(copied);
    EXPECT_TRUE(copied.contains(QStringLiteral("Tkb_RBT_TAxis: 90.0"))) << qPrintable(copied);
}

// Starting either one stops the other: playing the script stops the robot test, and starting the
// test stops and unloads the script.
TEST_F(ScriptForm, ScriptAndRobotTestStopEachOther) {
    form->Btn_RBT_Test->click();
    ASSERT_TRUE(form->robotTestTimer().isActive());
    ASSERT_TRUE(form->playScript(write("tiny.yaml", kTiny)));
    EXPECT_FALSE(form->robotTestTimer().isActive());
    EXPECT_FALSE(form->robotTest().On);
    EXPECT_EQ(form->Btn_RBT_Test->text(), QStringLiteral("RBT Test Start"));

    form->Btn_RBT_Test->click();
    EXPECT_TRUE(form->robotTestTimer().isActive());
    EXPECT_FALSE(form->scriptTimer().isActive());
    EXPECT_FALSE(form->scriptLoaded());
}

// A good dropped script plays with no message; a bad one is refused before any control changes.
TEST_F(ScriptForm, DroppedScriptPlaysABadOneOnlySaysWhy) {
    drop(write("tiny.yaml", kTiny));
    EXPECT_TRUE(form->scriptTimer().isActive());
    EXPECT_TRUE(messages.isEmpty());
    form->stopScript();

    const int before = bar(TrackBar::RBT_R1Axis)->value();
    const QString bad = write("bad.yaml", "steps:\n- move: {Tkb_RBT_R1Axis: 2}\n  seconds: 1\n");
    drop(bad);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front(), QStringLiteral("The script cannot be played:\n") + bad +
                                    QStringLiteral(":2:26: value 2 out of range for "
                                                   "Tkb_RBT_R1Axis: expected -1.00 to 1.00"));
    EXPECT_FALSE(form->scriptTimer().isActive());
    // The bar keeps its value, so no part of the bad script was applied.
    EXPECT_EQ(bar(TrackBar::RBT_R1Axis)->value(), before);

    // A missing file makes playScript return false, and its message ends with the system's error
    // text.
    EXPECT_FALSE(form->playScript(dir.filePath(QStringLiteral("missing.yaml"))));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.back().endsWith(
        QStringLiteral("missing.yaml: cannot open the script: No such file or directory")))
        << qPrintable(messages.back());
}

// Drops are handled on the view just as on the form, and anything but one local file is answered
// with a message.
TEST_F(ScriptForm, ADropAnywhereOnTheWindowPlaysOrSaysWhyNot) {
    // The view is a window of its own inside the form.
    drop(write("tiny.yaml", kTiny), form->view());
    EXPECT_TRUE(form->scriptTimer().isActive());
    EXPECT_TRUE(messages.isEmpty());
    form->stopScript();

    // A name that is no UTF-8, as a file manager sends it: percent-encoded bytes.
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xe9.yaml";
    std::ofstream(latin1.toStdString()) << kTiny;
    QMimeData mime;
    // Sent as raw uri-list data, percent-encoded with the slashes left as they are, so the form
    // receives the bytes without Qt decoding them first.
    mime.setData(QStringLiteral("text/uri-list"),
                 "file://" + latin1.toPercentEncoding("/") + "\r\n");
    drop(mime, form->view());
    EXPECT_TRUE(form->scriptTimer().isActive()) << qPrintable(messages.join(u'\n'));
    form->stopScript();
    ::unlink(latin1.constData()); // a name QTemporaryDir cannot remove

    // Two files, or an address on the web: taken, and answered with why not.
    QMimeData two, web;
    two.setUrls(
        {QUrl::fromLocalFile(write("a.yaml", kTiny)), QUrl::fromLocalFile(write("b.yaml", kTiny))});
    web.setUrls({QUrl(QStringLiteral("https://example.org/s.yaml"))});
    // Both drops are still accepted but answered only with the message, and nothing plays.
    for (QMimeData* m : {&two, &web}) {
        messages.clear();
        drop(*m);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().startsWith(QStringLiteral("Drop one script or layout file")));
        EXPECT_FALSE(form->scriptTimer().isActive());
    }
}

// Each path that is not a regular file is refused with a message before it is opened.
TEST_F(ScriptForm, AFileThatIsNoRegularFileIsRefusedAtOnce) {
    // A FIFO without a writer would hold the window for ever.
    const QString fifo = dir.filePath(QStringLiteral("pipe.yaml"));
    // The pipe has no writer, so opening it for reading would block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, dir.path(), QStringLiteral("/dev/null")}) {
        messages.clear();
        EXPECT_FALSE(form->playScript(path));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().contains(QStringLiteral(", not a file")))
            << qPrintable(messages.front());
    }
    // After the loop, the first message is the one for /dev/null, since the list is cleared on
    // each pass.
    EXPECT_TRUE(messages.front().contains(QStringLiteral("a device")));
}

// The example layout replaces the equipment and sets the title and bars without starting a script;
// TAxis 3300 is 330.0 degrees in tenths.
TEST_F(ScriptForm, ADroppedLayoutOpensABadOneOnlySaysWhere) {
    drop(QStringLiteral(KELVANE_EXAMPLES_DIR "/cluster.yaml"), form->view());
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));
    ASSERT_NE(form->equipment(), nullptr);
    EXPECT_EQ(form->equipment()->layout().robots.front().name, "TM");
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - Etch cluster, 4 chambers")));
    EXPECT_EQ(bar(TrackBar::RBT_TAxis)->value(), 3300);
    EXPECT_FALSE(form->scriptTimer().isActive());

    // A mistake: one located message, and the layout shown stays.
    const std::uint64_t frames = form->frameCount();
    // Column 22 of "  - {name: A, model: scara}" is where scara begins.
    drop(write("bad.yaml", "robots:\n  - {name: A, model: scara}\n"), form->view());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("bad.yaml:2:22: unknown model")))
        << qPrintable(messages.front());
    EXPECT_EQ(form->equipment()->layout().robots.front().name, "TM");
    // The frame count was taken before the drop, so any draw caused by the bad file would show
    // here.
    EXPECT_EQ(form->frameCount(), frames) << "nothing drawn from a bad file";
}
