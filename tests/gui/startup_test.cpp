// The viewer binary itself: its answers when it cannot show anything.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode;
    QProcess::ExitStatus status;
    QString err;
    QString out;
};

Outcome runViewer(const QProcessEnvironment& env, const QStringList& args = {}) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVANE_BINARY), args);
    p.waitForFinished(20000);
    return {p.exitCode(), p.exitStatus(), QString::fromLocal8Bit(p.readAllStandardError()),
            QString::fromLocal8Bit(p.readAllStandardOutput())};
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

// The command line is read before any display is needed.
TEST(Startup, CommandLineAnswersWithoutADisplay) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    struct Case {
        QStringList args;
        int exitCode;
        const char* out; // in standard output
        const char* err; // all of standard error
    };
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, "Usage: kelvane [options] [SCRIPT.yaml]", ""},
        {{QStringLiteral("-h")}, 0, "--version", ""},
        {{QStringLiteral("--version")}, 0, "kelvane 0.0\n", ""},
        {{QStringLiteral("--zoom")}, 2, "", "kelvane: Unknown option 'zoom' (see --help)\n"},
        {{QStringLiteral("/nonexistent/s.yaml")},
         2,
         "",
         "kelvane: /nonexistent/s.yaml: cannot open the script: No such file or directory\n"},
        {{QStringLiteral("a.yaml"), QStringLiteral("b.yaml")},
         2,
         "",
         "kelvane: give one script at most, not 2 (see --help)\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = runViewer(env, c.args);
        EXPECT_EQ(o.status, QProcess::NormalExit);
        EXPECT_EQ(o.exitCode, c.exitCode) << qPrintable(c.args.join(' '));
        EXPECT_TRUE(o.out.contains(QString::fromUtf8(c.out))) << qPrintable(o.out);
        EXPECT_EQ(o.err, QString::fromUtf8(c.err));
    }
}
