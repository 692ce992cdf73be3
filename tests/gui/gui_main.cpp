// GUI tests run with a real QApplication on a real display (Xvfb in CI).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include "gui/Warnings.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("XDG_RUNTIME_DIR", QByteArray("/tmp/kelvane-test-runtime"));
    QDir().mkpath(QStringLiteral("/tmp/kelvane-test-runtime"));
    QFile::setPermissions(QStringLiteral("/tmp/kelvane-test-runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    kelvane::test::installWarningCatcher();
    QApplication app(argc, argv);
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // Check for leaks now, while the GL driver is still loaded: at exit it is unloaded first
    // and its own allocations could no longer be told apart from ours.
    __lsan_do_leak_check();
#endif
    return result;
}
