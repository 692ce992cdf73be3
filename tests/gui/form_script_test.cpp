// Motion scripts in the window: played through the real controls, paused and stopped by key,
// never together with the robot test, and a script that cannot be read only says so.
#include "gui/form_fixture.h"

#include <QDropEvent>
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

class ScriptForm : public ShownForm {
  protected:
    void SetUp() override {
        ShownForm::SetUp();
        ASSERT_TRUE(dir.isValid());
        form->messageBox = [this](const QString& message, QWidget*) { messages << message; };
    }

    QString write(const char* name, const char* text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        std::ofstream(path.toStdString()) << text;
        return path;
    }

    void drop(const QString& path, QObject* target = nullptr) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        drop(mime, target);
    }
    // Drops onto the form, or onto a part of it such as the view.
    void drop(QMimeData& mime, QObject* target = nullptr) {
        if (!target) target = form.get();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        QCoreApplication::sendEvent(target, &event);
        EXPECT_TRUE(event.isAccepted());
        QCoreApplication::processEvents(); // the drop plays once it has ended
    }

    QTemporaryDir dir;
    QStringList messages;
};

const char* const kTiny = R"(settings: {Chk_RBT_Test_Rotate: 0, Tkb_RBT_R1Axis: 0}
steps:
  - move: {Tkb_RBT_R1Axis: 0.5, Tkb_RBT_XAxis: 0.1}
    seconds: 0.1
  - set: {Chk_RBT_R1_Wafer: 1}
)";

} // namespace

TEST_F(ScriptForm, PlaysThroughTheRealControlsEachChangeDrawing) {
    ASSERT_TRUE(form->playScript(write("tiny.yaml", kTiny)));
    EXPECT_TRUE(form->scriptTimer().isActive());
    EXPECT_EQ(form->scriptTimer().interval(), 50);
    EXPECT_FALSE(box(CheckBox::RBT_Test_Rotate)->isChecked());

    // Tick by tick: each changed control runs its handler, which draws one frame.
    EXPECT_EQ(framesOf([&] { form->Tim_ScriptTimer(); }), 2u);
    EXPECT_EQ(bar(TrackBar::RBT_R1Axis)->value(), 25);
    EXPECT_EQ(bar(TrackBar::RBT_XAxis)->value(), 50);
    EXPECT_EQ(text(TrackBar::RBT_R1Axis), QStringLiteral("0.25"));
    EXPECT_EQ(framesOf([&] { form->Tim_ScriptTimer(); }), 2u);
    EXPECT_EQ(bar(TrackBar::RBT_R1Axis)->value(), 50);
    EXPECT_EQ(framesOf([&] { form->Tim_ScriptTimer(); }), 1u);
    EXPECT_TRUE(box(CheckBox::RBT_R1_Wafer)->isChecked());
    EXPECT_TRUE(form->state().R1Wafer);

    // The end: the timer stops and the controls stay where the script left them.
    EXPECT_FALSE(form->scriptTimer().isActive());
    EXPECT_FALSE(form->scriptLoaded());
    EXPECT_EQ(bar(TrackBar::RBT_R1Axis)->value(), 50);
}

TEST_F(ScriptForm, SpacePausesAndResumesEscapeStops) {
    ASSERT_TRUE(form->playScript(write("tiny.yaml", kTiny)));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_FALSE(form->scriptTimer().isActive());
    EXPECT_TRUE(form->scriptLoaded());
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_TRUE(form->scriptTimer().isActive());
    form->Tim_ScriptTimer();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->scriptTimer().isActive());
    EXPECT_FALSE(form->scriptLoaded());
    EXPECT_EQ(bar(TrackBar::RBT_R1Axis)->value(), 25) << "stopping leaves the controls";

    // Without a script Space is the focused check box's again.
    box(CheckBox::DrawFloor)->setFocus();
    QTest::keyClick(box(CheckBox::DrawFloor), Qt::Key_Space);
    EXPECT_FALSE(box(CheckBox::DrawFloor)->isChecked());
}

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
    EXPECT_EQ(bar(TrackBar::RBT_R1Axis)->value(), before);

    EXPECT_FALSE(form->playScript(dir.filePath(QStringLiteral("missing.yaml"))));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.back().endsWith(
        QStringLiteral("missing.yaml: cannot open the script: No such file or directory")))
        << qPrintable(messages.back());
}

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
    for (QMimeData* m : {&two, &web}) {
        messages.clear();
        drop(*m);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().startsWith(QStringLiteral("Drop one script or layout file")));
        EXPECT_FALSE(form->scriptTimer().isActive());
    }
}

TEST_F(ScriptForm, AFileThatIsNoRegularFileIsRefusedAtOnce) {
    // A FIFO without a writer would hold the window for ever.
    const QString fifo = dir.filePath(QStringLiteral("pipe.yaml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, dir.path(), QStringLiteral("/dev/null")}) {
        messages.clear();
        EXPECT_FALSE(form->playScript(path));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().contains(QStringLiteral(", not a file")))
            << qPrintable(messages.front());
    }
    EXPECT_TRUE(messages.front().contains(QStringLiteral("a device")));
}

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
    drop(write("bad.yaml", "robots:\n  - {name: A, model: scara}\n"), form->view());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("bad.yaml:2:22: unknown model")))
        << qPrintable(messages.front());
    EXPECT_EQ(form->equipment()->layout().robots.front().name, "TM");
    EXPECT_EQ(form->frameCount(), frames) << "nothing drawn from a bad file";
}
