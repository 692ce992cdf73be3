/*
 * Builds the timeline strip shown under the view: a row of buttons, slider, labels and speed list,
 * then an optional row naming a contact, then the cycle's lanes. User actions on the widgets are
 * forwarded only through the on… callbacks, each skipped when unset. The owner pushes state back
 * with showAt, showRate, showContact and showLayoutRows; showAt blocks the slider's signals so
 * that this push is not reported back as a seek. barHeight adds up the rows that are visible at
 * the moment.
 */
#include "Main/TimelineBar.h"

#include "Main/TimelineLanes.h"
#include "state/RobotTest.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvane {
namespace {

// The bar's controls take no keyboard focus: the panel's focus chain stays as it is, and the
// timeline's keys work wherever focus is.
template <typename W> W* unfocused(W* widget) {
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

QPushButton* button(const QString& text, const QString& tip, QWidget* parent) {
    auto* b = unfocused(new QPushButton(text, parent));
    b->setToolTip(tip);
    b->setFixedHeight(22);
    return b;
}

// Ticks times the robot test's timer interval in milliseconds, shown as seconds with two decimals.
QString seconds(int ticks) {
    return QString::number(double(ticks) * robot_test::kIntervalMs / 1000.0, 'f', 2);
}

} // namespace

// The rows stack top to bottom as controls, contact row, lanes, then a stretch that takes any
// height left over.
TimelineBar::TimelineBar(QWidget* parent) : QWidget(parent) {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* controls = new QWidget(this);
    controls->setFixedHeight(kHeight);
    rows->addWidget(controls);
    buildControls(controls);
    // What touches has a row of its own, kept while a layout is checked so that the view
    // keeps its size as contacts come and go, and the slider its width whatever it says.
    contactRow_ = new QWidget(this);
    contactRow_->setFixedHeight(kContactHeight);
    // Hidden until showLayoutRows asks for it, so barHeight counts only the controls' row at
    // start.
    contactRow_->hide();
    auto* contactLine = new QHBoxLayout(contactRow_);
    contactLine->setContentsMargins(6, 0, 6, 0);
    contact_ = new QLabel(contactRow_);
    contact_->setStyleSheet(QStringLiteral("color: #C00000"));
    contact_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    contact_->hide();
    contactLine->addWidget(contact_);
    rows->addWidget(contactRow_);
    // TimelineLanes is handed slider_, so buildControls must run first; before that slider_ is
    // still null. Seeks from the lanes reach the same onSeek as the slider.
    lanes_ = new TimelineLanes(slider_, this);
    lanes_->hide();
    lanes_->onSeek = [this](int tick) {
        if (onSeek) onSeek(tick);
    };
    rows->addWidget(lanes_);
    rows->addStretch(1);
    // Connected last, once every widget exists; the speed chosen in buildControls therefore never
    // reaches onSpeed.
    connectControls();
}

void TimelineBar::buildControls(QWidget* controls) {
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(4);
    back_ = button(QStringLiteral("<"), QStringLiteral("One tick back (Left)"), controls);
    play_ = button(QStringLiteral("Pause"), QStringLiteral("Play or pause (Space)"), controls);
    forward_ = button(QStringLiteral(">"), QStringLiteral("One tick on (Right)"), controls);
    back_->setFixedWidth(26);
    forward_->setFixedWidth(26);
    play_->setFixedWidth(52);
    slider_ = unfocused(new QSlider(Qt::Horizontal, controls));
    slider_->setToolTip(QStringLiteral("Drag to any moment of the script (Home, End)"));
    time_ = new QLabel(controls);
    state_ = new QLabel(controls);
    line_ = new QLabel(controls);
    rate_ = new QLabel(controls);
    speed_ = unfocused(new QComboBox(controls));
    speed_->setToolTip(QStringLiteral("Playing speed"));
    for (const double s : kSpeeds)
        speed_->addItem(QString::number(s) + QLatin1Char('x'));
    // Index 2 is 1.0 in kSpeeds.
    speed_->setCurrentIndex(2);
    pose_ = button(QStringLiteral("Copy Pose"),
                   QStringLiteral("Copy the selected robot's pose as a script step "
                                  "(Ctrl+Shift+C)"),
                   controls);
    export_ = button(QStringLiteral("Export\u2026"),
                     QStringLiteral("Export the script as a video or PNG frames, from the view "
                                    "as it is now"),
                     controls);
    // Text buttons would be at least 80 px wide: as wide as their text instead, so the slider
    // keeps its room at the window's start size.
    for (QPushButton* b : {pose_, export_})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
    for (QWidget* w : {static_cast<QWidget*>(back_), static_cast<QWidget*>(play_),
                       static_cast<QWidget*>(forward_)})
        row->addWidget(w);
    row->addWidget(slider_, 1);
    for (QWidget* w : {static_cast<QWidget*>(time_), static_cast<QWidget*>(rate_),
                       static_cast<QWidget*>(state_), static_cast<QWidget*>(line_),
                       static_cast<QWidget*>(speed_), static_cast<QWidget*>(pose_),
                       static_cast<QWidget*>(export_)})
        row->addWidget(w);
}

void TimelineBar::connectControls() {
    // Any change of value that is not blocked arrives here, including setValue calls made from
    // outside showAt.
    connect(slider_, &QSlider::valueChanged, this, [this](int tick) {
        if (onSeek) onSeek(tick);
    });
    connect(play_, &QPushButton::clicked, this, [this] {
        if (onPlay) onPlay();
    });
    connect(back_, &QPushButton::clicked, this, [this] {
        if (onStep) onStep(-1);
    });
    connect(forward_, &QPushButton::clicked, this, [this] {
        if (onStep) onStep(1);
    });
    connect(pose_, &QPushButton::clicked, this, [this] {
        if (onCopyPose) onCopyPose();
    });
    connect(export_, &QPushButton::clicked, this, [this] {
        if (onExport) onExport();
    });
    connect(speed_, &QComboBox::currentIndexChanged, this, [this] {
        if (onSpeed) onSpeed(speed());
    });
}

void TimelineBar::showAt(int tick, int length, int line, bool playing, const QString& note) {
    {
        // The range is set before the value. With an old range of 0..100, showing tick 150 of 200
        // would otherwise be clamped to 100. The blocker also hides the valueChanged that clamping
        // can emit.
        const QSignalBlocker quiet(slider_);
        slider_->setRange(0, length);
        slider_->setValue(tick);
    }
    lanes_->showAt(tick, length);
    time_->setText(seconds(tick) + QStringLiteral(" / ") + seconds(length) + QStringLiteral(" s"));
    // A line of 0 or less leaves the label empty.
    line_->setText(line > 0 ? QStringLiteral("line %1").arg(line) : QString());
    state_->setText(note);
    play_->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

void TimelineBar::showRate(std::optional<double> framesPerSecond) {
    // Rounded to whole frames; no value clears the label.
    rate_->setText(framesPerSecond
                       ? QString::number(*framesPerSecond, 'f', 0) + QStringLiteral(" fps")
                       : QString());
}

double TimelineBar::speed() const {
    const int i = speed_->currentIndex();
    // currentIndex is -1 only when the list is empty; 1.0 is used then.
    return i >= 0 ? kSpeeds[i] : 1.0;
}

void TimelineBar::showContact(const QString& line) {
    // An unchanged text returns at once. An empty text hides the label, while the row itself keeps
    // its height.
    if (contact_->text() == line) return;
    contact_->setText(line);
    contact_->setVisible(!line.isEmpty());
}

void TimelineBar::showLayoutRows(bool contactRow, check::Lanes lanes) {
    contactRow_->setVisible(contactRow);
    // A contact left over from the previous layout is cleared.
    showContact(QString());
    lanes_->setLanes(std::move(lanes));
    // The fixed height stays at 1 or more even with no rows; the lanes are hidden in that case, so
    // only a positive rowsHeight shows them.
    lanes_->setFixedHeight(std::max(lanes_->rowsHeight(), 1));
    lanes_->setVisible(lanes_->rowsHeight() > 0);
}

int TimelineBar::barHeight() const {
    // For example, with the contact row shown and no lanes this is 30 + 16 + 0 = 46.
    return kHeight + (contactRow_->isHidden() ? 0 : kContactHeight) + lanes_->rowsHeight();
}

} // namespace kelvane
