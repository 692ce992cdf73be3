// The viewer binary itself: its answers when it cannot show anything, and a clean end.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "Main/Startup.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstring>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

// Result of one child run; a run that outlives its time limit is reported as exit code -1,
// CrashExit and a message in err.
struct Outcome {
    int exitCode;
    QProcess::ExitStatus status;
    QString err;
    QString out;
};

// Waits up to ms for the child; if it is still running it is killed and waited for again. Output
// is read only after the exit, and decoded in the local 8-bit encoding.
Outcome finish(QProcess& p, int ms) {
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return {-1, QProcess::CrashExit, QStringLiteral("still running after %1 ms").arg(ms), {}};
    }
    return {p.exitCode(), p.exitStatus(), QString::fromLocal8Bit(p.readAllStandardError()),
            QString::fromLocal8Bit(p.readAllStandardOutput())};
}

// Runs the viewer once with the given environment and arguments, allowing 20 s.
Outcome runViewer(const QProcessEnvironment& env, const QStringList& args = {}) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVANE_BINARY), args);
    return finish(p, 20000);
}

// Asks every viewable top-level window of process `pid` to close, as a window manager's close
// button does. False while there is none.
bool closeWindowsOf(qint64 pid) {
    // Connects to the display named by DISPLAY; xcb_connect returns a connection object even on
    // failure, so it is disconnected before returning false.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    // Interns an atom (creating it if needed) and frees the reply; a failed reply gives
    // XCB_ATOM_NONE.
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(r);
        return a;
    };
    const xcb_atom_t wmPid = atom("_NET_WM_PID"), protocols = atom("WM_PROTOCOLS"),
                     deleteWindow = atom("WM_DELETE_WINDOW");
    // Only direct children of the first screen's root window are examined.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    bool sent = false;
    if (tree) {
        const xcb_window_t* w = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_property_reply_t* p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, w[i], wmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w[i]), nullptr);
            // A window counts only if _NET_WM_PID holds exactly one 32-bit value equal to pid and
            // the window is mapped and viewable. Both replies are freed before the skip so none
            // leak.
            const bool ours = p && xcb_get_property_value_length(p) == 4 &&
                              *static_cast<const quint32*>(xcb_get_property_value(p)) == pid && a &&
                              a->map_state == XCB_MAP_STATE_VIEWABLE;
            free(p);
            free(a);
            if (!ours) continue;
            // A WM_PROTOCOLS client message whose first word is WM_DELETE_WINDOW, with no
            // particular timestamp, asks the client to close the window.
            xcb_client_message_event_t ev{};
            ev.response_type = XCB_CLIENT_MESSAGE;
            ev.format = 32;
            ev.window = w[i];
            ev.type = protocols;
            ev.data.data32[0] = deleteWindow;
            ev.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(c, 0, w[i], XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
            sent = true;
        }
        free(tree);
    }
    // The flush sends the queued close requests before the connection goes away.
    xcb_flush(c);
    xcb_disconnect(c);
    return sent;
}

} // namespace

// Each case must end with exit status 2 and one line on standard error containing the expected
// text, never with a crash or a hang.
TEST(Startup, ClearMessagesInsteadOfACrash) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> set; // a null value unsets
        const char* message;
        QStringList args = {};
    };
    const Case cases[] = {
        {"no display", {{"DISPLAY", nullptr}}, "no display is available"},
        {"no server on the display", {{"DISPLAY", ":87"}}, "no X server answers on display ':87'"},
        {"wayland without a compositor",
         {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "kelvane-none-0"}},
         "'wayland' platform"},
        {"unknown platform", {{"QT_QPA_PLATFORM", "nosuchplatform"}}, "'nosuchplatform'"},
        {"a platform without windows",
         {{"QT_QPA_PLATFORM", "offscreen"}},
         "'offscreen' platform, which shows no window"},
        // Every spelling Qt takes, judged by what Qt would pick.
        {"windowless first in a list",
         {{"QT_QPA_PLATFORM", "offscreen;xcb"}},
         "'offscreen' platform, which shows no window"},
        {"in capitals", {{"QT_QPA_PLATFORM", "Minimal"}}, "'minimal' platform"},
        {"an argument with two dashes",
         {},
         "-platform selects Qt's 'offscreen' platform",
         {QStringLiteral("--platform"), QStringLiteral("offscreen")}},
        {"the display argument",
         {},
         "on display ':stale' (-display",
         {QStringLiteral("-display"), QStringLiteral(":stale")}},
        {"a value with controls",
         {{"DISPLAY", ":87\x1b[2J\x07"}},
         "no X server answers on display ':87\\x1B[2J\\x07'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the test's environment with Wayland removed and xcb forced, then
        // applies its own settings, which can override the platform or unset a variable.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const auto& [name, value] : c.set) {
            if (value)
                env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
            else
                env.remove(QString::fromLatin1(name));
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KELVANE_BINARY), c.args);
        const Outcome o = finish(p, 20000);
        EXPECT_EQ(o.status, QProcess::NormalExit) << qPrintable(o.err);
        EXPECT_EQ(o.exitCode, 2) << qPrintable(o.err);
        EXPECT_TRUE(o.err.contains(QString::fromLatin1(c.message))) << qPrintable(o.err);
        // Exactly one newline: the whole message is a single line.
        EXPECT_EQ(o.err.count(u'\n'), 1) << qPrintable(o.err); // one line
    }

    // The display works but GL does not.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With GL integration disabled the display still answers, so the failure must come from
    // context creation; only a non-zero exit is required here.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVANE_BINARY), {});
    const Outcome o = finish(p, 20000);
    EXPECT_NE(o.exitCode, 0);
    EXPECT_TRUE(o.err.contains(QStringLiteral("No OpenGL context could be created")))
        << qPrintable(o.err);
}

// Closed as a user closes it, the viewer ends with status 0 and says nothing: no warning, and
// in a sanitizer build no leak report.
TEST(Startup, ClosingTheWindowEndsCleanly) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVANE_BINARY), {});
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    // A request that comes while the window is still being set up may go unheard: repeat it.
    bool closed = false;
    // Sends close requests every 50 ms until one reaches a window, then waits 500 ms between
    // repeats, up to 60 s in all.
    while (p.state() == QProcess::Running && clock.elapsed() < 60000) {
        if (closeWindowsOf(p.processId())) closed = true;
        p.waitForFinished(closed ? 500 : 50);
    }
    EXPECT_TRUE(closed);
    // A viewer that never exits after the close is killed and reported as a failure.
    const Outcome o = finish(p, 60000);
    EXPECT_EQ(o.status, QProcess::NormalExit) << qPrintable(o.err);
    EXPECT_EQ(o.exitCode, 0) << qPrintable(o.err);
    // Any output on standard error, a warning or a leak report, fails the test.
    EXPECT_EQ(o.err, QString()) << qPrintable(o.err);
}

// The command line is read before any display is needed.
TEST(Startup, CommandLineAnswersWithoutADisplay) {
    // No display at all: each case can only pass if the command line is handled before the viewer
    // needs a window.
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
        // What is echoed is escaped: no control reaches the terminal.
        {{QStringLiteral("--zo\x1bom\u202E")},
         2,
         "",
         "kelvane: Unknown option 'zo\\x1Bom\\u{202E}' (see --help)\n"},
        {{QStringLiteral("/nonexistent/\x07s.yaml")},
         2,
         "",
         "kelvane: /nonexistent/\\x07s.yaml: cannot open the script: No such file or "
         "directory\n"},
        {{QStringLiteral("/dev/null")},
         2,
         "",
         "kelvane: /dev/null: cannot open the script: it is a device, not a file\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = runViewer(env, c.args);
        EXPECT_EQ(o.status, QProcess::NormalExit);
        EXPECT_EQ(o.exitCode, c.exitCode) << qPrintable(c.args.join(' '));
        // Standard output only has to contain the expected text, while standard error is compared
        // as a whole.
        EXPECT_TRUE(o.out.contains(QString::fromUtf8(c.out))) << qPrintable(o.out);
        EXPECT_EQ(o.err, QString::fromUtf8(c.err));
    }
    // Usage that cannot be written is an error, not a success.
    QProcess full;
    full.setProcessEnvironment(env);
    // Writes to /dev/full fail, so printing the usage cannot succeed and the viewer must say so
    // with exit code 2.
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    full.start(QStringLiteral(KELVANE_BINARY), {QStringLiteral("--help")});
    const Outcome o = finish(full, 20000);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err, QStringLiteral("kelvane: cannot write to standard output\n"));
}

// A layout on the command line that cannot be used: one line that says where, before any
// window opens (so nothing is drawn).
TEST(Startup, ALayoutMistakeIsOneLocatedLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bad = dir.filePath(QStringLiteral("bad.yaml"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("robots:\n  - {name: TM, model: dual-scara, at: [0, 0]}\n"
                "  - {name: TM, model: frog-leg, at: [1, 0]}\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const struct {
        QStringList args;
        QString err;
    } cases[] = {
        {{QStringLiteral("--layout"), dir.filePath(QStringLiteral("missing.yaml"))},
         QStringLiteral("kelvane: ") + dir.filePath(QStringLiteral("missing.yaml")) +
             QStringLiteral(": cannot open the layout: No such file or directory\n")},
        {{QStringLiteral("--layout"), bad},
         QStringLiteral("kelvane: ") + bad + QStringLiteral(":3:12: duplicate name 'TM': already used on line 2\n")},
        {{QStringLiteral("--layout"), dir.path()},
         QStringLiteral("kelvane: ") + dir.path() +
             QStringLiteral(": cannot open the layout: not a regular file\n")},
    };
    for (const auto& c : cases) {
        const Outcome o = runViewer(env, c.args);
        EXPECT_EQ(o.exitCode, 2) << qPrintable(o.err);
        // Only the start is compared, but the line count below still holds the message to one
        // line.
        EXPECT_TRUE(o.err.startsWith(c.err)) << qPrintable(o.err);
        EXPECT_EQ(o.err.count(u'\n'), 1) << qPrintable(o.err);
        EXPECT_EQ(o.out, QString());
    }
}

// A name that is no text in the locale's encoding still opens (run through a shell, whose
// arguments are bytes).
TEST(Startup, AScriptNamedInAnotherEncodingOpens) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The byte 0xE9 on its own is not valid UTF-8, which is the locale set below.
    const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xe9.yaml";
    // "steps: " is 7 characters, so the 3 sits at column 8, the ":1:8" expected below.
    std::ofstream(name.toStdString()) << "steps: 3\n";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    // The shell's printf turns the octal escape into the raw byte, $0 is the viewer's path, and
    // exec makes the viewer's exit code the shell's.
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf 'caf\\351.yaml')\""),
             QStringLiteral(KELVANE_BINARY)});
    const Outcome o = finish(p, 20000);
    EXPECT_EQ(o.exitCode, 2) << qPrintable(o.err);
    // The byte that is not text is echoed escaped as \xE9.
    EXPECT_TRUE(o.err.contains(QStringLiteral("caf\\xE9.yaml:1:8: expected a list of steps")))
        << qPrintable(o.err);
    ::unlink(name.constData()); // a name QTemporaryDir cannot remove
}

// Right after the last client of an X server leaves, the server resets and refuses
// connections for a moment: the check waits for it.
TEST(Startup, AnXServerThatComesUpShortlyIsWaitedFor) {
    // A display number from 150 to 199 taken from the pid, so test runs in parallel are unlikely
    // to pick the same one.
    const QString display = QStringLiteral(":%1").arg(150 + ::getpid() % 50);
    // The check reads DISPLAY and QT_QPA_PLATFORM from the environment; the old values are put
    // back afterwards.
    const QByteArray oldDisplay = qgetenv("DISPLAY"), oldPlatform = qgetenv("QT_QPA_PLATFORM");
    qputenv("DISPLAY", display.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QProcess server;
    // Xvfb starts 700 ms in, so the check first finds no server and must wait for it.
    QTimer::singleShot(700, [&] {
        server.start(QStringLiteral("Xvfb"),
                     {display, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    });
    // The check runs on this thread, so the server is started from a helper thread's timer.
    std::string problem;
    // argv is a writable array ending in a null pointer, as displayProblem gets in main.
    QThread* checker = QThread::create([&] {
        char name[] = "kelvane";
        char* argv[] = {name, nullptr};
        problem = kelvane::displayProblem(1, argv);
        kelvane::releaseDisplayProbe();
    });
    checker->start();
    // Polls every 10 ms, running this thread's events meanwhile so the single-shot timer that
    // starts Xvfb can fire.
    while (!checker->wait(10))
        QCoreApplication::processEvents();
    delete checker;
    qputenv("DISPLAY", oldDisplay);
    qputenv("QT_QPA_PLATFORM", oldPlatform);
    // The server is stopped whatever the outcome, with up to 5 s for it to exit.
    server.terminate();
    server.waitForFinished(5000);
    // An empty problem means the check waited until the late server answered.
    EXPECT_EQ(problem, "");
}
