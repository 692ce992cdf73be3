#pragma once
// The window against the snapshot tool: running the tool without a display, and comparing
// pictures within the tolerance that Mesa's renderers need.
#include "support/PixelCompare.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

namespace kelvane::test {

#ifdef KELVANE_SNAPSHOT_EXE
// Runs the tool with no display; false with a test failure when it fails.
inline bool runSnapshot(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVANE_SNAPSHOT_EXE), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "kelvane-snapshot failed: " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

#endif

// Two pictures, pixel by pixel.
inline PixelDiff compare(const QImage& a, const QImage& b) {
    auto pixel = [](const QImage& img) {
        return [&img](int x, int y, int out[3]) {
            const QRgb p = img.pixel(x, y);
            out[0] = qRed(p), out[1] = qGreen(p), out[2] = qBlue(p);
        };
    };
    return comparePixels(a.width(), a.height(), b.width(), b.height(), pixel(a), pixel(b));
}

} // namespace kelvane::test
