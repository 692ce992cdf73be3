// The panel's reading order and the wheel's zoom steps, without any toolkit.
#include "state/ControlSet.h"
#include "state/Mouse.h"
#include "state/ReadingOrder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kelvane;

TEST(ReadingOrder, RowsFromTheTopEachFromTheLeftWithinATolerance) {
    struct Case {
        const char* what;
        std::vector<Place> places;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {"two columns read row by row",
         {{80, 16, 65, 12}, {80, 28, 65, 12}, {220, 16, 65, 12}, {220, 28, 65, 12}},
         {0, 2, 1, 3}},
        {"a box two pixels lower reads on its neighbour's row",
         {{56, 15, 137, 20}, {8, 17, 45, 17}, {68, 40, 61, 12}},
         {1, 0, 2}},
        {"beyond the tolerance it is the next row", {{200, 10, 5, 5}, {8, 17, 5, 5}}, {0, 1}},
        {"the row starts at its topmost box",
         {{300, 40, 5, 5}, {8, 44, 5, 5}, {100, 48, 5, 5}},
         {1, 0, 2}},
        {"nothing", {}, {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(readingOrder(k.places), k.order) << k.what;
}

TEST(Wheel, NotchesAndFineTurnsMoveTheZoomBarAsADragDoes) {
    mouse::DragState s;
    ControlSet controls;
    int changes = 0;
    controls.onChange = [&](const ControlId&) { ++changes; };
    const int start = controls.position(TrackBar::Zoom);

    mouse::Wheel(s, controls, 120); // as a drag of 5 pixels to the right
    EXPECT_EQ(controls.position(TrackBar::Zoom), start + 5 * mouse::kZoomStepsPerPixel);
    mouse::Wheel(s, controls, -120);
    EXPECT_EQ(controls.position(TrackBar::Zoom), start);
    EXPECT_EQ(changes, 2);

    // Turns smaller than a pixel's worth wait for the next; turning back takes them away.
    mouse::Wheel(s, controls, 20);
    EXPECT_EQ(controls.position(TrackBar::Zoom), start);
    mouse::Wheel(s, controls, 4);
    EXPECT_EQ(controls.position(TrackBar::Zoom), start + 10);
    mouse::Wheel(s, controls, 23);
    mouse::Wheel(s, controls, -23);
    EXPECT_EQ(controls.position(TrackBar::Zoom), start + 10);
    EXPECT_EQ(s.WheelRest, 0);

    // The range stops it; a huge turn does not overflow.
    mouse::Wheel(s, controls, 1 << 30);
    EXPECT_EQ(controls.position(TrackBar::Zoom), controls.maximum(TrackBar::Zoom));
    mouse::Wheel(s, controls, -(1 << 30));
    EXPECT_EQ(controls.position(TrackBar::Zoom), controls.minimum(TrackBar::Zoom));
    // The drag's state is left alone.
    EXPECT_FALSE(s.Drag[1]);
}
