#pragma once
// A colour swatch: a small rectangle filled with its colour, outlined in black. Any mouse
// button on it reports a press.
#include "state/ViewState.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace kelvane {

class ColorSwatch : public QWidget {
    Q_OBJECT
  public:
    ColorSwatch(QWidget* parent, ColorValue color);
    ColorValue color() const { return color_; }
    void setColor(ColorValue c);
    int tag = 0; // 0: choosing a colour sets the GL state up again

  signals:
    void pressed(ColorSwatch* self);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

  private:
    ColorValue color_;
};

// The modal colour dialog, starting at `initial`; nothing when cancelled. Colours the user adds
// to its custom colours last for this run only.
std::optional<ColorValue> chooseColor(ColorValue initial, QWidget* parent);

// Colour values hold red in the low byte.
ColorValue toColorValue(const QColor& c);
QColor toQColor(ColorValue c);

} // namespace kelvane
