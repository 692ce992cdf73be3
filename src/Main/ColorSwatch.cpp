#include "Main/ColorSwatch.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

namespace kelvane {

ColorValue toColorValue(const QColor& c) {
    return static_cast<ColorValue>(c.red()) | (static_cast<ColorValue>(c.green()) << 8) |
           (static_cast<ColorValue>(c.blue()) << 16);
}

QColor toQColor(ColorValue c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

namespace {

// Qt's colour dialog reads its custom colours from the user's "QtProject" settings when it is
// first used and writes them back whenever a dialog closes after one was added. The viewer
// keeps nothing between runs: those settings go to a private directory that lives as long as
// the process, so the dialog starts empty and leaves nothing behind.
void keepToolkitSettingsToThisRun() {
    static const QTemporaryDir dir;
    static const bool redirected = [] {
        if (!dir.isValid()) return false; // then Qt keeps its usual place
        for (const QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(f, QSettings::UserScope, dir.path());
        return true;
    }();
    (void)redirected;
}

} // namespace

std::optional<ColorValue> chooseColor(ColorValue initial, QWidget* parent) {
    keepToolkitSettingsToThisRun();
    // Qt's own dialog: a desktop's native one keeps custom colours in the desktop's settings.
    const QColor c = QColorDialog::getColor(toQColor(initial), parent, QString(),
                                            QColorDialog::DontUseNativeDialog);
    if (!c.isValid()) return std::nullopt;
    return toColorValue(c);
}

ColorSwatch::ColorSwatch(QWidget* parent, ColorValue color) : QWidget(parent), color_(color) {}

void ColorSwatch::setColor(ColorValue c) {
    color_ = c;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(color_));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorSwatch::mousePressEvent(QMouseEvent* e) {
    e->accept();
    emit pressed(this);
}

} // namespace kelvane
