/*
 * A process-wide list collects Qt messages: the installed handler skips debug and info messages,
 * appends every other message and echoes it to stderr.
 */
#include "gui/Warnings.h"

#include <QtGlobal>

#include <cstdio>

namespace kelvane::test {

QStringList& qtWarnings() {
    static QStringList list;
    return list;
}

void installWarningCatcher() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtDebugMsg || type == QtInfoMsg) return;
        qtWarnings().append(msg);
        std::fprintf(stderr, "Qt: %s\n", qPrintable(msg));
    });
}

} // namespace kelvane::test
