// Saves a picture of the viewer's window after setting controls by name, for looking at what
// the viewer shows: window_shot OUT.png [--unfold] [Tkb_NAME=POS] [Chk_NAME=0|1] ...
#include "Main/Form.h"

#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include <cstdio>

using namespace kelvane;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: window_shot OUT.png [--unfold] [NAME=VALUE]...\n");
        return 2;
    }
    TForm1 form;
    if (!form.glReady()) return 1;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    QTest::qWait(200);
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--unfold")) {
            form.checkBox(CheckBox::ShowDetail)->setChecked(true);
            continue;
        }
        const QString name = args[i].section('=', 0, 0);
        const int value = args[i].section('=', 1).toInt();
        if (auto t = trackBarByName(name.toStdString()))
            form.trackBar(*t)->setValue(value);
        else if (auto c = checkBoxByName(name.toStdString()))
            form.checkBox(*c)->setChecked(value != 0);
        else
            std::fprintf(stderr, "unknown control %s\n", qPrintable(name));
    }
    QTest::qWait(300);
    form.DrawScene();
    QTest::qWait(100);
    const QRect r = form.frameGeometry();
    form.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(args[1]);
    return 0;
}
