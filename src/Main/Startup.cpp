#include "Main/Startup.h"

#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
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
// loses its last client resets, and refuses connections for a moment while it does.
xcb_connection_t* probe = nullptr;

bool xServerAnswers(const std::string& display) {
    releaseDisplayProbe();
    probe = xcb_connect(display.c_str(), nullptr);
    if (probe && xcb_connection_has_error(probe) == 0) return true;
    releaseDisplayProbe();
    return false;
}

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

// The problem with one platform name, or empty.
std::string platformProblem(const std::string& name, const std::string& source) {
    if (name == "offscreen" || name == "minimal")
        return source + " selects Qt's '" + name +
               "' platform, which shows no window; unset it to use the desktop's display, or "
               "run the viewer on a virtual display: " +
               kVirtualDisplay;
    const QStringList installed = installedPlatforms();
    const bool wayland = name.rfind("wayland", 0) == 0;
    if (!installed.contains(QString::fromStdString(name))) {
        QStringList windowed = installed;
        windowed.removeAll(QStringLiteral("offscreen"));
        windowed.removeAll(QStringLiteral("minimal"));
        return source + " selects Qt's '" + name + "' platform, which is not installed" +
               (wayland ? " (Debian package qt6-wayland)" : "") +
               "; unset it or choose one of: " + windowed.join(u", ").toStdString();
    }
    if (name == "xcb") {
        const std::string display = env("DISPLAY");
        if (display.empty())
            return "no display is available; start it on a desktop, or without one under a "
                   "virtual display: " +
                   std::string(kVirtualDisplay);
        if (!xServerAnswers(display))
            return "no X server answers on display '" + display +
                   "' (DISPLAY); correct DISPLAY, start the viewer on a desktop, or use a "
                   "virtual display: " +
                   kVirtualDisplay;
    }
    if (wayland) {
        const std::string socket =
            env("WAYLAND_DISPLAY").empty() ? "wayland-0" : env("WAYLAND_DISPLAY");
        if (!compositorAnswers(socket))
            return "no Wayland compositor answers on '" + socket +
                   "' (WAYLAND_DISPLAY); start the viewer in a Wayland session, or unset " +
                   source + " to use X";
    }
    return {};
}

QtMessageHandler previousHandler = nullptr;

void startupHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (previousHandler) previousHandler(type, context, message);
        return;
    }
    const QString first = message.section(u'\n', 0, 0).trimmed();
    std::fprintf(stderr,
                 "kelvane: the window system could not be started (%s); check DISPLAY, "
                 "WAYLAND_DISPLAY and QT_QPA_PLATFORM, or use a virtual display: %s\n",
                 qPrintable(first), kVirtualDisplay);
    std::_Exit(2);
}

} // namespace

std::string displayProblem(int argc, char** argv) {
    std::string names = env("QT_QPA_PLATFORM"), source = "QT_QPA_PLATFORM";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0) names = argv[i + 1], source = "-platform";
    if (names.empty()) {
        // Qt's own choice: X when it names a display, else Wayland, else nothing to show on.
        if (env("DISPLAY").empty() && !env("WAYLAND_DISPLAY").empty())
            return platformProblem("wayland", "WAYLAND_DISPLAY");
        return platformProblem("xcb", "DISPLAY");
    }
    // A list "a;b" is tried in turn; arguments follow a colon ("xcb:option").
    std::string first;
    for (const QString& entry : QString::fromStdString(names).split(u';', Qt::SkipEmptyParts)) {
        const std::string problem =
            platformProblem(entry.section(u':', 0, 0).toStdString(), source);
        if (problem.empty()) return {};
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
