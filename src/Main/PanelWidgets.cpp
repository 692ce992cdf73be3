#include "Main/PanelWidgets.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>

namespace kelvane {
namespace {

// The bars of the panel are 12 pixels high; the platform style's thumb is taller and would
// be cut off. A thumb of the panel's own size keeps it whole.
class PanelSliderStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_SliderThickness) return 10;
        if (metric == PM_SliderLength) return 8;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    // The platform style marks a focused bar only by a faint outline of its small thumb.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_Slider || !(option->state & State_HasFocus)) return;
        painter->save();
        painter->setPen(option->palette.color(QPalette::Highlight));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

// The pixels a widget has for its text within its place.
int textRoom(const QWidget* w) {
    if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(box);
        opt.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box).width();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width();
    }
    return w->width();
}

} // namespace

QValidator::State LabelTextValidator::validate(QString& input, int& pos) const {
    const QList<uint> points = input.toUcs4();
    const qsizetype excess = points.size() - maxLength_;
    if (excess <= 0) return Acceptable;
    const qsizetype cursor = QStringView(input).left(pos).toUcs4().size();
    const qsizetype cutEnd = cursor >= excess ? cursor : points.size();
    const qsizetype cutStart = cutEnd - excess;
    const QList<uint> kept = points.mid(0, cutStart) + points.mid(cutEnd);
    auto text = [&](qsizetype n) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), n);
    };
    input = text(kept.size());
    pos = static_cast<int>(text(cutStart).size());
    return Acceptable;
}

QStyle* panelSliderStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new PanelSliderStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

PanelTrackBar::PanelTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    connect(this, &QSlider::valueChanged, this, [this] { changed(); });
    // Sent before the action moves the value; whether it does shows when the event is over.
    auto scrolled = [this] {
        if (depth_ > 0) scrolled_ = true;
    };
    connect(this, &QSlider::actionTriggered, this, scrolled);
    connect(this, &QSlider::sliderReleased, this, scrolled);
}

void PanelTrackBar::changed() {
    if (depth_ > 0) ran_ = true;
    if (onChange) onChange();
}

bool PanelTrackBar::event(QEvent* e) {
    // Every user scroll arrives as an event of the bar: a key, the mouse, the wheel or the
    // timer that repeats a held page click.
    if (depth_ == 0) scrolled_ = ran_ = false;
    ++depth_;
    const bool handled = QSlider::event(e);
    --depth_;
    if (depth_ == 0 && scrolled_ && !ran_ && onChange) onChange();
    if (depth_ == 0) scrolled_ = ran_ = false;
    return handled;
}

void PanelGroupBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm(font());
    // An etched line: a shadow and, one pixel inside, a highlight.
    const QRect frame = rect().adjusted(0, fm.height() / 2, -1, -1);
    p.setPen(palette().color(QPalette::Window).darker(135));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(frame.adjusted(1, 1, 0, 0));
    const QRect caption(6, 0, fm.horizontalAdvance(title()) + 4, fm.height());
    p.fillRect(caption, palette().window());
    style()->drawItemText(&p, caption, Qt::AlignCenter, palette(), isEnabled(), title(),
                          QPalette::WindowText);
}

QFont FontFitter::fit(const QFont& base) const {
    QFont font = base;
    for (const int pixels : {11, 10, 9, 8}) {
        for (const int stretch : {100, 95, 90, 85, 80, 75}) {
            font = base;
            font.setPixelSize(pixels);
            font.setStretch(stretch);
            const QFontMetrics fm(font);
            bool fits = true;
            for (const auto& [widget, candidates] : texts_)
                for (const QString& text : candidates)
                    fits = fits && fm.horizontalAdvance(text) <= textRoom(widget);
            if (fits) return font;
        }
    }
    return font;
}

QLabel* PanelTexts::addCaption(QWidget* parent, const char* text, int x, int y, int room) {
    auto* caption = new QLabel(QString::fromLatin1(text), parent);
    caption->setGeometry(x, y, room, QFontMetrics(parent->font()).height());
    captions.push_back(caption);
    captionFonts.add(caption, {caption->text()});
    return caption;
}

} // namespace kelvane
