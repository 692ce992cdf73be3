// The viewer binary itself: its answers when it cannot show anything.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode;
    QProcess::ExitStatus status;
    QString err;
};

Outcome runViewer(const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVANE_BINARY), {});
    p.waitForFinished(20000);
    return {p.exitCode(), p.exitStatus(), QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

TEST(Startup, ClearMessagesInsteadOfACrash) {
    struct Case {
        const char* what;
        const char* unset;
        const char* setName;
        const char* setValue;
        const char* message;
    };
    const Case cases[] = {
        {"no display", "DISPLAY", nullptr, nullptr, "no display is available"},
        {"no usable GL", nullptr, "QT_XCB_GL_INTEGRATION", "none",
         "No OpenGL context could be created"},
    };
    for (const Case& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (c.unset) env.remove(QString::fromLatin1(c.unset));
        if (c.setName) env.insert(QString::fromLatin1(c.setName), QString::fromLatin1(c.setValue));
        const Outcome o = runViewer(env);
        EXPECT_EQ(o.status, QProcess::NormalExit) << c.what;
        EXPECT_NE(o.exitCode, 0) << c.what;
        EXPECT_TRUE(o.err.contains(QString::fromLatin1(c.message)))
            << c.what << ": " << qPrintable(o.err);
    }
}
