// The panel by keyboard: Tab follows the panel as it reads, only controls the panel shows take
// the focus, and the window stays wide enough for the top strip.
#include "Main/Form.h"
#include "state/PanelLayout.h"
#include "state/ReadingOrder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace kelvane {
namespace {

// Room kept between "Show Detail" and the strip's controls on its left, as between the others.
constexpr int kStripGap = 8;

bool takesFocus(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) != 0; }

std::vector<QWidget*> childrenOf(const QWidget* parent) {
    const QList<QWidget*> list = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return {list.begin(), list.end()};
}

// The widgets as they read, by the places they stand at.
std::vector<QWidget*> inReadingOrder(const std::vector<QWidget*>& widgets) {
    std::vector<Place> places;
    for (const QWidget* w : widgets) {
        const QRect r = w->geometry();
        places.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    std::vector<QWidget*> ordered;
    for (const std::size_t i : readingOrder(places))
        ordered.push_back(widgets[i]);
    return ordered;
}

} // namespace

void TForm1::buildFocusChain() {
    // The top strip left to right, then each group box, as the boxes read, its controls as
    // they read within it.
    std::vector<QWidget*> chain;
    auto add = [&](const std::vector<QWidget*>& widgets) {
        for (QWidget* w : inReadingOrder(widgets))
            if (takesFocus(w)) chain.push_back(w);
    };
    add(childrenOf(Pnl_Bottom));
    for (QWidget* box : inReadingOrder({groupBoxes.begin(), groupBoxes.end()}))
        add(childrenOf(box));
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    firstFocus_ = chain.empty() ? nullptr : chain.front();
}

void TForm1::showGroups(bool unfolded) {
    // Folded, the group boxes are hidden, not just cut off by the panel's edge, so none of
    // their controls can take the focus. A control that had it hands it to the switch.
    const QWidget* focused = focusWidget();
    for (int g = 0; g < kGroupCount; ++g) {
        QGroupBox* box = groupBoxes[g];
        if (!unfolded && focused && box->isAncestorOf(focused)) Chk_ShowDetail->setFocus();
        box->setVisible(unfolded && groupShown(g));
    }
}

void TForm1::focusFirstControl() {
    // The focus shows from the start: Space on a button nobody can see focused would be a
    // surprise.
    setAttribute(Qt::WA_KeyboardFocusChange);
    const QWidget* focused = focusWidget();
    if ((!focused || !focused->isVisible()) && firstFocus_) firstFocus_->setFocus();
}

int TForm1::stripMinimumWidth() const {
    // Called while every control stands at its design place. "Show Detail" and "Exit" keep
    // their distance to the right edge; the rest of the strip stays where it is.
    int leftEnd = 0;
    int rightStart = kClientWidth;
    for (const QWidget* w : childrenOf(Pnl_Bottom)) {
        if (w->isHidden() || std::find(groupBoxes.begin(), groupBoxes.end(), w) != groupBoxes.end())
            continue;
        if (w == Chk_ShowDetail || w == Btn_Exit)
            rightStart = std::min(rightStart, w->x());
        else
            leftEnd = std::max(leftEnd, w->geometry().right() + 1);
    }
    return kClientWidth - (rightStart - leftEnd - kStripGap);
}

} // namespace kelvane
