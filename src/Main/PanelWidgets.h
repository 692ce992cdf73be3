#pragma once
// The panel's own widget looks and its fonts: bars with a thumb that fits their 12 pixels, group
// boxes with the caption on the frame, an edit field held to the label's length, and a font
// fitted so every text fits its place.
#include <QFont>
#include <QGroupBox>
#include <QSlider>
#include <QStringList>
#include <QValidator>

#include <functional>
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

// One style for the bars of every form; it lives as long as the application. A bar with the
// keyboard focus is framed in the highlight colour.
QStyle* panelSliderStyle();

// A track bar that answers every scroll of the user: a key, a page click, a wheel turn, a move
// or the release of the thumb runs onChange once, also when the position stays where it was
// (a key at the end of the range). A change made from code runs it only when the position
// really changes.
class PanelTrackBar : public QSlider {
  public:
    explicit PanelTrackBar(QWidget* parent);
    std::function<void()> onChange;

  protected:
    bool event(QEvent* e) override;

  private:
    void changed();
    int depth_ = 0;         // inside the handling of a user's event
    bool scrolled_ = false; // the event made a scroll action
    bool ran_ = false;      // ... and onChange ran for it already
};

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
