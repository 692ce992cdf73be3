#pragma once
// The panel's own widget looks and its fonts: bars with a thumb that fits their 12 pixels, group
// boxes with the caption on the frame, an edit field held to the label's length, and a font
// fitted so every text fits its place.
#include <QFont>
#include <QGroupBox>
#include <QStringList>
#include <QValidator>

#include <utility>
#include <vector>

class QLabel;
class QStyle;

namespace kelvane {

// Holds the edit field to `maxLength` characters counted as the user sees them typed (code
// points). What does not fit is cut from the end of the insertion, just before the cursor,
// so a long paste fills the field up and the text around it stays whole.
class LabelTextValidator : public QValidator {
  public:
    LabelTextValidator(int maxLength, QObject* parent)
        : QValidator(parent), maxLength_(maxLength) {}
    State validate(QString& input, int& pos) const override;

  private:
    int maxLength_;
};

// One style for the bars of every form; it lives as long as the application.
QStyle* panelSliderStyle();

// A group box with its caption on the frame's top line, as the panel was laid out for: the
// first rows sit right under the caption, clear of the frame.
class PanelGroupBox : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;

  protected:
    void paintEvent(QPaintEvent*) override;
};

// Texts and the widgets whose room they must fit, gathered while the panel is built.
class FontFitter {
  public:
    void add(const QWidget* widget, QStringList texts) {
        texts_.push_back({widget, std::move(texts)});
    }
    // The largest font, from `base` at the panel's size down, narrowed first and made smaller
    // only then, in which every text fits the room of its widget.
    QFont fit(const QFont& base) const;

  private:
    std::vector<std::pair<const QWidget*, QStringList>> texts_;
};

// The panel's texts while it is built: captions are placed before the panel's font is known
// and take its line height after.
struct PanelTexts {
    FontFitter captionFonts;
    FontFitter readoutFonts;
    std::vector<QLabel*> captions;

    // A caption without a place of its own reaches to the next control and is one line high.
    QLabel* addCaption(QWidget* parent, const char* text, int x, int y, int room);
};

} // namespace kelvane
