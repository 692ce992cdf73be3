// Motion scripts in the window: played from a file given on the command line or dropped onto
// the window, through the panel's real controls, so each change runs its handler and draws as
// a user's change would.
#include "Main/Form.h"
#include "script/LayoutParser.h"
#include "script/ScriptFile.h"
#include "script/ScriptParser.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>

#include <cstdio>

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
    Tim_Script.setInterval(robot_test::kIntervalMs);
    connect(&Tim_Script, &QTimer::timeout, this, [this] { Tim_ScriptTimer(); });
    // The keys belong to the script only while one is loaded; otherwise Space toggles a
    // focused check box as always.
    scriptPauseKey_ = new QShortcut(QKeySequence(Qt::Key_Space), this);
    scriptStopKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    for (QShortcut* key : {scriptPauseKey_, scriptStopKey_})
        key->setEnabled(false);
    connect(scriptPauseKey_, &QShortcut::activated, this, [this] { pauseScript(); });
    connect(scriptStopKey_, &QShortcut::activated, this, [this] { stopScript(); });
    setAcceptDrops(true);
    // The view is a window of its own: its drags and drops come here as the form's do.
    glView_->onDrag = [](QDragMoveEvent* e) {
        if (carriesFiles(e->mimeData())) e->acceptProposedAction();
    };
    glView_->onDrop = [this](QDropEvent* e) { dropEvent(e); };
}

bool TForm1::playScript(const QString& fileName) {
    return playScriptFile(QFile::encodeName(fileName));
}

bool TForm1::playScriptFile(const QByteArray& path) {
    // Never waits on the file: a FIFO or a device is refused, not read.
    auto loaded = script::readScriptFile(path.toStdString());
    if (!loaded) {
        if (messageBox)
            messageBox(QStringLiteral("The script cannot be played:\n") +
                           QString::fromStdString(loaded.error()),
                       this);
        return false;
    }
    script::Script& played = loaded.value();
    if (!openScriptLayout(played, QFileInfo(QFile::decodeName(path)).absolutePath())) return false;
    playScript(std::move(loaded).value());
    return true;
}

void TForm1::playScript(script::Script script) {
    if (test_.On) Btn_RBT_TestClick(); // stops the robot test
    goToScriptStart();
    player_ = std::make_unique<script::ScriptPlayer>(std::move(script));
    player_->start(*this, equipment_.get());
    if (equipment_) DrawScene(); // stations and other robots the panel does not show
    for (QShortcut* key : {scriptPauseKey_, scriptStopKey_})
        key->setEnabled(true);
    Tim_Script.start();
}

void TForm1::pauseScript() {
    if (!player_) return;
    if (Tim_Script.isActive())
        Tim_Script.stop();
    else
        Tim_Script.start();
}

void TForm1::stopScript() {
    Tim_Script.stop();
    player_.reset();
    for (QShortcut* key : {scriptPauseKey_, scriptStopKey_})
        key->setEnabled(false);
}

void TForm1::Tim_ScriptTimer() {
    if (!player_) return;
    const unsigned before = equipment_ ? equipment_->revision() : 0;
    player_->tick(*this, equipment_.get());
    // Robots and stations the panel does not show changed without a handler drawing them.
    if (equipment_ && equipment_->revision() != before) DrawScene();
    if (player_->finished()) {
        // A wafer that could not pass ends the script there, and says why.
        const QString failure = QString::fromStdString(player_->failure());
        stopScript();
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
            if (messageBox) messageBox(QStringLiteral("The script stopped:\n") + failure, this);
        }
    }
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
