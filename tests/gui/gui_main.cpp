// GUI tests run with a real QApplication on a real display (Xvfb in CI).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include "gui/Warnings.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("XDG_RUNTIME_DIR", QByteArray("/tmp/kelvane-test-runtime"));
    QDir().mkpath(QStringLiteral("/tmp/kelvane-test-runtime"));
    QFile::setPermissions(QStringLiteral("/tmp/kelvane-test-runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    kelvane::test::installWarningCatcher();
    QApplication app(argc, argv);
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    return RUN_ALL_TESTS();
}
