// Measures the robot test's pace with the real 50 ms timer in the viewer's window: two full
// cycles (176 ticks, nominally 8.8 s) with the view turn on and off. With --shots DIR it also
// saves one picture of the view per phase.
#include "Main/Form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdio>

using namespace kelvane;

namespace {

double runCycles(TForm1& form, bool rotate, int cycles) {
    form.checkBox(CheckBox::RBT_Test_Rotate)->setChecked(rotate);
    form.ReadControls();
    int ticks = 0;
    const QMetaObject::Connection counter =
        QObject::connect(&form.robotTestTimer(), &QTimer::timeout, &form, [&] { ++ticks; });
    const auto before = form.frameCount();
    QElapsedTimer clock;
    form.Btn_RBT_Test->click();
    clock.start();
    const int wanted = cycles * 88;
    while (ticks < wanted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double seconds = clock.nsecsElapsed() / 1e9;
    form.Btn_RBT_Test->click();
    QObject::disconnect(counter);
    const auto frames = form.frameCount() - before;
    std::printf("rotate %-3s: %d ticks in %.2f s, %.2f s per cycle (nominal 4.40), %llu frames\n",
                rotate ? "on" : "off", wanted, seconds, seconds / cycles,
                static_cast<unsigned long long>(frames));
    return seconds;
}

void saveShots(TForm1& form, const QString& dir) {
    QDir().mkpath(dir);
    form.checkBox(CheckBox::RBT_Test_Rotate)->setChecked(false);
    form.ReadControls();
    form.Btn_RBT_Test->click();
    form.robotTestTimer().stop(); // tick by hand
    for (int tick = 0; tick < 88; ++tick) {
        form.Tim_RBT_TestTimer();
        if (tick % 11 == 7) { // late in each phase
            QCoreApplication::processEvents();
            const QImage image = form.view()->screen()->grabWindow(form.view()->winId()).toImage();
            image.save(QStringLiteral("%1/phase%2.png").arg(dir).arg(tick / 11));
        }
    }
    form.Btn_RBT_Test->click();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TForm1 form;
    if (!form.glReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(form.glError()));
        return 1;
    }
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    QTest::qWait(200);
    const QStringList args = app.arguments();
    const int shots = args.indexOf(QStringLiteral("--shots"));
    if (shots > 0 && shots + 1 < args.size()) {
        saveShots(form, args[shots + 1]);
        return 0;
    }
    runCycles(form, false, 2);
    runCycles(form, true, 2);
    return 0;
}
