// Exporting the loaded script from the window, through the snapshot tool's own export code:
// the same frames, the same outputs written whole or not at all. The frames are drawn in the
// view's GL context into a buffer of their own, by a headless view with its own state, so the
// window's pose, timeline and panel are never touched.
#include "Main/Form.h"
#include "Main/OffscreenFrames.h"
#include "Main/TimelineBar.h"
#include "render/TimelineView.h"
#include "script/Start.h"
#include "snapshot/Export.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QProgressDialog>

namespace kelvane {
namespace {

// A name with an extension is a video of that format (an unknown one is refused by the
// writer, with the formats it knows); a folder, or a name without one, takes PNG frames.
snapshot::ExportTarget targetOf(const ExportChoice& choice) {
    snapshot::ExportTarget target;
    const std::string path = QFile::encodeName(choice.path).toStdString();
    const QFileInfo info(choice.path);
    if (!info.isDir() && !info.suffix().isEmpty())
        target.video = path;
    else
        target.sequenceDir = path;
    target.settings = {choice.fps, choice.quality};
    return target;
}

// The script's own file as it was read, which an export must not overwrite.
std::optional<snapshot::InputFile> scriptInput(const QByteArray& path,
                                               std::optional<std::pair<dev_t, ino_t>> file) {
    if (!file) return std::nullopt;
    return snapshot::InputFile{file->first, file->second, path.toStdString()};
}

// The frames drawn in the view's context by a view of their own, each written as it comes, with
// a progress dialog over `parent`; false when the user cancelled.
bool renderExport(GlView& glView, GlApi& gl, QWidget* parent, script::Timeline& timeline,
                  const std::vector<int>& ticks, snapshot::FrameSink& sink, SurfaceSize size) {
    OffscreenFrames buffer(glView, size.width, size.height);
    if (!buffer.ready()) throw snapshot::Error(buffer.error().toStdString());
    const int total = int(ticks.size());
    QProgressDialog progress(QStringLiteral("Exporting..."), QStringLiteral("Cancel"), 0, total,
                             parent);
    progress.setWindowTitle(QStringLiteral("Export Script"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    const auto show = [&](int done) {
        progress.setLabelText(QStringLiteral("Frame %1 of %2").arg(done).arg(total));
        progress.setValue(done);
        QCoreApplication::processEvents();
    };
    show(0);
    timeline.seek(ticks.front());
    TimelineView view(gl, [&buffer] { return buffer.bind(); }, timeline, size.width,
                      size.height);
    buffer.release();
    const auto draw = [&](const script::Timeline& at) {
        view.draw(at);
        if (QOpenGLContext::currentContext() != glView.context())
            throw snapshot::Error("the view's OpenGL context was lost while exporting");
        snapshot::Image image = buffer.read();
        buffer.release();
        return image;
    };
    return snapshot::walkTimeline(timeline, ticks, draw, [&](int frame, const auto& image) {
        sink.write(image);
        show(frame + 1);
        return !progress.wasCanceled();
    });
}

} // namespace

void TForm1::setUpExport() {
    exportDialog = [](const ExportChoice& initial, double length,
                      QWidget* parent) -> std::optional<ExportChoice> {
        ExportDialog dialog(initial, length, parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.choice();
    };
}

void TForm1::Btn_ExportClick() {
    if (!timeline_ || !exportDialog || exporting_) return;
    ExportChoice initial = lastExport_;
    if (initial.path.isEmpty() && !scriptPath_.isEmpty()) {
        const QFileInfo script(QFile::decodeName(scriptPath_));
        initial.path = script.absoluteDir().filePath(script.completeBaseName() +
                                                     QStringLiteral(".mp4"));
    }
    // The whole script unless the last export chose a part of this one.
    const double length = timeline_->totalSeconds();
    if (initial.to <= 0 || initial.to > length || initial.from >= initial.to)
        initial.from = 0, initial.to = length;
    const std::optional<ExportChoice> choice = exportDialog(initial, length, this);
    if (!choice) return;
    lastExport_ = *choice;
    exportScript(*choice);
}

// The script from its start, as the tool plays it, with the view's camera, lights and style.
std::optional<script::Timeline> TForm1::exportTimeline(SurfaceSize size) const {
    script::ScriptStart start = script::scriptStart(
        equipment_ ? &equipment_->layout() : nullptr, size.width, size.height);
    const ControlSet controls(script::withView(start.controls.values, controlValues()));
    return std::optional<script::Timeline>(std::in_place, timeline_->script(), controls,
                                           std::move(start.equipment));
}

bool TForm1::exportScript(const ExportChoice& choice) {
    if (!timeline_ || exporting_) return false;
    if (choice.path.isEmpty()) {
        exportFailed(QStringLiteral("Give a file name for the video (.mp4, .webm or .gif) or "
                                    "a folder for the PNG frames."));
        return false;
    }
    if (!glReady_ || surface_ != glView_) {
        exportFailed(QStringLiteral("The view has no OpenGL context to draw the frames in."));
        return false;
    }
    const SurfaceSize size = glView_->pixelSize();
    const bool wasPlaying = Tim_Script.isActive();
    Tim_Script.stop();
    bool done = false;
    try {
        std::optional<script::Timeline> timeline = exportTimeline(size);
        const auto [from, to] = snapshot::exportedSpan(choice.from, choice.to,
                                                       timeline->length(), {"From", "To"});
        const std::vector<int> ticks = snapshot::frameTicks(from, to, choice.fps);
        std::unique_ptr<snapshot::FrameSink> sink = snapshot::openFrameSink(
            targetOf(choice), int(ticks.size()), size.width, size.height,
            scriptInput(scriptPath_, scriptFile_));
        exporting_ = true;
        done = renderExport(*glView_, *gl_, this, *timeline, ticks, *sink, size);
        if (done) sink->finish();
    } catch (const std::exception& e) {
        done = false;
        exportFailed(QString::fromStdString(e.what()));
    }
    // An unfinished output went with its writer. The view's own GL state, then its frame.
    exporting_ = false;
    InitGL();
    SetProjection();
    DrawScene();
    if (wasPlaying)
        startPlaying();
    else
        showTimelineBar();
    return done;
}

void TForm1::exportFailed(const QString& message) {
    if (messageBox) messageBox(QStringLiteral("The script cannot be exported:\n") + message, this);
}

} // namespace kelvane
