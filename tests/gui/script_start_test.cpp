// A script starts from the same state in the window as in the snapshot tool, whatever the
// window showed before: its first frame is the tool's, pixel for pixel.
#include "gui/GuiSupport.h"
#include "gui/Warnings.h"
#include "support/PixelCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace kelvane;
using namespace kelvane::test;

#ifdef KELVANE_SNAPSHOT_EXE

namespace {

// The tool's first frame of a script, at the size of the window's view.
QImage toolFirstFrame(const QString& script, const QString& layout, const QString& dir,
                      QSize size) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess p;
    p.setProcessEnvironment(env);
    QStringList args = {QStringLiteral("--script"), script, QStringLiteral("--to"),
                        QStringLiteral("0.05"), QStringLiteral("--sequence"), dir,
                        QStringLiteral("--size"),
                        QStringLiteral("%1x%2").arg(size.width()).arg(size.height())};
    if (!layout.isEmpty()) args << QStringLiteral("--layout") << layout;
    p.start(QStringLiteral(KELVANE_SNAPSHOT_EXE), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "kelvane-snapshot failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QImage(dir + QStringLiteral("/frame-00.png")).convertToFormat(QImage::Format_RGB32);
}

int differing(const QImage& a, const QImage& b) {
    auto pixel = [](const QImage& img) {
        return [&img](int x, int y, int out[3]) {
            const QRgb p = img.pixel(x, y);
            out[0] = qRed(p), out[1] = qGreen(p), out[2] = qBlue(p);
        };
    };
    return comparePixels(a.width(), a.height(), b.width(), b.height(), pixel(a), pixel(b))
        .changed;
}

} // namespace

TEST(ScriptStart, TheFirstFrameInTheWindowIsTheTools) {
    const QString examples = QStringLiteral(KELVANE_EXAMPLES_DIR);
    // The second robot picked in the list and moved, and the view zoomed.
    const auto pickedAndMoved = [](TForm1& form, const QString& layout) {
        ASSERT_TRUE(form.openLayout(layout));
        form.robotList()->setCurrentIndex(1);
        form.controls().setPosition(TrackBar::RBT_R1Axis, 90);
        form.controls().setPosition(TrackBar::RBT_TAxis, 900);
        form.controls().setPosition(TrackBar::Zoom, 30);
    };
    const struct {
        const char* what;
        QString script;
        bool layout; // a layout of two robots is open, and the script names none
        std::function<void(TForm1&, const QString& layout)> before; // what the user did
    } cases[] = {
        {"after the grid of dual-arm robots and a turned view",
         examples + QStringLiteral("/pick-and-place.yaml"),
         false,
         [](TForm1& form, const QString&) {
             form.checkBox(CheckBox::RBT_MultiDraw)->setChecked(true);
             form.checkBox(CheckBox::RBT_DualArm)->setChecked(true);
             form.controls().setPosition(TrackBar::Z_Angle, 700);
             form.controls().setPosition(TrackBar::RBT_R1Axis, 80);
         }},
        {"after another robot was picked and moved on a layout",
         QStringLiteral("reach.yaml"),
         true,
         pickedAndMoved},
        {"a trajectory log, after another robot was picked",
         QStringLiteral("reach.csv"),
         true,
         pickedAndMoved},
    };
    qtWarnings().clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QString script = c.script, layout;
        if (c.layout) {
            layout = dir.filePath(QStringLiteral("two.yaml"));
            QFile l(layout);
            ASSERT_TRUE(l.open(QIODevice::WriteOnly));
            l.write("robots:\n  - {name: A, model: single-scara, at: [-1, 0]}\n"
                    "  - {name: B, model: frog-leg, at: [1, 0], axes: {T: 90}}\n");
            // A script for whatever layout is open: it names none.
            script = dir.filePath(c.script);
            QFile f(script);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.script.endsWith(QStringLiteral(".csv"))
                        ? "time,A.R1,B.T\n0,0.1,90\n0.5,0.5,45\n"
                        : "steps:\n  - move: {A.R1: 0.5, B.T: 45}\n    seconds: 0.5\n");
        }
        TForm1 form;
        form.messageBox = [](const QString& m, QWidget*) { ADD_FAILURE() << qPrintable(m); };
        ASSERT_TRUE(form.glReady()) << qPrintable(form.glError());
        ASSERT_TRUE(showAndSettle(form));
        c.before(form, layout);
        ASSERT_TRUE(form.playScript(script));
        form.scriptTimer().stop(); // the ticks come from here
        form.seekScript(1);        // the tool's first frame is the state after one tick
        QTest::qWait(100);         // the view takes its height beside the timeline
        form.DrawScene();
        const QImage window = grabView(form);
        const QImage tool =
            toolFirstFrame(script, layout, dir.filePath(QStringLiteral("frames")), window.size());
        form.stopScript();
        form.close();
        ASSERT_EQ(tool.size(), window.size());
        const int changed = differing(tool, window);
        std::printf("script's first frame, window against tool, %s: %d pixels differ\n", c.what,
                    changed);
        EXPECT_EQ(changed, 0);
        if (changed) window.save(QStringLiteral("script-start.window.png"));
    }
    EXPECT_TRUE(qtWarnings().isEmpty()) << qPrintable(qtWarnings().join('\n'));
}

#endif
