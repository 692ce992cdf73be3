// The snapshot tool against the window: the same settings, the tool without any display, the
// viewer on screen; the two pictures must match.
#include "gui/GuiSupport.h"
#include "gui/ToolSupport.h"
#include "gui/Warnings.h"
#include "state/Settings.h"
#include "support/PixelCompare.h"
#include "support/SnapshotScenes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

using namespace kelvane;
using namespace kelvane::test;

#ifdef KELVANE_SNAPSHOT_EXE

namespace {

QImage snapshot(const std::vector<std::string>& settings, const QString& file) {
    QStringList args = {QStringLiteral("-o"), file};
    for (const auto& s : settings)
        args << QString::fromStdString(s);
    if (!runSnapshot(args)) return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(SnapshotAgainstWindow, SameSettingsSamePicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qtWarnings().clear();
    // The reference scenes, and two settings the window handles on its own: characters
    // outside the font, and the orthographic switch with its zoom range.
    std::vector<SnapshotScene> scenes = snapshotScenes();
    scenes.push_back({"label_outside_font", {"Edt_TextData=Größe 0.5 µm"}});
    scenes.push_back({"ortho", {"Chk_Ortho=1", "Tkb_Zoom=80"}});
    for (const SnapshotScene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        TForm1 form;
        ASSERT_TRUE(form.glReady()) << qPrintable(form.glError());
        ASSERT_TRUE(showAndSettle(form));
        // Set through the panel's own controls, each running its handler.
        ASSERT_EQ(applySettings(form.controls(), scene.settings), "");
        form.DrawScene(); // drawn and presented before it returns
        const QImage window = grabView(form);
        form.close();

        // The tool's default size is the window's start view.
        const QImage tool =
            snapshot(scene.settings, dir.filePath(QString::fromLatin1(scene.name) + ".png"));
        ASSERT_EQ(tool.size(), window.size());
        const PixelDiff diff = compare(tool, window);
        std::printf("snapshot against window, %s: %s\n", scene.name, diff.describe().c_str());
        EXPECT_TRUE(diff.matches()) << diff.describe();
        if (!diff.matches()) {
            window.save(QString::fromLatin1(scene.name) + ".window.png");
            tool.save(QString::fromLatin1(scene.name) + ".snapshot.png");
        }
    }
    EXPECT_TRUE(qtWarnings().isEmpty()) << qPrintable(qtWarnings().join('\n'));
}

// A layout in the window and in the tool: the same robots, stations and camera start, pixel
// for pixel.
TEST(SnapshotAgainstWindow, ALayoutDrawsTheSamePicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qtWarnings().clear();
    for (const char* name : {"cluster", "front-end"}) {
        SCOPED_TRACE(name);
        const QString layout = QStringLiteral(KELVANE_EXAMPLES_DIR "/%1.yaml").arg(name);
        TForm1 form;
        ASSERT_TRUE(form.glReady()) << qPrintable(form.glError());
        ASSERT_TRUE(showAndSettle(form));
        ASSERT_TRUE(form.openLayout(layout));
        ASSERT_EQ(applySettings(form.controls(), {"Chk_DrawText=0"}), "");
        form.DrawScene();
        const QImage window = grabView(form);
        form.close();

        const QString file = dir.filePath(QString::fromLatin1(name) + ".png");
        ASSERT_TRUE(runSnapshot({QStringLiteral("--layout"), layout, QStringLiteral("-o"), file,
                                 QStringLiteral("Chk_DrawText=0")}));
        const QImage tool = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(tool.size(), window.size());
        const PixelDiff diff = compare(tool, window);
        std::printf("snapshot against window, layout %s: %s\n", name, diff.describe().c_str());
        // The same renderer through the same GL: not one pixel may differ.
        EXPECT_EQ(diff.changed, 0) << diff.describe();
        if (!diff.matches()) window.save(QString::fromLatin1(name) + ".window.png");
    }
    EXPECT_TRUE(qtWarnings().isEmpty()) << qPrintable(qtWarnings().join('\n'));
}

// A script starts from the same state in the window as in the tool, whatever the window showed
// before: its first tick is the tool's first frame (the tool writes each tick as it ends).
TEST(SnapshotAgainstWindow, AScriptsFirstFrameIsTheTools) {
    using Settings = std::vector<std::string>;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("s.yaml"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("layout: " KELVANE_EXAMPLES_DIR "/cluster.yaml\n"
                "settings: {Chk_DrawText: false, Tkb_X_Angle: 40}\n"
                "steps:\n  - move: {TM.R1: 0.3}\n    seconds: 0.05\n");
    }
    qtWarnings().clear();
    TForm1 form;
    ASSERT_TRUE(form.glReady()) << qPrintable(form.glError());
    ASSERT_TRUE(showAndSettle(form));
    // Elsewhere first: the grid, zoomed, the label on.
    ASSERT_EQ(applySettings(form.controls(), Settings{"Chk_RBT_MultiDraw=1", "Tkb_Zoom=40"}), "");
    form.scriptClock = [] { return std::int64_t(0); };
    ASSERT_TRUE(form.playScript(script));
    form.stepScript(1); // pauses too
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.view()->isExposed(); }, 3000));
    QTest::qWait(100); // the view takes its new height
    form.DrawScene();
    const QImage window = grabView(form);
    form.close();

    const QString frames = dir.filePath(QStringLiteral("frames"));
    const std::string size = std::to_string(window.width()) + "x" + std::to_string(window.height());
    ASSERT_TRUE(runSnapshot({QStringLiteral("--script"), script, QStringLiteral("--sequence"),
                             frames, QStringLiteral("--size"), QString::fromStdString(size)}));
    const QImage tool = QImage(QDir(frames).filePath(QStringLiteral("frame-00.png")))
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(tool.size(), window.size());
    const PixelDiff diff = compare(tool, window);
    std::printf("script's first frame against window: %s\n", diff.describe().c_str());
    EXPECT_EQ(diff.changed, 0) << diff.describe();
    if (!diff.matches()) window.save(QStringLiteral("script-start.window.png"));
    EXPECT_TRUE(qtWarnings().isEmpty()) << qPrintable(qtWarnings().join('\n'));
}

// The tool's robot-test frames against the window running the test tick by tick.
TEST(SnapshotAgainstWindow, SequenceFollowsTheRobotTest) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(runSnapshot({QStringLiteral("--sequence"), dir.path()}));

    qtWarnings().clear();
    TForm1 form;
    ASSERT_TRUE(form.glReady()) << qPrintable(form.glError());
    ASSERT_TRUE(showAndSettle(form));
    form.Btn_RBT_TestClick();
    form.robotTestTimer().stop(); // the ticks come from here, one at a time
    const std::set<int> looked = {0, 10, 26, 38, 54, 70, 87};
    for (int tick = 0; tick < 88; ++tick) {
        form.Tim_RBT_TestTimer();
        if (!looked.count(tick)) continue;
        SCOPED_TRACE(tick);
        const QImage window = grabView(form);
        const QImage tool = QImage(dir.filePath(QString::asprintf("frame-%02d.png", tick)))
                                .convertToFormat(QImage::Format_RGB32);
        const PixelDiff diff = compare(tool, window);
        std::printf("sequence against window, tick %d: %s\n", tick, diff.describe().c_str());
        EXPECT_TRUE(diff.matches()) << diff.describe();
    }
    form.Btn_RBT_TestClick();
    form.close();
    EXPECT_TRUE(qtWarnings().isEmpty()) << qPrintable(qtWarnings().join('\n'));
}

// Its own ctest entry runs this with QT_SCALE_FACTOR=2: the view draws in device pixels, so it
// shows the tool's picture of the view's device size, not a quarter of it in one corner.
TEST(ScaledWindow, ViewportIsInDevicePixels) {
    qtWarnings().clear();
    TForm1 form;
    ASSERT_TRUE(form.glReady()) << qPrintable(form.glError());
    ASSERT_TRUE(showAndSettle(form));
    const qreal ratio = form.view()->devicePixelRatio();
    if (ratio < 1.5) GTEST_SKIP() << "needs QT_SCALE_FACTOR=2, as its ctest entry sets";
    form.DrawScene();
    const QImage window = grabView(form);
    const QSize device = form.view()->size() * ratio;
    ASSERT_EQ(window.size(), device);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string size = std::to_string(device.width()) + "x" + std::to_string(device.height());
    const QImage tool = snapshot({"--size", size}, dir.filePath(QStringLiteral("scaled.png")));
    ASSERT_EQ(tool.size(), device);
    // Only the part of the view on the screen can be grabbed.
    const QRect view(form.view()->mapToGlobal(QPoint(0, 0)), form.view()->size());
    const QRect shown = view.intersected(form.view()->screen()->geometry());
    const QRect crop((shown.topLeft() - view.topLeft()) * ratio, shown.size() * ratio);
    ASSERT_GT(crop.width(), device.width() / 2);
    const PixelDiff diff = compare(tool.copy(crop), window.copy(crop));
    std::printf("snapshot against window at scale %.1f: %s\n", ratio, diff.describe().c_str());
    EXPECT_TRUE(diff.matches()) << diff.describe();
    if (!diff.matches()) {
        window.save(QStringLiteral("scaled.window.png"));
        tool.save(QStringLiteral("scaled.snapshot.png"));
    }
    form.close();
    EXPECT_TRUE(qtWarnings().isEmpty()) << qPrintable(qtWarnings().join('\n'));
}

#endif
