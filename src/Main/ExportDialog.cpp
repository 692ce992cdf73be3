/*
 * Builds the modal export dialog from an ExportChoice and reads the edited choice back. The
 * constructor lays out a file field with a browse button, start and end times limited to the
 * script's length, a frame rate and a quality. browse only replaces the path when a name was
 * picked. choice returns the boxes' current values, each already held in its range by its spin
 * box.
 */
#include "Main/ExportDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace kelvane {
namespace {

// The range must be set before the value. A QDoubleSpinBox clamps setValue to its current range,
// which defaults to 0 to 99.99, so a start of 120 s in a 150 s script would otherwise become
// 99.99. A value beyond length is clamped to length.
QDoubleSpinBox* secondsBox(double value, double length, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(2);
    box->setSingleStep(0.05); // one tick
    box->setRange(0, length);
    box->setSuffix(QStringLiteral(" s"));
    box->setValue(value);
    return box;
}

// As with secondsBox, the range comes first: QSpinBox defaults to 0 to 99, so a quality of 100 set
// earlier would be clamped to 99.
QSpinBox* numberBox(int value, int minimum, int maximum, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

} // namespace

ExportDialog::ExportDialog(const ExportChoice& choice, double length, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Export Script"));
    auto* form = new QFormLayout(this);
    // Every widget and layout is parented to the dialog, directly or through the form, so Qt
    // deletes them with it.
    path_ = new QLineEdit(choice.path, this);
    path_->setMinimumWidth(320);
    path_->setPlaceholderText(QStringLiteral("script.mp4, script.webm, script.gif or a folder"));
    path_->setToolTip(QStringLiteral(
        "A video, chosen by the extension: .mp4 (H.264), .webm (VP9) or .gif (256 colours a "
        "frame); any other name is a folder for PNG frames, frame-00.png on (made if missing)"));
    auto* browse = new QPushButton(QStringLiteral("Browse\u2026"), this);
    browse->setToolTip(QStringLiteral("Choose where the video goes (type a folder's name for PNG "
                                      "frames)"));
    connect(browse, &QPushButton::clicked, this, &ExportDialog::browse);
    auto* file = new QHBoxLayout;
    file->addWidget(path_, 1);
    file->addWidget(browse);
    form->addRow(QStringLiteral("File:"), file);
    from_ = secondsBox(choice.from, length, this);
    to_ = secondsBox(choice.to, length, this);
    from_->setToolTip(QStringLiteral("Export only this part of the script's time (the default "
                                     "is all of it); a time stands for its nearest tick"));
    // Both time boxes share one tooltip text.
    to_->setToolTip(from_->toolTip());
    form->addRow(QStringLiteral("From:"), from_);
    form->addRow(QStringLiteral("To:"), to_);
    fps_ = numberBox(choice.fps, 1, 60, this);
    fps_->setToolTip(QStringLiteral("Frames a second, 1 to 60 (20: one frame a tick); each frame "
                                    "shows the tick nearest the end of its time"));
    form->addRow(QStringLiteral("Frames a second:"), fps_);
    quality_ = numberBox(choice.quality, 1, 100, this);
    quality_->setToolTip(QStringLiteral("Of an MP4 or WebM video, 1 (smallest file) to 100 (best "
                                        "picture); a GIF has none"));
    form->addRow(QStringLiteral("Quality:"), quality_);
    form->addRow(new QLabel(QStringLiteral("From the view as it is now: camera, lights and "
                                           "drawing style."),
                            this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the label changes; the button still emits accepted, which closes the dialog through
    // accept.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Export"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void ExportDialog::browse() {
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Script"), path_->text(),
        QStringLiteral("Videos (*.mp4 *.webm *.gif);;All files (*)"));
    // A cancelled save dialog returns an empty name, which leaves the typed path as it was.
    if (!chosen.isEmpty()) path_->setText(chosen);
}

ExportChoice ExportDialog::choice() const {
    // Fields are in ExportChoice's declaration order. No check is made here that from does not
    // exceed to.
    return {path_->text(), from_->value(), to_->value(), fps_->value(),
            quality_->value()};
}

} // namespace kelvane
