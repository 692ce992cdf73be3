// GUI tests run with a real QApplication on a real display (Xvfb in CI).
#include "Main/Startup.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include "gui/Warnings.h"

// ctest counts this exit status as a skipped test.
constexpr int kSkipped = 77;

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Form tests may run without windows; the others need a display, and without one Qt would
    // abort.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform != "offscreen" && platform != "minimal") {
        if (const std::string problem = kelvane::displayProblem(argc, argv); !problem.empty()) {
            std::fprintf(stderr, "gui_tests: skipped: %s\n", problem.c_str());
            return kSkipped;
        }
    }
    // Qt wants a private runtime folder; a fixed one under /tmp could belong to someone else.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    kelvane::test::installWarningCatcher();
    int result = 0;
    {
        QApplication app(argc, argv);
        kelvane::releaseDisplayProbe();
        app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        result = RUN_ALL_TESTS();
        kelvane::checkLeaksNow(); // while the GL driver is still loaded
    }
    return result;
}
