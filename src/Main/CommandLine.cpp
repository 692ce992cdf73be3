#include "Main/CommandLine.h"

#include "script/LayoutParser.h"
#include "script/ScriptFile.h"
#include "script/ScriptParser.h"
#include "script/Transfer.h"
#include "state/Messages.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace kelvane {
namespace {

// The viewer's options, and the toolkit's own, which are let through to it.
void defineOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Draws wafer-transfer robots in real time. With a motion script, opens "
                       "the window and plays it: Space pauses and resumes, Escape stops."));
    // Qt's own options are written with one dash; reading those as long options lets them
    // through to the toolkit (-platform, -style, ...) instead of calling them unknown.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    for (const char* name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "style", "stylesheet",
          "session", "display", "geometry", "qwindowgeometry", "qwindowtitle", "qwindowicon"}) {
        QCommandLineOption qt(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qt.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qt);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption qt(QString::fromLatin1(name));
        qt.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qt);
    }
    parser.addOption(QCommandLineOption(
        QStringLiteral("layout"),
        QStringLiteral("Draw the robots and stations of this layout (YAML) instead of the row."),
        QStringLiteral("FILE")));
    parser.addPositionalArgument(QStringLiteral("script"),
                                 QStringLiteral("A motion script (YAML) to play."),
                                 QStringLiteral("[SCRIPT.yaml]"));
}

// Usage or version on standard output; a write that fails (a full disk, a closed pipe) is an
// error.
int print(const QString& text) {
    if (std::fputs(qPrintable(text), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "kelvane: cannot write to standard output\n");
    return 2;
}

} // namespace

CommandLine readCommandLine(int argc, char* argv[]) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    defineOptions(parser);

    CommandLine out;
    if (!parser.parse(args)) {
        // The parser's own text would echo the option raw, control characters and all.
        const QStringList unknown = parser.unknownOptionNames();
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.'))) error.chop(1);
        const std::string text =
            unknown.isEmpty() ? error.toStdString()
                              : (unknown.size() == 1 ? "Unknown option " : "Unknown options ") +
                                    kelvane::quoted(unknown.front().toStdString()) +
                                    (unknown.size() > 1 ? " and more" : "");
        std::fprintf(stderr, "kelvane: %s (see --help)\n", text.c_str());
        out.exitCode = 2;
        return out;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        // The program's name is only known to the parser once the toolkit runs.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("kelvane"));
        out.exitCode = print(text);
        return out;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out.exitCode = print(QStringLiteral("kelvane %1\n").arg(QStringLiteral(KELVANE_VERSION)));
        return out;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        std::fprintf(stderr, "kelvane: give one script at most, not %lld (see --help)\n",
                     static_cast<long long>(positional.size()));
        out.exitCode = 2;
        return out;
    }
    const auto fail = [&](const std::string& message) {
        std::fprintf(stderr, "kelvane: %s\n", message.c_str());
        out.exitCode = 2;
        return out;
    };
    QString layoutPath = parser.value(QStringLiteral("layout"));
    if (parser.isSet(QStringLiteral("layout")) && layoutPath.isEmpty())
        return fail("the layout file name is empty");
    if (positional.size() == 1) {
        // The name's own bytes: a name that is no text in the locale's encoding (a Latin-1
        // "caf\xe9.yaml" under UTF-8) would not survive the way through QString.
        std::string path = positional.front().toLocal8Bit().toStdString();
        for (int i = argc - 1; i > 0; --i)
            if (QString::fromLocal8Bit(argv[i]) == positional.front()) {
                path = argv[i];
                break;
            }
        auto loaded = script::readScriptOfFile(path);
        if (!loaded) return fail(loaded.error());
        out.script = std::move(loaded->script);
        out.scriptPath = QByteArray::fromStdString(path);
        out.scriptFile = loaded->file;
        // A script's layout lies beside it, unless --layout says otherwise.
        if (layoutPath.isEmpty() && !out.script->layout.empty())
            layoutPath = QFileInfo(positional.front())
                             .dir()
                             .filePath(QString::fromLocal8Bit(out.script->layout.c_str()));
    }
    if (!layoutPath.isEmpty()) {
        // Never waits on the file: a FIFO or a device is refused, not read.
        auto loaded = script::loadLayout(layoutPath.toLocal8Bit().toStdString());
        if (!loaded) return fail(loaded.error());
        out.layout = std::move(loaded).value();
    }
    if (out.script)
        if (auto problem = script::prepareScript(*out.script, out.layout ? &*out.layout : nullptr,
                                                  positional.front().toLocal8Bit().toStdString()))
            return fail(*problem);
    return out;
}

} // namespace kelvane
