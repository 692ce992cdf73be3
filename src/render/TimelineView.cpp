#include "render/TimelineView.h"

#include "script/Start.h"

namespace kelvane {

TimelineView::TimelineView(GlApi& gl, std::function<bool()> bind,
                           const script::Timeline& timeline, int width, int height)
    : view_(gl, std::move(bind)) {
    if (timeline.equipment()) shown_.emplace(*timeline.equipment());
    view_.useLayout(shown_ ? &*shown_ : nullptr);
    view_.open(timeline.controls().values, {}, width, height);
    // Several changes of one state give one frame, as the window ends a tick with.
    view_.setDeferred(true);
}

void TimelineView::draw(const script::Timeline& timeline) {
    script::applyValues(view_.controls(), timeline.controls().values);
    if (shown_) *shown_ = *timeline.equipment();
    view_.redraw();
    view_.flush();
}

} // namespace kelvane
