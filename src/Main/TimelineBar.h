#pragma once
// The bar under the view while a script is loaded: a time slider, the time and total, the
// step's line, play/pause, one tick back and on, the speed, the rate reached, and a button that
// copies the pose. With a layout, a row below names what touches and the cycle's lanes follow
// under the slider. It only shows and reports; the form decides what each command does.
#include "check/Lanes.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace kelvane {

class TimelineLanes;

class TimelineBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 30;        // the controls' row
    static constexpr int kContactHeight = 16; // the row naming what touches
    // The speeds offered, the first at start being 1x.
    static constexpr double kSpeeds[] = {0.25, 0.5, 1.0, 2.0, 4.0};

    explicit TimelineBar(QWidget* parent);

    // The slider's range and position, the time, the line and what the script is doing,
    // shown without reporting anything back.
    void showAt(int tick, int length, int line, bool playing, const QString& note);
    // The frames a second reached while playing; none when paused.
    void showRate(std::optional<double> framesPerSecond);
    // What touches in the frame shown, in red; empty when nothing does.
    void showContact(const QString& line);
    // Whether the row naming what touches is there (only a layout's parts are checked), and
    // the cycle's lanes (none: no lanes shown).
    void showLayoutRows(bool contactRow, check::Lanes lanes);
    // The height the bar needs for its rows.
    int barHeight() const;
    double speed() const;

    QSlider* slider() const { return slider_; }
    QPushButton* playButton() const { return play_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* forwardButton() const { return forward_; }
    QPushButton* poseButton() const { return pose_; }
    QPushButton* exportButton() const { return export_; }
    QComboBox* speedList() const { return speed_; }
    QLabel* timeLabel() const { return time_; }
    QLabel* stateLabel() const { return state_; }
    QLabel* lineLabel() const { return line_; }
    QLabel* rateLabel() const { return rate_; }
    QLabel* contactLabel() const { return contact_; }
    TimelineLanes* lanes() const { return lanes_; }

    std::function<void(int tick)> onSeek; // the slider moved by the user
    std::function<void()> onPlay;         // play or pause
    std::function<void(int ticks)> onStep;
    std::function<void(double speed)> onSpeed;
    std::function<void()> onCopyPose;
    std::function<void()> onExport;

  private:
    void buildControls(QWidget* controls);
    void connectControls();

    QSlider* slider_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
    QPushButton* pose_ = nullptr;
    QPushButton* export_ = nullptr;
    QComboBox* speed_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* state_ = nullptr;
    QLabel* line_ = nullptr;
    QLabel* rate_ = nullptr;
    QLabel* contact_ = nullptr;
    QWidget* contactRow_ = nullptr;
    TimelineLanes* lanes_ = nullptr;
};

} // namespace kelvane
