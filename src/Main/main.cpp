// The viewer's entry point.
#include "Main/CommandLine.h"
#include "Main/Form.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Without a display the toolkit would abort with a core dump; say what to do instead.
bool displayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

} // namespace

int main(int argc, char* argv[]) {
    kelvane::CommandLine commandLine = kelvane::readCommandLine(argc, argv);
    if (commandLine.exitCode >= 0) return commandLine.exitCode;
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "kelvane: no display is available; start it on a desktop, or without one "
                     "under a virtual display: xvfb-run -a -s '-screen 0 1280x1024x24' %s\n",
                     argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvane")); // matches the menu entry
    kelvane::TForm1 form;
    if (!form.glReady()) {
        std::fprintf(stderr, "kelvane: %s\n", qPrintable(form.glError()));
        return 3;
    }
    form.show();
    if (commandLine.script) form.playScript(std::move(*commandLine.script));
    return app.exec();
}
