#pragma once
// The lanes of a script's cycle under the timeline slider: a row per robot and per station
// with its coloured spans, a line at the tick shown, and the same span of time as the slider
// above it, tick for tick. A click or a drag in it seeks as the slider does.
#include "check/Lanes.h"

#include <QWidget>

#include <functional>

class QSlider;

namespace kelvane {

class TimelineLanes : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kRowHeight = 11;

    // Time runs along as on `slider`, which it reads; it lays out neither.
    TimelineLanes(const QSlider* slider, QWidget* parent);

    // Lanes of one pass; a timeline of several passes shows them one after another.
    void setLanes(check::Lanes lanes);
    const check::Lanes& lanes() const { return lanes_; }
    // The tick shown and the timeline's last tick.
    void showAt(int tick, int length);
    // The height its rows take; 0 without lanes.
    int rowsHeight() const;

    // Where a tick lies across the widget, as on the slider, and the tick at an x.
    double xOf(int tick) const;
    int tickAt(int x) const;

    std::function<void(int tick)> onSeek;

    // What is at a point: the span drawn there with its times, or the lane's name; empty
    // outside the lanes.
    QString textAt(QPoint at) const;

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    // The x of the slider's handle centre at its first and last value, in this widget.
    std::pair<double, double> span() const;
    // x of `tick` along the slider's span `along` (from span()).
    double xIn(std::pair<double, double> along, int tick) const;
    void paintLane(class QPainter& p, const check::Lane& lane, int top) const;

    const QSlider* slider_;
    check::Lanes lanes_;
    int tick_ = 0, length_ = 0;
};

} // namespace kelvane
