// Dragging over the view moves the view bars; real mouse events on the view window.
#include "gui/form_fixture.h"

#include <array>

using namespace kelvane;
using namespace kelvane::test;
using T = TrackBar;

namespace {

// The order of these bars is also the order of each Bars value and of every change in the cases
// below.
constexpr std::array<T, 6> kViewBars = {T::X_Angle, T::Z_Angle, T::Zoom,
                                        T::X_Shift, T::Y_Shift, T::Z_Shift};
using Bars = std::array<int, 6>;

class MouseOverView : public ShownForm {
  protected:
    Bars positions() const {
        Bars b{};
        for (std::size_t i = 0; i < kViewBars.size(); ++i)
            b[i] = bar(kViewBars[i])->value();
        return b;
    }
    static Bars minus(const Bars& a, const Bars& b) {
        Bars d{};
        for (std::size_t i = 0; i < a.size(); ++i)
            d[i] = a[i] - b[i];
        return d;
    }
    void press(Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m = {}) {
        QTest::mousePress(form->view(), b, m, p);
    }
    void release(Qt::MouseButton b, QPoint p) { QTest::mouseRelease(form->view(), b, {}, p); }
    std::uint64_t move(QPoint p) {
        return framesOf([&] { QTest::mouseMove(form->view(), p); });
    }
    // True while any of the form's drag flags is set.
    bool dragging() const {
        for (bool f : form->drag().Drag)
            if (f) return true;
        return false;
    }
};

} // namespace

// Flag 0 is the turn, 1 the zoom, 2 the shift across and 3 the shift in depth. For a move of 10 px
// right and 5 px down, a turn adds 3 per pixel: X_Angle gets 5 × 3 = 15 and Z_Angle 10 × 3 = 30.
// Each bar that changes draws one frame, so the turn draws 2 and the zoom 1.
TEST_F(MouseOverView, ButtonAndShiftAtThePressChooseTheMode) {
    struct Case {
        const char* mode;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int flag;
        Bars change; // X_Angle, Z_Angle, Zoom, X_Shift, Y_Shift, Z_Shift for 10 px right, 5 px down
        std::uint64_t frames;
    };
    const Case cases[] = {
        {"turn", Qt::LeftButton, {}, 0, {15, 30, 0, 0, 0, 0}, 2},
        {"zoom", Qt::RightButton, {}, 1, {0, 0, 100, 0, 0, 0}, 1},
        {"shift across", Qt::LeftButton, Qt::ShiftModifier, 2, {0, 0, 0, 30, 0, -15}, 2},
        {"shift in depth", Qt::RightButton, Qt::ShiftModifier, 3, {0, 0, 0, 0, -15, 0}, 1},
        {"turn, only Shift counts",
         Qt::LeftButton,
         Qt::ControlModifier | Qt::AltModifier,
         0,
         {15, 30, 0, 0, 0, 0},
         2},
    };
    for (const Case& k : cases) {
        const Bars before = positions();
        press(k.button, {120, 80}, k.modifiers);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(form->drag().Drag[i], i == k.flag) << k.mode;
        EXPECT_EQ(move({130, 85}), k.frames) << k.mode;
        EXPECT_EQ(minus(positions(), before), k.change) << k.mode;
        release(k.button, {130, 85});
        EXPECT_FALSE(dragging()) << k.mode;
        // A release clears the last pointer position to 0, 0.
        EXPECT_EQ(form->drag().LastX, 0);
        EXPECT_EQ(form->drag().LastY, 0);
    }
    // The zoom case takes Zoom from -250 to -150, and the readout shows hundredths: -1.50.
    EXPECT_EQ(text(T::Zoom), "-1.50"); // the readouts follow the mouse
}

TEST_F(MouseOverView, OnlyChangedBarsDrawAndAMoveWithoutButtonDrawsNothing) {
    const Bars start = positions();
    // A move with no button draws nothing and only records where the pointer is.
    EXPECT_EQ(move({40, 60}), 0u);
    EXPECT_EQ(form->drag().LastX, 40);
    EXPECT_EQ(form->drag().LastY, 60);
    EXPECT_EQ(positions(), start);

    press(Qt::LeftButton, {100, 100});
    // A move of 7 px right changes only Z_Angle, by 21, so it draws one frame. A move of 1 px each
    // way changes both angles and draws two.
    EXPECT_EQ(move({107, 100}), 1u); // only the turn about the vertical changes
    EXPECT_EQ(move({107, 100}), 0u); // no motion, no change
    EXPECT_EQ(move({108, 101}), 2u);
    release(Qt::LeftButton, {108, 101});
}

TEST_F(MouseOverView, DragStopsAtTheBarsEndAndMovesBackAtOnce) {
    // The drag down of 100 px would add 300 to 850. The bar stops at 900, which reads 90.0, and no
    // excess is kept: 10 px back up gives 900 - 30 = 870 at once.
    bar(T::X_Angle)->setValue(850);
    press(Qt::LeftButton, {50, 20});
    move({50, 120});
    EXPECT_EQ(bar(T::X_Angle)->value(), 900);
    EXPECT_EQ(text(T::X_Angle), "90.0");
    move({50, 110});
    EXPECT_EQ(bar(T::X_Angle)->value(), 870);
    release(Qt::LeftButton, {50, 110});
}

TEST_F(MouseOverView, ReleasingEitherButtonEndsTheDrag) {
    press(Qt::LeftButton, {60, 60});
    // The right press re-anchors at 70, so the move of 10 px right adds 100 to Zoom.
    press(Qt::RightButton, {70, 60}); // the other button switches the mode
    EXPECT_TRUE(form->drag().Drag[1]);
    EXPECT_FALSE(form->drag().Drag[0]);
    Bars before = positions();
    move({80, 60});
    EXPECT_EQ(minus(positions(), before), (Bars{0, 0, 100, 0, 0, 0}));

    // Releasing either button clears every flag, so later moves change nothing even while the
    // other button is held.
    release(Qt::LeftButton, {80, 60}); // the right button is still held
    EXPECT_FALSE(dragging());
    before = positions();
    EXPECT_EQ(move({90, 70}), 0u);
    EXPECT_EQ(positions(), before);
    release(Qt::RightButton, {90, 70});
}

TEST_F(MouseOverView, ShiftDuringTheDragKeepsTheMode) {
    press(Qt::LeftButton, {60, 60});
    // The mode is chosen at the press, so Shift pressed during the drag leaves the turn: 1 px
    // right adds 3 to Z_Angle.
    QTest::keyPress(form->view(), Qt::Key_Shift, Qt::ShiftModifier);
    const Bars before = positions();
    move({61, 60});
    QTest::keyRelease(form->view(), Qt::Key_Shift);
    EXPECT_EQ(minus(positions(), before), (Bars{0, 3, 0, 0, 0, 0}));
    release(Qt::LeftButton, {61, 60});
}

TEST_F(MouseOverView, MiddleButtonStartsNoDragButReanchorsOne) {
    const Bars start = positions();
    press(Qt::MiddleButton, {10, 10});
    EXPECT_FALSE(dragging());
    EXPECT_EQ(move({40, 40}), 0u);
    EXPECT_EQ(positions(), start);
    release(Qt::MiddleButton, {40, 40});

    // A left drag counts from its own press; a middle press during it only moves the anchor.
    // (The toolkit moves the pointer to a press's place first; the handler alone shows the
    // new anchor.)
    press(Qt::LeftButton, {100, 100});
    // The handler is called directly so that the pointer does not move first. The anchor moves to
    // 150, 150, so the move of 1 px right counts from there and adds 3 to Z_Angle.
    form->Pnl_GLMouseDown(Qt::MiddleButton, false, 150, 150);
    EXPECT_TRUE(form->drag().Drag[0]);
    move({151, 150});
    EXPECT_EQ(minus(positions(), start), (Bars{0, 3, 0, 0, 0, 0}));
    release(Qt::LeftButton, {151, 150});
}

TEST_F(MouseOverView, PositionsOutsideTheViewAreUsedAsTheyCome) {
    const Bars start = positions();
    press(Qt::LeftButton, {10, 10});
    // Negative positions are used as they are: 30 px left gives Z_Angle 30 × -3 = -90, and 20 px
    // up gives X_Angle -60.
    move({-20, -10}); // 30 px left, 20 px up, past the top left corner
    EXPECT_EQ(minus(positions(), start), (Bars{-60, -90, 0, 0, 0, 0}));
    release(Qt::LeftButton, {-20, -10});

    const QSize size = form->view()->size();
    press(Qt::LeftButton, {size.width() - 5, size.height() - 5});
    // Past the bottom right corner the move is 20 px right and 15 px down, which adds 60 to
    // Z_Angle and 45 to X_Angle.
    form->Pnl_GLMouseMove(size.width() + 15, size.height() + 10); // past the bottom right
    EXPECT_EQ(minus(positions(), start), (Bars{-60 + 45, -90 + 60, 0, 0, 0, 0}));
    release(Qt::LeftButton, {0, 0});
}
