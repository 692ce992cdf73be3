// Saves a picture of the viewer's window after setting controls by name, for looking at what
// the viewer shows: window_shot OUT.png [--unfold] [Tkb_NAME=POS] [Chk_NAME=0|1] ...
#include "Main/Form.h"
#include "state/Settings.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <string>
#include <vector>

using namespace kelvane;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The arguments include the program's name, so args[1] is the output picture; without it the
    // usage goes to standard error with exit code 2, while code 1 is kept for a window or GL that
    // does not come up.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: window_shot OUT.png [--unfold] [NAME=VALUE]...\n");
        return 2;
    }
    TForm1 form;
    if (!form.glReady()) return 1;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    QTest::qWait(200);
    std::vector<std::string> settings;
    // Settings start after the output path; --unfold stands for Chk_ShowDetail=1 and may sit
    // anywhere among them.
    for (int i = 2; i < args.size(); ++i)
        settings.push_back(args[i] == QStringLiteral("--unfold") ? std::string("Chk_ShowDetail=1")
                                                                 : args[i].toStdString());
    // An empty string means every setting applied; otherwise nothing is saved.
    if (const std::string error = applySettings(form.controls(), settings); !error.empty()) {
        std::fprintf(stderr, "window_shot: %s\n", error.c_str());
        return 2;
    }
    QTest::qWait(300);
    form.DrawScene();
    QTest::qWait(100);
    // The frame geometry includes the window's title bar and border, and grabbing window 0 reads
    // that rectangle off the whole screen, so whatever lies over the window is in the picture too.
    const QRect r = form.frameGeometry();
    form.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(args[1]);
    return 0;
}
