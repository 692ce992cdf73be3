// Motion scripts in the window: a file given on the command line or dropped onto the window
// becomes a timeline under the view. Each moment shown goes through the panel's real controls,
// so each change runs its handler as a user's change would, and the panel follows.
#include "Main/Form.h"
#include "Main/TimelineBar.h"
#include "check/Lanes.h"
#include "layout/Framing.h"
#include "script/LayoutParser.h"
#include "script/PoseStep.h"
#include "script/ScriptFile.h"
#include "script/Start.h"
#include "script/ScriptParser.h"

#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace kelvane {
namespace {

// The name of the one local file a drag carries, as the bytes the file system holds: the
// address keeps them percent-encoded, also those that are no UTF-8. Empty for anything else.
QByteArray droppedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1) return {};
    const QUrl url = mime->urls().front();
    if (!url.isLocalFile()) return {};
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

bool carriesFiles(const QMimeData* mime) { return mime && mime->hasUrls(); }

// The cycle's lanes of a prepared script that hands wafers over between a layout's stations;
// none for anything else.
check::Lanes cycleLanes(const script::Script& prepared, const layout::Equipment* equipment) {
    if (!equipment || equipment->layout().stations.empty()) return {};
    const auto& steps = prepared.steps;
    if (std::none_of(steps.begin(), steps.end(), [](const script::Step& s) {
            return s.handling.has_value();
        }))
        return {};
    return check::lanesOf(check::cycleReport(prepared, equipment->layout()));
}

// Whether a file is meant as a layout: its YAML names robots at the top level. Only a regular
// file is looked into (a FIFO would wait for a writer).
bool isLayoutFile(const QByteArray& path) {
    const auto file = script::readFile(path.toStdString(), script::kMaxLayoutBytes, "layout");
    if (!file) return false;
    const std::string& head = file->text;
    return head.starts_with("robots:") || head.find("\nrobots:") != std::string::npos;
}

} // namespace

void TForm1::setUpScripts() {
    messageBox = [](const QString& message, QWidget* parent) {
        QMessageBox::warning(parent, QStringLiteral("Kelvane"), message);
    };
    scriptClock = [clock = std::make_shared<QElapsedTimer>()]() -> std::int64_t {
        if (!clock->isValid()) clock->start();
        return clock->elapsed();
    };
    Tim_Script.setTimerType(Qt::PreciseTimer);
    connect(&Tim_Script, &QTimer::timeout, this, [this] { Tim_ScriptTimer(); });
    buildTimelineBar();
    setUpExport();
    // The keys belong to the timeline only while a script is loaded; otherwise Space toggles a
    // focused check box as always. The label's field keeps its own keys: it takes them first.
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {Qt::Key_Space, [this] { pauseScript(); }},
        {Qt::Key_Escape, [this] { stopScript(); }},
        {Qt::Key_Left, [this] { stepScript(-1); }},
        {Qt::Key_Right, [this] { stepScript(1); }},
        {Qt::Key_Home, [this] { seekScript(0); }},
        {Qt::Key_End, [this] { seekScript(timeline_ ? timeline_->length() : 0); }},
    };
    for (const auto& [sequence, action] : keys) {
        auto* key = new QShortcut(sequence, this);
        key->setEnabled(false);
        connect(key, &QShortcut::activated, this, action);
        scriptKeys_.push_back(key);
    }
    auto* pose = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), this);
    connect(pose, &QShortcut::activated, this, [this] { copyPose(); });
    setAcceptDrops(true);
    // The view is a window of its own: its drags and drops come here as the form's do.
    glView_->onDrag = [](QDragMoveEvent* e) {
        if (carriesFiles(e->mimeData())) e->acceptProposedAction();
    };
    glView_->onDrop = [this](QDropEvent* e) { dropEvent(e); };
}

void TForm1::buildTimelineBar() {
    timelineBar_ = new TimelineBar(this);
    timelineBar_->hide();
    timelineBar_->onSeek = [this](int tick) { seekScript(tick); };
    timelineBar_->onPlay = [this] { pauseScript(); };
    timelineBar_->onStep = [this](int ticks) { stepScript(ticks); };
    timelineBar_->onSpeed = [this](double speed) { setScriptSpeed(speed); };
    timelineBar_->onCopyPose = [this] { copyPose(); };
    timelineBar_->onExport = [this] { Btn_ExportClick(); };
}

bool TForm1::playScript(const QString& fileName) {
    return playScriptFile(QFile::encodeName(fileName));
}

bool TForm1::playScriptFile(const QByteArray& path) {
    // Never waits on the file: a FIFO or a device is refused, not read.
    auto loaded = script::readScriptOfFile(path.toStdString());
    if (!loaded) {
        if (messageBox)
            messageBox(QStringLiteral("The script cannot be played:\n") +
                           QString::fromStdString(loaded.error()),
                       this);
        return false;
    }
    script::ScriptOfFile& played = loaded.value();
    if (!openScriptLayout(played.script, QFileInfo(QFile::decodeName(path)).absolutePath()))
        return false;
    playScript(std::move(played.script), path, played.file);
    return true;
}

void TForm1::playScript(script::Script script, const QByteArray& path,
                        std::optional<std::pair<dev_t, ino_t>> file) {
    playScript(std::move(script));
    scriptPath_ = path;
    scriptFile_ = file;
}

void TForm1::playScript(script::Script script) {
    if (test_.On) Btn_RBT_TestClick(); // stops the robot test
    Tim_Script.stop();
    timeline_.reset();
    scriptPath_.clear();
    scriptFile_.reset();
    // The bar first: the layout's camera is framed for the view as it then is.
    timelineBar_->showLayoutRows(equipment_ != nullptr, cycleLanes(script, equipment_.get()));
    timelineBar_->show();
    if (viewContact_) viewContact_->hide();
    for (QShortcut* key : scriptKeys_)
        key->setEnabled(true);
    layoutPanels();
    // Wherever it plays, a script starts from the start values, then the layout's start.
    const QSize view = Pnl_GL->size();
    script::ScriptStart start = script::scriptStart(equipment_ ? &equipment_->layout() : nullptr,
                                                    view.width(), view.height());
    if (start.equipment) {
        const QSignalBlocker quiet(Cmb_Robot);
        Cmb_Robot->setCurrentIndex(start.equipment->selected());
    }
    timeline_ = std::make_unique<script::Timeline>(std::move(script), start.controls,
                                                   std::move(start.equipment));
    showTimelineState();
    startPlaying();
}

void TForm1::pauseScript() {
    if (!timeline_) return;
    if (Tim_Script.isActive()) {
        Tim_Script.stop();
        showTimelineBar();
        return;
    }
    // Played again from its end, a script starts over.
    if (!timeline_->loops() && timeline_->at() == timeline_->length()) {
        timeline_->seek(0);
        showTimelineState();
    }
    startPlaying();
}

void TForm1::startPlaying() {
    playing_.fromMs = playing_.rateFromMs = scriptClock();
    playing_.fromTick = timeline_->at();
    playing_.rateFrames = 0;
    // Twice a tick at the speed, so a tick is shown at most half a tick late.
    const double tickMs = robot_test::kIntervalMs / playing_.speed;
    Tim_Script.setInterval(std::max(5, int(tickMs / 2)));
    Tim_Script.start();
    timelineBar_->showRate(std::nullopt);
    showTimelineBar();
}

void TForm1::stopScript() {
    Tim_Script.stop();
    if (!timeline_) return;
    timeline_.reset();
    scriptPath_.clear();
    scriptFile_.reset();
    for (QShortcut* key : scriptKeys_)
        key->setEnabled(false);
    timelineBar_->hide();
    layoutPanels();
}

void TForm1::seekScript(int tick) {
    if (!timeline_) return;
    timeline_->seek(tick);
    showTimelineState();
    // Playing goes on from the moment sought.
    if (Tim_Script.isActive()) {
        playing_.fromMs = scriptClock();
        playing_.fromTick = timeline_->at();
    }
}

void TForm1::stepScript(int ticks) {
    if (!timeline_) return;
    Tim_Script.stop();
    seekScript(timeline_->at() + ticks);
}

void TForm1::setScriptSpeed(double speed) {
    playing_.speed = speed;
    if (Tim_Script.isActive()) startPlaying(); // on from here at the new speed
}

void TForm1::Tim_ScriptTimer() {
    if (!timeline_) return;
    const std::int64_t elapsed = scriptClock() - playing_.fromMs;
    // The script's clock is the wall clock times the speed: a slow frame skips ticks.
    const auto due = playing_.fromTick +
                     std::int64_t(double(elapsed) * playing_.speed / robot_test::kIntervalMs);
    const auto played = timeline_->playedTo(due);
    if (played.ended) {
        if (timeline_->at() != played.tick) timeline_->seek(played.tick);
        Tim_Script.stop();
        showTimelineState();
        scriptEnded();
        return;
    }
    if (played.tick == timeline_->at()) return;
    timeline_->seek(played.tick);
    showTimelineState();
    countScriptFrame();
}

void TForm1::countScriptFrame() {
    ++playing_.rateFrames;
    const std::int64_t now = scriptClock();
    if (now - playing_.rateFromMs < 1000) return;
    timelineBar_->showRate(playing_.rateFrames * 1000.0 / double(now - playing_.rateFromMs));
    playing_.rateFromMs = now;
    playing_.rateFrames = 0;
}

void TForm1::scriptEnded() {
    // A wafer that could not pass ends the script there, and says why.
    const QString failure = QString::fromStdString(timeline_->failure());
    if (failure.isEmpty()) return;
    std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
    if (messageBox) messageBox(QStringLiteral("The script stopped:\n") + failure, this);
}

void TForm1::showTimelineState() {
    // The timeline's controls and equipment, kept on the robot the list has chosen.
    ControlSet controls = timeline_->controls();
    if (const layout::Equipment* at = timeline_->equipment(); at && equipment_) {
        layout::Equipment shown = *at;
        const int chosen = Cmb_Robot ? Cmb_Robot->currentIndex() : -1;
        if (chosen >= 0 && chosen != shown.selected()) shown.select(chosen, controls);
        *equipment_ = std::move(shown);
    }
    applyValues(controls.values);
    showTimelineBar();
}

void TForm1::showTimelineBar() {
    if (!timeline_) return;
    const bool playing = Tim_Script.isActive();
    const bool atEnd = !timeline_->loops() && timeline_->at() == timeline_->length();
    const QString failure = QString::fromStdString(timeline_->failure());
    const QString note = playing              ? QString()
                         : !failure.isEmpty() ? QStringLiteral("Stopped: ") + failure
                         : atEnd              ? QStringLiteral("End")
                                              : QStringLiteral("Paused");
    timelineBar_->showAt(timeline_->at(), timeline_->length(), timeline_->line(), playing, note);
    if (!playing) timelineBar_->showRate(std::nullopt);
}

void TForm1::applyValues(const ControlValues& v) {
    // Each change runs its handler as a user's would; the frames they ask for become one.
    holdFrames_ = true;
    frameHeld_ = false;
    script::applyValues(*this, v);
    holdFrames_ = false;
    // The equipment may have changed where no handler sees it: always one frame.
    Tim_Draw.stop();
    DrawScene();
}

void TForm1::copyPose() {
    const std::string step = script::poseStep(*this, equipment_.get());
    QGuiApplication::clipboard()->setText(QString::fromStdString(step));
}

// Anything with files or addresses is taken, wherever on the window it is dropped (the view
// forwards its drops here), so that what cannot be played says why.
void TForm1::dragEnterEvent(QDragEnterEvent* e) {
    if (carriesFiles(e->mimeData())) e->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* e) {
    if (!carriesFiles(e->mimeData())) return;
    e->acceptProposedAction();
    const QByteArray file = droppedFile(e->mimeData());
    // After the drop has ended: the drag's source need not wait for an error message.
    QMetaObject::invokeMethod(
        this,
        [this, file] {
            if (file.isEmpty()) {
                if (messageBox)
                    messageBox(QStringLiteral("Drop one script or layout file (YAML) from this "
                                              "computer to play or open it."),
                               this);
                return;
            }
            // A file that reads as a layout opens as one; anything else is taken for a script.
            if (isLayoutFile(file))
                openLayout(QFile::decodeName(file));
            else
                playScriptFile(file);
        },
        Qt::QueuedConnection);
}

} // namespace kelvane
