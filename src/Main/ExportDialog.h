#pragma once
// The dialog that asks how to export the loaded script: where (a video by its extension, or a
// folder for PNG frames), which part of its time, the frame rate and the video's quality.
#include <QDialog>
#include <QString>

class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace kelvane {

struct ExportChoice {
    QString path;      // .mp4, .webm or .gif: a video; anything else: a folder of PNG frames
    double from = 0;   // seconds
    double to = 0;     // seconds
    int fps = 20;      // frames a second
    int quality = 75;  // of an MP4 or WebM video, 1 to 100
};

class ExportDialog : public QDialog {
    Q_OBJECT
  public:
    // `choice` fills the fields; `length` is the script's time in seconds.
    ExportDialog(const ExportChoice& choice, double length, QWidget* parent);
    ExportChoice choice() const;

    QLineEdit* pathField() const { return path_; }

  private:
    void browse(); // a save dialog for the file's name
    QLineEdit* path_ = nullptr;
    QDoubleSpinBox* from_ = nullptr;
    QDoubleSpinBox* to_ = nullptr;
    QSpinBox* fps_ = nullptr;
    QSpinBox* quality_ = nullptr;
};

} // namespace kelvane
