#include "Main/TimelineBar.h"

#include "state/RobotTest.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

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

QString seconds(int ticks) {
    return QString::number(double(ticks) * robot_test::kIntervalMs / 1000.0, 'f', 2);
}

} // namespace

TimelineBar::TimelineBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(6);
    back_ = button(QStringLiteral("<"), QStringLiteral("One tick back (Left)"), this);
    play_ = button(QStringLiteral("Pause"), QStringLiteral("Play or pause (Space)"), this);
    forward_ = button(QStringLiteral(">"), QStringLiteral("One tick on (Right)"), this);
    back_->setFixedWidth(26);
    forward_->setFixedWidth(26);
    play_->setFixedWidth(52);
    slider_ = unfocused(new QSlider(Qt::Horizontal, this));
    slider_->setToolTip(QStringLiteral("Drag to any moment of the script (Home, End)"));
    time_ = new QLabel(this);
    state_ = new QLabel(this);
    line_ = new QLabel(this);
    rate_ = new QLabel(this);
    contact_ = new QLabel(this);
    contact_->setStyleSheet(QStringLiteral("color: #C00000"));
    contact_->hide();
    speed_ = unfocused(new QComboBox(this));
    speed_->setToolTip(QStringLiteral("Playing speed"));
    for (const double s : kSpeeds)
        speed_->addItem(QString::number(s) + QLatin1Char('x'));
    speed_->setCurrentIndex(2);
    pose_ = button(QStringLiteral("Copy Pose"),
                   QStringLiteral("Copy the selected robot's pose as a script step "
                                  "(Ctrl+Shift+C)"),
                   this);
    export_ = button(QStringLiteral("Export\u2026"),
                     QStringLiteral("Export the script as a video or PNG frames, from the view "
                                    "as it is now"),
                     this);
    for (QWidget* w : {static_cast<QWidget*>(back_), static_cast<QWidget*>(play_),
                       static_cast<QWidget*>(forward_)})
        row->addWidget(w);
    row->addWidget(slider_, 1);
    for (QWidget* w : {static_cast<QWidget*>(time_), static_cast<QWidget*>(rate_),
                       static_cast<QWidget*>(state_), static_cast<QWidget*>(contact_),
                       static_cast<QWidget*>(line_),
                       static_cast<QWidget*>(speed_), static_cast<QWidget*>(pose_),
                       static_cast<QWidget*>(export_)})
        row->addWidget(w);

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
        const QSignalBlocker quiet(slider_);
        slider_->setRange(0, length);
        slider_->setValue(tick);
    }
    time_->setText(seconds(tick) + QStringLiteral(" / ") + seconds(length) + QStringLiteral(" s"));
    line_->setText(line > 0 ? QStringLiteral("line %1").arg(line) : QString());
    state_->setText(note);
    play_->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

void TimelineBar::showRate(std::optional<double> framesPerSecond) {
    rate_->setText(framesPerSecond
                       ? QString::number(*framesPerSecond, 'f', 0) + QStringLiteral(" fps")
                       : QString());
}

double TimelineBar::speed() const {
    const int i = speed_->currentIndex();
    return i >= 0 ? kSpeeds[i] : 1.0;
}

void TimelineBar::showContact(const QString& line) {
    if (contact_->text() == line) return;
    contact_->setText(line);
    contact_->setVisible(!line.isEmpty());
}

} // namespace kelvane
