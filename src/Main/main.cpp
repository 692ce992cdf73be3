// The viewer's entry point.
#include "Main/CommandLine.h"
#include "Main/Form.h"
#include "Main/Startup.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <string>

int main(int argc, char* argv[]) {
    // --help, --version, a bad option or a script that cannot be loaded need no display.
    kelvane::CommandLine commandLine = kelvane::readCommandLine(argc, argv);
    if (commandLine.exitCode >= 0) return commandLine.exitCode;
    // The toolkit would abort with a core dump, or run without a window; say what to do instead.
    if (const std::string problem = kelvane::displayProblem(argc, argv); !problem.empty()) {
        std::fprintf(stderr, "kelvane: %s\n", problem.c_str());
        return 2;
    }
    kelvane::guardStartup();
    QApplication app(argc, argv);
    kelvane::startupDone();
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvane")); // matches the menu entry
    int result = 0;
    {
        kelvane::TForm1 form;
        if (!form.glReady()) {
            std::fprintf(stderr, "kelvane: %s\n", qPrintable(form.glError()));
            return 3;
        }
        form.show();
        if (commandLine.layout) form.openLayout(std::move(*commandLine.layout));
        if (commandLine.script)
            form.playScript(std::move(*commandLine.script), commandLine.scriptPath,
                            commandLine.scriptFile);
        result = app.exec();
    }
    kelvane::checkLeaksNow(); // while the GL driver is still loaded
    return result;
}
