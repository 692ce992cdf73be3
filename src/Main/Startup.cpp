#include "Main/Startup.h"

#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "state/Messages.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace kelvane {
namespace {

const char* const kVirtualDisplay = "xvfb-run -a -s '-screen 0 1280x1024x24' kelvane";

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The platform plugins Qt can load: its own folder and QT_PLUGIN_PATH.
QStringList installedPlatforms() {
    QStringList dirs = {QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    for (const QString& d : QString::fromLocal8Bit(qgetenv("QT_PLUGIN_PATH")).split(u':'))
        if (!d.isEmpty()) dirs << d;
    QStringList names;
    for (const QString& d : dirs)
        for (const QString& f :
             QDir(d + QStringLiteral("/platforms")).entryList({QStringLiteral("libq*.so")}))
            names << f.mid(4, f.size() - 7);
    names.removeDuplicates();
    return names;
}

// The connection of the check stays open until the toolkit has its own: an X server that
// loses its last client resets, and refuses connections for a moment while it does. For the
// same reason a check right after the previous viewer closed is tried again for a while.
xcb_connection_t* probe = nullptr;
constexpr auto kXServerPatience = std::chrono::seconds(2);

bool xServerAnswers(const std::string& display) {
    const auto giveUp = std::chrono::steady_clock::now() + kXServerPatience;
    for (;;) {
        releaseDisplayProbe();
        probe = xcb_connect(display.c_str(), nullptr);
        if (probe && xcb_connection_has_error(probe) == 0) return true;
        releaseDisplayProbe();
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Platforms Qt runs without any window: the viewer would run unseen for ever.
bool windowless(const std::string& name) { return name == "offscreen" || name == "minimal"; }

bool compositorAnswers(const std::string& name) {
    const std::string path = name.front() == '/' ? name : env("XDG_RUNTIME_DIR") + "/" + name;
    sockaddr_un addr{};
    if (path.size() >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// The problem with one platform name (in lower case, as Qt matches them), or empty. `display`
// is the X display asked for, by -display or DISPLAY.
std::string platformProblem(const std::string& name, const std::string& source,
                            const std::string& display, const std::string& displaySource) {
    if (windowless(name))
        return source + " selects Qt's " + kelvane::quoted(name) +
               " platform, which shows no window; unset it to use the desktop's display, or "
               "run the viewer on a virtual display: " +
               kVirtualDisplay;
    const QStringList installed = installedPlatforms();
    const bool wayland = name.rfind("wayland", 0) == 0;
    if (!installed.contains(QString::fromStdString(name))) {
        QStringList windowed = installed;
        windowed.removeAll(QStringLiteral("offscreen"));
        windowed.removeAll(QStringLiteral("minimal"));
        return source + " selects Qt's " + kelvane::quoted(name) +
               " platform, which is not installed" +
               (wayland ? " (Debian package qt6-wayland)" : "") +
               "; unset it or choose one of: " + windowed.join(u", ").toStdString();
    }
    if (name == "xcb") {
        if (display.empty())
            return "no display is available; start it on a desktop, or without one under a "
                   "virtual display: " +
                   std::string(kVirtualDisplay);
        if (!xServerAnswers(display))
            return "no X server answers on display " + kelvane::quoted(display) + " (" +
                   displaySource + ", tried for " + std::to_string(kXServerPatience.count()) +
                   " seconds); correct it, start the viewer on a desktop, or use a virtual "
                   "display: " +
                   kVirtualDisplay;
    }
    if (wayland) {
        const std::string socket =
            env("WAYLAND_DISPLAY").empty() ? "wayland-0" : env("WAYLAND_DISPLAY");
        if (!compositorAnswers(socket))
            return "no Wayland compositor answers on " + kelvane::quoted(socket) +
                   " (WAYLAND_DISPLAY); start the viewer in a Wayland session, or unset " + source +
                   " to use X";
    }
    return {};
}

QtMessageHandler previousHandler = nullptr;

void startupHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (previousHandler) previousHandler(type, context, message);
        return;
    }
    const std::string first = escaped(message.section(u'\n', 0, 0).trimmed().toStdString());
    std::fprintf(stderr,
                 "kelvane: the window system could not be started (%s); check DISPLAY, "
                 "WAYLAND_DISPLAY and QT_QPA_PLATFORM, or use a virtual display: %s\n",
                 first.c_str(), kVirtualDisplay);
    std::_Exit(2);
}

} // namespace

std::string displayProblem(int argc, char** argv) {
    // As Qt reads them: an argument overrides the variable, the last one counts, and "--x"
    // is taken for "-x".
    std::string names = env("QT_QPA_PLATFORM"), source = "QT_QPA_PLATFORM";
    std::string display = env("DISPLAY"), displaySource = "DISPLAY";
    for (int i = 1; i + 1 < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) == 0) arg.erase(0, 1);
        if (arg == "-platform")
            names = argv[++i], source = "-platform";
        else if (arg == "-display")
            display = argv[++i], displaySource = "-display";
    }
    if (names.empty()) {
        // Qt's own choice: X when it names a display, else Wayland, else nothing to show on.
        if (display.empty() && !env("WAYLAND_DISPLAY").empty())
            return platformProblem("wayland", "WAYLAND_DISPLAY", display, displaySource);
        return platformProblem("xcb", "DISPLAY", display, displaySource);
    }
    // A list "a;b" is tried in turn, and the first that starts is used; arguments follow a
    // colon ("xcb:option"). A windowless platform always starts, so one before any that
    // would work is the one Qt picks.
    std::string first;
    for (const QString& entry : QString::fromLocal8Bit(names).split(u';', Qt::SkipEmptyParts)) {
        const std::string name = entry.section(u':', 0, 0).toLower().toStdString();
        const std::string problem = platformProblem(name, source, display, displaySource);
        if (problem.empty()) return {};
        if (windowless(name)) return problem;
        if (first.empty()) first = problem;
    }
    return first.empty() ? source + " is set but names no platform; unset it" : first;
}

void guardStartup() { previousHandler = qInstallMessageHandler(startupHandler); }

void startupDone() {
    qInstallMessageHandler(previousHandler);
    releaseDisplayProbe();
}

void releaseDisplayProbe() {
    if (probe) xcb_disconnect(probe);
    probe = nullptr;
}

void checkLeaksNow() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
}

} // namespace kelvane
