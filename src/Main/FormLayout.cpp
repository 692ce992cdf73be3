// Layouts in the window: the user's robots and stations, a list that picks the robot the panel
// drives, and the caption with the layout's title.
#include "Main/Form.h"
#include "Main/TimelineBar.h"
#include "layout/Framing.h"
#include "script/LayoutParser.h"
#include "script/ScriptParser.h"
#include "script/Transfer.h"
#include "state/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>

namespace kelvane {

bool TForm1::groupShown(int group) const {
    // The Color Set group's swatches colour the stations, so it shows with a layout.
    return groupInfo(static_cast<Group>(group)).visible ||
           (equipment_ && group == static_cast<int>(Group::ColorSet));
}

bool TForm1::openLayout(const QString& fileName) {
    // Never waits on the file: a FIFO or a device is refused, not read.
    auto loaded = script::loadLayout(QFile::encodeName(fileName).toStdString());
    if (!loaded) {
        if (messageBox)
            messageBox(QStringLiteral("The layout cannot be opened:\n") +
                           QString::fromStdString(loaded.error()),
                       this);
        return false;
    }
    openLayout(std::move(loaded).value());
    return true;
}

bool TForm1::openScriptLayout(script::Script& played, const QString& folder) {
    if (!played.layout.empty()) {
        const QString path = QDir(folder).filePath(QFile::decodeName(played.layout.c_str()));
        if (!openLayout(path)) return false;
    }
    const auto problem =
        script::prepareScript(played, equipment_ ? &equipment_->layout() : nullptr, "script");
    if (problem && messageBox)
        messageBox(QStringLiteral("The script cannot be played:\n") +
                       QString::fromStdString(*problem),
                   this);
    return !problem;
}

void TForm1::openLayout(layout::Layout l) {
    stopScript();
    if (test_.On) Btn_RBT_TestClick(); // stops the robot test
    if (!baseTitle_.isEmpty()) setWindowTitle(baseTitle_);
    baseTitle_ = windowTitle();
    if (!l.title.empty())
        setWindowTitle(baseTitle_ + QStringLiteral(" - ") + QString::fromStdString(l.title));

    // The row's own switches mean nothing here: the layout says which robot has two arms.
    checkBox(CheckBox::RBT_MultiDraw)->setChecked(false);
    checkBox(CheckBox::RBT_MultiDraw)->setEnabled(false);
    checkBox(CheckBox::RBT_DualArm)->setEnabled(false);

    equipment_ = std::make_unique<layout::Equipment>(std::move(l));
    renderer_.UseLayout(equipment_.get());
    checker_ = std::make_unique<interference::Checker>(equipment_->layout());
    renderer_.onLayoutScene = [this](Scene& scene) { markContacts(scene); };

    if (!Cmb_Robot) {
        QWidget* group = groupBoxes[static_cast<int>(Group::Robot)];
        robotCaption_ = new QLabel(QStringLiteral("Robot:"), group);
        robotCaption_->setGeometry(8, 160, 34, 12);
        robotCaption_->setFont(checkBox(CheckBox::RBT_MultiDraw)->font());
        Cmb_Robot = new QComboBox(group);
        Cmb_Robot->setGeometry(44, 156, 100, 20);
        Cmb_Robot->setFont(checkBox(CheckBox::RBT_MultiDraw)->font());
        connect(Cmb_Robot, &QComboBox::currentIndexChanged, this, [this] { Cmb_RobotChange(); });
    }
    {
        const QSignalBlocker quiet(Cmb_Robot); // filled without selecting
        Cmb_Robot->clear();
        for (const layout::Robot& r : equipment_->layout().robots)
            Cmb_Robot->addItem(QString::fromStdString(r.name));
        Cmb_Robot->setCurrentIndex(0);
    }
    robotCaption_->show();
    Cmb_Robot->show();
    showGroups(checkBox(CheckBox::ShowDetail)->isChecked());
    buildFocusChain();

    const QSize view = Pnl_GL->size();
    layout::startLayout(*equipment_, *this, view.width(), view.height());
    DrawScene();
}

void TForm1::Cmb_RobotChange() {
    if (!equipment_ || Cmb_Robot->currentIndex() < 0) return;
    // The bars and boxes take the chosen robot's pose; the one they showed keeps its own.
    equipment_->select(Cmb_Robot->currentIndex(), *this);
    DrawScene();
}

void TForm1::markContacts(Scene& scene) {
    const interference::Frame frame = checker_->markScene(scene);
    const auto seconds = timeline_ ? std::optional(timeline_->seconds()) : std::nullopt;
    contactLine_ = QString::fromStdString(checker_->contactLine(frame, seconds));
    if (timeline_)
        timelineBar_->showContact(contactLine_);
    else
        showViewContact();
}

void TForm1::showViewContact() {
    if (!viewContact_) {
        viewContact_ = new QLabel(this);
        viewContact_->setStyleSheet(QStringLiteral("color: #C00000"));
        viewContact_->setIndent(6);
        viewContact_->hide();
    }
    viewContact_->setText(contactLine_);
    const bool shown = !contactLine_.isEmpty();
    if (viewContact_->isHidden() != shown) return;
    viewContact_->setVisible(shown);
    // Not in the middle of the frame being drawn: the view takes its new height after it.
    QMetaObject::invokeMethod(this, [this] { layoutPanels(); }, Qt::QueuedConnection);
}

} // namespace kelvane
