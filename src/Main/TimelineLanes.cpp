/*
 * Draws one lane per robot and station under a timeline slider, lined up with it tick for tick.
 * span() asks the slider's style where the handle centre sits at its first and last value and maps
 * both into this widget. xIn() places ticks linearly between those two x values, and tickAt()
 * reverses that. setLanes() and showAt() store the lanes and the shown tick and repaint.
 * paintEvent() repeats the spans of one pass along the whole timeline and draws the tick line on
 * top. Tooltips and left-button presses or drags go through tickAt(), and presses and drags are
 * handed to onSeek.
 */
#include "Main/TimelineLanes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace kelvane {
namespace {

// A span's rows within a lane of kRowHeight: a robot moves or waits in its top rows and
// carries a wafer on each arm in the rows below; a station's processing sits inside its
// occupied bar.
std::pair<int, int> rows(const check::LaneSpan& s) {
    // Returns {offset, height} in pixels from the top of a lane row. Moving and waiting take rows
    // 1–4. A carried wafer takes 5–7 on arm 1 and 8–10 on any other arm. Occupied spans fill 1–9
    // and processing sits inside them at 3–7; the fallback covers any other kind value.
    switch (s.kind) {
    case check::SpanKind::Moving:
    case check::SpanKind::Waiting: return {1, 4};
    case check::SpanKind::Carrying: return {s.arm == 2 ? 8 : 5, 3};
    case check::SpanKind::Occupied: return {1, 9};
    case check::SpanKind::Processing: return {3, 5};
    }
    return {1, 9};
}

} // namespace

TimelineLanes::TimelineLanes(const QSlider* slider, QWidget* parent)
    : QWidget(parent), slider_(slider) {
    // paintEvent fills the whole rect with the Base colour, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TimelineLanes::setLanes(check::Lanes lanes) {
    lanes_ = std::move(lanes);
    update();
}

void TimelineLanes::showAt(int tick, int length) {
    // Repeated notifications with the same tick and length cause no repaint.
    if (tick == tick_ && length == length_) return;
    tick_ = tick;
    length_ = length;
    update();
}

int TimelineLanes::rowsHeight() const {
    // The first row starts at y = 1 (see paintEvent), so one pixel is kept above and one below: 3
    // lanes give 3 × 11 + 2 = 35.
    return lanes_.lanes.empty() ? 0 : int(lanes_.lanes.size()) * kRowHeight + 2;
}

std::pair<double, double> TimelineLanes::span() const {
    QStyleOptionSlider opt;
    opt.initFrom(slider_);
    opt.orientation = slider_->orientation();
    opt.minimum = 0;
    // The range is 0 to the slider's maximum, and at least 1, so the first and last handle
    // positions differ even for an empty timeline.
    opt.maximum = std::max(1, slider_->maximum());
    opt.subControls = QStyle::SC_SliderHandle;
    const auto centre = [&](int value) {
        opt.sliderPosition = opt.sliderValue = value;
        const QRect handle = slider_->style()->subControlRect(QStyle::CC_Slider, &opt,
                                                              QStyle::SC_SliderHandle, slider_);
        // QRect::center() rounds down for even widths: a handle 10 pixels wide at x 0 reports 4,
        // and the 0.5 moves it to 4.5, midway between the two middle pixels.
        return double(mapFromGlobal(slider_->mapToGlobal(handle.center())).x()) +
               (handle.width() % 2 == 0 ? 0.5 : 0.0);
    };
    return {centre(opt.minimum), centre(opt.maximum)};
}

double TimelineLanes::xOf(int tick) const { return xIn(span(), tick); }

double TimelineLanes::xIn(std::pair<double, double> along, int tick) const {
    const auto [from, to] = along;
    // With no length every tick maps to the first value's x. Example: from 20, to 220, length 100,
    // tick 25 gives 20 + 200 × 0.25 = 70.
    return length_ > 0 ? from + (to - from) * double(tick) / length_ : from;
}

int TimelineLanes::tickAt(int x) const {
    const auto [from, to] = span();
    // Guards the division; an empty or collapsed span reads as tick 0.
    if (length_ <= 0 || to <= from) return 0;
    // Rounds to the nearest tick and clamps, so x = 72 with the span 20–220 and length 100 gives
    // 26, and points past either end give 0 or length_.
    return std::clamp(int(std::lround((x - from) / (to - from) * length_)), 0, length_);
}

QString TimelineLanes::textAt(QPoint at) const {
    const int row = (at.y() - 1) / kRowHeight;
    // The y < 1 test is needed because integer division truncates towards zero: y = 0 would
    // otherwise give row 0.
    if (at.y() < 1 || row >= int(lanes_.lanes.size())) return {};
    const check::Lane& lane = lanes_.lanes[std::size_t(row)];
    const int y = at.y() - 1 - row * kRowHeight;
    // The lanes hold one pass, so the timeline tick is folded into it: 40 ticks a pass and tick 95
    // give 15. A pass of 0 ticks counts as 1 so the modulo never divides by zero.
    const int tick = tickAt(at.x()) % std::max(lanes_.ticks, 1);
    // The one drawn last is on top.
    for (auto s = lane.spans.rbegin(); s != lane.spans.rend(); ++s) {
        // The same rows() offsets the painter uses, so a tip names exactly the bar under the
        // pointer.
        const auto [offset, height] = rows(*s);
        if (tick < s->span.from || tick >= s->span.to || y < offset || y >= offset + height)
            continue;
        return QString::fromStdString(check::spanTip(lane, *s));
    }
    // No span covers the point, so the lane's name is shown.
    return QString::fromStdString(lane.label);
}

bool TimelineLanes::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    const auto* help = static_cast<QHelpEvent*>(e);
    const QString text = textAt(help->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this);
    // The tooltip event is always consumed, and empty text hides any tip still on screen.
    return true;
}

void TimelineLanes::paintLane(QPainter& p, const check::Lane& lane, int top) const {
    const auto [from, to] = span();
    p.setPen(palette().color(QPalette::WindowText));
    // The label takes the room left of the slider's first value, from x = 6 to 4 pixels short of
    // it, and is elided to fit.
    const QRect label(6, top, int(from) - 10, kRowHeight);
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(QString::fromStdString(lane.label), Qt::ElideRight,
                                          label.width()));
    p.setPen(Qt::NoPen);
    // The slider's span is asked of the style once a lane, not at every bar.
    const auto x = [&, along = std::pair(from, to)](int tick) { return xIn(along, tick); };
    // Each pass of the timeline after the one before.
    const int pass = std::max(lanes_.ticks, 1);
    // Each pass starts one pass length after the previous one, until the timeline's length:
    // 40-tick passes on a 100-tick timeline start at 0, 40 and 80. At least one pass is drawn when
    // the length is 0.
    for (int start = 0; start < std::max(length_, 1); start += pass)
        for (const check::LaneSpan& s : lane.spans) {
            const auto [offset, height] = rows(s);
            const double x0 = x(start + s.span.from), x1 = x(start + s.span.to);
            // Bars are at least one pixel wide, so spans shorter than a pixel stay visible.
            p.fillRect(QRectF(x0, top + offset, std::max(x1 - x0, 1.0), height),
                       QColor(QString::fromLatin1(check::spanColour(s.kind))));
        }
}

void TimelineLanes::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    QFont small = font();
    // A pixel size two below the row height keeps labels inside their 11-pixel rows.
    small.setPixelSize(kRowHeight - 2);
    p.setFont(small);
    for (std::size_t i = 0; i < lanes_.lanes.size(); ++i)
        paintLane(p, lanes_.lanes[i], 1 + int(i) * kRowHeight);
    // The tick line is drawn after the lanes, so it stays above every bar across the full height.
    const double x = xOf(tick_);
    p.setPen(QPen(palette().color(QPalette::Text), 1));
    p.drawLine(QPointF(x, 0), QPointF(x, height()));
}

void TimelineLanes::mousePressEvent(QMouseEvent* e) {
    // Only the left button seeks; other buttons get the default handling.
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    // onSeek may be unset, in which case the press is ignored.
    if (onSeek) onSeek(tickAt(e->position().toPoint().x()));
}

void TimelineLanes::mouseMoveEvent(QMouseEvent* e) {
    // Moves seek only while the left button is held, which makes a drag scrub the timeline.
    if (!(e->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(e);
    if (onSeek) onSeek(tickAt(e->position().toPoint().x()));
}

} // namespace kelvane
