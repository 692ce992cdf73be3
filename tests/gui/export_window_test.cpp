// Exporting the loaded script from the window: the tool's frames, drawn in the view's context
// from the view as it is; Cancel and errors leave no output and the window as it was.
#include "Main/TimelineBar.h"
#include "gui/GuiSupport.h"
#include "gui/Warnings.h"
#include "gui/ToolSupport.h"
#include "script/ScriptFile.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace kelvane;
using namespace kelvane::test;

namespace {

const QString kScript = QStringLiteral(KELVANE_EXAMPLES_DIR "/pick-and-place.yaml");

// A shown window with the example script loaded and paused at its start, messages failing
// the test unless a case expects them.
class ExportWindow : public ::testing::Test {
  protected:
    // Warnings are cleared first so TearDown judges only this test; the clock returns `now`, which
    // these tests never change, and each message box text is collected in messages.
    void SetUp() override {
        qtWarnings().clear();
        form = std::make_unique<TForm1>();
        ASSERT_TRUE(form->glReady()) << qPrintable(form->glError());
        ASSERT_TRUE(showAndSettle(*form));
        form->scriptClock = [this] { return now; };
        form->messageBox = [this](const QString& m, QWidget*) { messages << m; };
        ASSERT_TRUE(form->playScript(kScript));
        // Pausing holds the script at its start, so each export begins from a known pose.
        form->pauseScript();
        QTest::qWait(100); // the view takes its height beside the timeline
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // The form is destroyed before the check, so warnings raised while it closes are counted
        // too.
        form.reset();
        EXPECT_TRUE(qtWarnings().isEmpty()) << qPrintable(qtWarnings().join('\n'));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    std::unique_ptr<TForm1> form;
    std::int64_t now = 0;
    QStringList messages;
    QTemporaryDir dir;
};

// Everything in a folder, with each file's bytes, hidden names included.
QMap<QString, QByteArray> contents(const QString& folder) {
    // Maps each entry's name to its bytes; an entry that cannot be opened, such as a folder, maps
    // to "?", so it still shows by name.
    QMap<QString, QByteArray> files;
    for (const QFileInfo& f :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile file(f.filePath());
        files[f.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?");
    }
    return files;
}

QImage rgb(const QString& file) { return QImage(file).convertToFormat(QImage::Format_RGB32); }

// Frames of a video as a player finds them, and its size; 0 frames when it cannot be read.
struct Probed {
    int frames = 0, width = 0, height = 0;
};
// Counts the packets of the best video stream without decoding them; if the file cannot be opened
// everything stays 0, and if no stream information is found the counts stay 0.
Probed probeVideo(const QString& file) {
    Probed p;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(file).constData(), nullptr, nullptr) < 0)
        return p;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index >= 0) {
            p.width = format->streams[index]->codecpar->width;
            p.height = format->streams[index]->codecpar->height;
            AVPacket* packet = av_packet_alloc();
            while (av_read_frame(format, packet) >= 0) {
                p.frames += packet->stream_index == index;
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        }
    }
    // Reached on every path once opening has succeeded, so the context is always closed.
    avformat_close_input(&format);
    return p;
}

} // namespace

#ifdef KELVANE_SNAPSHOT_EXE

// Exports seconds 1 to 2.5 at 10 fps from the window and runs the tool over the same range at the
// view's size, then compares their frame names and first frames.
TEST_F(ExportWindow, APngSequenceHasTheToolsFramesFromTheViewAsItIs) {
    const QSize size = grabView(*form).size();
    ASSERT_TRUE(form->exportScript({path("window"), 1.0, 2.5, 10, 75}));
    ASSERT_TRUE(runSnapshot(
        {QStringLiteral("--script"), kScript, QStringLiteral("--from"), QStringLiteral("1"),
         QStringLiteral("--to"), QStringLiteral("2.5"), QStringLiteral("--fps"),
         QStringLiteral("10"), QStringLiteral("--sequence"), path("tool"),
         QStringLiteral("--size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height())}));
    const QStringList frames = QDir(path("window")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(frames, QDir(path("tool")).entryList(QDir::Files, QDir::Name));
    // 2.5 − 1.0 = 1.5 seconds at 10 fps gives 15 frames, frame-00 through frame-14.
    EXPECT_EQ(frames.size(), 15);
    const QImage window = rgb(path("window/frame-00.png")), fromTool = rgb(path("tool/frame-00.png"));
    EXPECT_EQ(window.size(), size);
    const PixelDiff first = compare(window, fromTool);
    std::printf("first exported frame, window against tool: %s\n", first.describe().c_str());
    EXPECT_TRUE(first.matches()) << first.describe();
    // The frames move: the last is not the first.
    EXPECT_FALSE(compare(window, rgb(path("window/frame-14.png"))).matches());

    // The camera turned in the window: the export turns with it, the script's start stays.
    form->controls().setPosition(TrackBar::Z_Angle, 700);
    // A short range is enough to get frame-00; it must now differ from the tool's frame, which ran
    // from the script's start without the turn.
    ASSERT_TRUE(form->exportScript({path("turned"), 1.0, 1.1, 20, 75}));
    EXPECT_FALSE(compare(rgb(path("turned/frame-00.png")), fromTool).matches());
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
}

#endif

// Cancels twice: once into an existing frame folder, whose older file must survive byte for byte,
// and once into an unused video name, which must not appear.
TEST_F(ExportWindow, CancelLeavesNoOutputAndTheWindowAsItWas) {
    // An older set of frames in the folder, and a video's name that is not taken yet.
    ASSERT_TRUE(QDir().mkpath(path("old")));
    QFile old(path("old/frame-00.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("older frame") > 0);
    old.close();
    // Seeking to 30 and changing the zoom gives a pose other than the start, so the restore after
    // cancelling is actually tested.
    form->seekScript(30);
    form->controls().setPosition(TrackBar::Zoom, 40);
    const ControlValues pose = form->controlValues();
    const QImage shown = grabView(*form);
    for (const char* target : {"old", "cancelled.mp4"}) {
        SCOPED_TRACE(target);
        const auto before = contents(dir.path());
        const auto beforeOld = contents(path("old"));
        int framesSeen = 0;
        QTimer cancel;
        // Fires whenever the event loop runs during the export, ignores a dialog that is absent or
        // already cancelled, and cancels once the progress shows three frames.
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            auto* progress = form->findChild<QProgressDialog*>();
            if (!progress || progress->wasCanceled()) return;
            framesSeen = progress->value();
            if (framesSeen >= 3) progress->cancel();
        });
        cancel.start(0);
        EXPECT_FALSE(form->exportScript({path(target), 0, form->timeline()->totalSeconds(), 20, 75}));
        cancel.stop();
        EXPECT_GE(framesSeen, 3);
        // Fewer frames than the whole timeline shows the cancel stopped the export early.
        EXPECT_LT(framesSeen, form->timeline()->length());
        EXPECT_EQ(contents(dir.path()).keys(), before.keys());
        EXPECT_EQ(contents(path("old")), beforeOld);
        EXPECT_EQ(form->timeline()->at(), 30);
        EXPECT_EQ(form->controlValues().position, pose.position);
        EXPECT_EQ(form->controlValues().checked, pose.checked);
        EXPECT_FALSE(form->scriptPlaying());
        // Waits for any redraw the export armed, so the grab shows the restored view.
        waitForRedraw(*form);
        const PixelDiff after = compare(grabView(*form), shown);
        EXPECT_EQ(after.changed, 0) << after.describe();
    }
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
}

TEST_F(ExportWindow, AVideoPlaysWithEveryFrame) {
    const QSize size = grabView(*form).size();
    // Seconds 2.0 to 3.0 at 20 fps make 1 × 20 = 20 frames.
    ASSERT_TRUE(form->exportScript({path("part.webm"), 2.0, 3.0, 20, 60}));
    const Probed video = probeVideo(path("part.webm"));
    EXPECT_EQ(video.frames, 20);
    EXPECT_EQ(QSize(video.width, video.height), size);
    // Only the video is left: no frame folder or other file beside it.
    EXPECT_EQ(contents(dir.path()).keys(), QStringList{QStringLiteral("part.webm")});
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
}

TEST_F(ExportWindow, ErrorsSayWhyAndWriteNothing) {
    ASSERT_TRUE(QDir().mkpath(path("locked")));
    // Owner read and execute without write, so creating anything inside fails unless the process
    // runs as root.
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
    const double length = form->timeline()->totalSeconds();
    // Each case gives a path or range the export refuses and a word its single message must
    // contain: a wrong extension, an unwritable folder, a start at the very end, an empty name,
    // and the script's own file.
    const struct {
        QString path;
        double from, to;
        const char* said; // in the message
    } cases[] = {
        {path("clip.avi"), 0, length, ".mp4"},
        {path("locked/clip.mp4"), 0, length, "locked"},
        {path("locked/frames"), 0, length, "locked"},
        {path("late.mp4"), length, length, "From"},
        {QString(), 0, length, "file name"},
        {kScript, 0, length, "the script being played"},
    };
    const bool root = ::geteuid() == 0; // root writes into a read-only folder
    for (const auto& c : cases) {
        // As root the locked folder is writable, so those cases would succeed and are skipped.
        if (root && c.path.contains(QStringLiteral("locked"))) continue;
        SCOPED_TRACE(qPrintable(c.path));
        messages.clear();
        EXPECT_FALSE(form->exportScript({c.path, c.from, c.to, 20, 75}));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().contains(QString::fromUtf8(c.said))) << qPrintable(messages.front());
        // The window has no command-line options to point to.
        EXPECT_FALSE(messages.front().contains(QStringLiteral("--"))) << qPrintable(messages.front());
    }
    // Write permission is restored so the temporary folder can be removed; then only the empty
    // locked folder may remain.
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(contents(dir.path()).keys(), QStringList{QStringLiteral("locked")});
    EXPECT_TRUE(contents(path("locked")).isEmpty());
}

TEST_F(ExportWindow, TheTimelineBarsExportOpensTheDialogWithTheWholeScript) {
    std::optional<ExportChoice> offered;
    // The dialog hook records the initial choice and returns nothing, as a cancel, so nothing is
    // exported.
    form->exportDialog = [&](const ExportChoice& initial, double, QWidget*) {
        offered = initial;
        return std::optional<ExportChoice>{}; // the user cancels the dialog
    };
    ASSERT_TRUE(form->timelineBar()->exportButton()->isVisible());
    form->timelineBar()->exportButton()->click();
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->from, 0);
    EXPECT_DOUBLE_EQ(offered->to, form->timeline()->totalSeconds());
    EXPECT_EQ(offered->fps, 20);
    // The offered name comes from the script's file name with .mp4.
    EXPECT_TRUE(offered->path.endsWith(QStringLiteral("pick-and-place.mp4")));
}

// A script given on the command line comes with its file as read: the export offers a name
// beside it and never writes over it.
TEST_F(ExportWindow, AScriptFromTheCommandLineIsKeptFromTheExport) {
    // A copy in the temporary folder lets the offered name and the refusal be checked beside a
    // file the test owns.
    ASSERT_TRUE(QFile::copy(kScript, path("mine.yaml")));
    const QByteArray file = QFile::encodeName(path("mine.yaml"));
    auto read = script::readScriptOfFile(file.toStdString());
    ASSERT_TRUE(read) << read.error();
    ASSERT_TRUE(read->file);
    // The read file is passed along with the script, which is what marks it as the script being
    // played.
    form->playScript(std::move(read->script), file, read->file);
    form->pauseScript();
    const QByteArray before = contents(dir.path()).value(QStringLiteral("mine.yaml"));

    std::optional<ExportChoice> offered;
    form->exportDialog = [&](const ExportChoice& initial, double, QWidget*) {
        offered = initial;
        return std::optional<ExportChoice>{};
    };
    form->timelineBar()->exportButton()->click();
    ASSERT_TRUE(offered);
    // The offer sits beside the script: mine.yaml gives mine.mp4 in the same folder.
    EXPECT_EQ(offered->path, path("mine.mp4"));

    // Exporting onto the script's own path is refused with one message, and the file's bytes stay
    // as they were.
    EXPECT_FALSE(form->exportScript({path("mine.yaml"), 0, 1, 20, 75}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("the script being played")))
        << qPrintable(messages.front());
    EXPECT_EQ(contents(dir.path()).value(QStringLiteral("mine.yaml")), before);
}
