#pragma once
// A script's states drawn as the window shows them, without the window: a headless view with
// its own copy of the layout, which takes each state shown. The snapshot tool draws its
// exports through this, and so does the window when it exports in its own GL context.
#include "layout/Equipment.h"
#include "render/GlApi.h"
#include "render/HeadlessView.h"
#include "script/Timeline.h"

#include <functional>
#include <optional>

namespace kelvane {

class TimelineView {
  public:
    // Opens the view on the state `timeline` is at, at this size in pixels. `bind` makes the
    // GL context (and whatever buffer frames go to) current; false: nothing can be drawn now.
    TimelineView(GlApi& gl, std::function<bool()> bind, const script::Timeline& timeline,
                 int width, int height);

    // Draws the state `timeline` is at now; the picture is then in the bound buffer.
    void draw(const script::Timeline& timeline);

  private:
    std::optional<layout::Equipment> shown_;
    HeadlessView view_;
};

} // namespace kelvane
