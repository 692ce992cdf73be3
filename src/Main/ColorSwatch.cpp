#include "Main/ColorSwatch.h"

#include <QMouseEvent>
#include <QPainter>

namespace kelvane {

ColorValue toColorValue(const QColor& c) {
    return static_cast<ColorValue>(c.red()) | (static_cast<ColorValue>(c.green()) << 8) |
           (static_cast<ColorValue>(c.blue()) << 16);
}

QColor toQColor(ColorValue c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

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
