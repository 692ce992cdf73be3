// The panel by keyboard and the wheel: Tab follows the panel as it reads, only what the panel
// shows takes the focus, a focused control shows it, every user scroll of a bar runs its
// handler once, the window keeps room for its top strip, and the wheel zooms.
#include "gui/form_fixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QWheelEvent>

#include <functional>

using namespace kelvane;
using namespace kelvane::test;
using T = TrackBar;
using C = CheckBox;

namespace {

class Keys : public ShownForm {
  protected:
    void SetUp() override {
        ShownForm::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The controls Tab visits from the focused one until it comes round again.
    QStringList tabRound() {
        QStringList names;
        QWidget* start = form->focusWidget();
        for (int i = 0; i < 80; ++i) {
            names << form->focusWidget()->objectName();
            QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
            if (form->focusWidget() == start) break;
        }
        return names;
    }
    void unfold() {
        box(C::ShowDetail)->setChecked(true);
        // The unfolded panel laid out, and the resized view's redraw done.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return form->bottomPanel()->height() > 40 && !form->drawTimer().isActive(); }));
    }
    std::uint64_t wheel(int angleDelta) {
        return framesOf([&] {
            QWheelEvent e(QPointF(100, 100), form->view()->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
            QCoreApplication::sendEvent(form->view(), &e);
        });
    }
};

const QStringList kStrip = {"Btn_RBT_Test",  "Chk_RBT_Test_Rotate", "Chk_DrawFill",
                            "Chk_DrawFrame", "Chk_ShowDetail",      "Btn_Exit"};

} // namespace

TEST_F(Keys, FoldedTabVisitsOnlyTheTopStripStartingAtItsFirstControl) {
    EXPECT_EQ(QApplication::focusWidget(), form->Btn_RBT_Test);
    EXPECT_EQ(tabRound(), kStrip);
    for (QGroupBox* g : form->groupBoxes)
        EXPECT_FALSE(g->isVisible()) << qPrintable(g->objectName());
}

TEST_F(Keys, UnfoldedTabReadsTheStripThenEachGroupRowByRow) {
    unfold();
    form->Btn_RBT_Test->setFocus(Qt::TabFocusReason);
    // Disabled controls (Dual Arm, Vibrate) and the invisible ones (Ortho, the Color Set
    // group) are passed over.
    const QStringList groups = {
        // View Setting
        "Tkb_X_Angle", "Tkb_X_Shift", "Tkb_Z_Angle", "Tkb_Y_Shift", "Tkb_Zoom", "Tkb_Z_Shift",
        "Tkb_Trans", "Tkb_Resolution",
        // Robot
        "Tkb_RBT_R1Axis", "Tkb_RBT_R2Axis", "Tkb_RBT_ZAxis", "Tkb_RBT_TAxis", "Tkb_RBT_XAxis",
        "Chk_RBT_R1_Wafer", "Chk_RBT_R2_Wafer", "Chk_RBT_MultiDraw",
        // Text Draw
        "Chk_DrawText", "Edt_TextData", "Tkb_Text_X", "Chk_TextDir_Lock", "Tkb_Text_Y",
        "Tkb_Text_Z", "Tkb_TextWidth", "Cmb_TextSize", "Cmb_TextDir",
        // Light Setting
        "Chk_Light1", "Chk_Light2", "Tkb_Light1_Pos_X", "Tkb_Light2_Pos_X", "Tkb_Light1_Pos_Y",
        "Tkb_Light2_Pos_Y", "Tkb_Light1_Pos_Z", "Tkb_Light2_Pos_Z", "Tkb_Light1_Diff",
        "Tkb_Light2_Diff", "Tkb_Light1_Amb", "Tkb_Light2_Amb",
        // Option
        "Chk_DrawFloor"};
    EXPECT_EQ(tabRound(), kStrip + groups);
}

TEST_F(Keys, FoldingAwayTheFocusHandsItToShowDetail) {
    unfold();
    bar(T::X_Angle)->setFocus(Qt::TabFocusReason);
    const std::uint64_t frames = framesOf([&] { box(C::ShowDetail)->setChecked(false); });
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(QApplication::focusWidget(), box(C::ShowDetail));
    // Keys reach no hidden bar.
    const int angle = bar(T::X_Angle)->value();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(bar(T::X_Angle)->value(), angle);
}

TEST_F(Keys, EveryFocusableControlShowsItsFocus) {
    unfold();
    QWidget* const controls[] = {bar(T::Zoom),       bar(T::Light1_Amb), box(C::Light1),
                                 form->Btn_RBT_Test, form->Cmb_TextSize, form->Edt_TextData,
                                 box(C::ShowDetail)};
    for (QWidget* w : controls) {
        form->Btn_Exit->setFocus(Qt::TabFocusReason);
        const QImage plain = w->grab().toImage();
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w->hasFocus()) << qPrintable(w->objectName());
        EXPECT_NE(w->grab().toImage(), plain) << qPrintable(w->objectName());
    }
    // A bar is framed all round in the highlight colour.
    QSlider* zoom = bar(T::Zoom);
    zoom->setFocus(Qt::TabFocusReason);
    const QImage framed = zoom->grab().toImage();
    const QRgb highlight = zoom->palette().color(QPalette::Highlight).rgb();
    for (const QPoint p : {QPoint(0, 5), QPoint(64, 5), QPoint(30, 0), QPoint(30, 11)})
        EXPECT_EQ(framed.pixel(p), highlight) << p.x() << "," << p.y();
}

TEST_F(Keys, EachUserScrollRunsTheHandlerOnceAlsoAtTheEnd) {
    unfold();
    struct Case {
        const char* what;
        T bar;
        int from;
        Qt::Key key;
        int to;
        std::uint64_t frames;
    };
    const Case cases[] = {
        {"Right at the maximum", T::X_Angle, 900, Qt::Key_Right, 900, 1},
        {"End at the maximum", T::X_Angle, 900, Qt::Key_End, 900, 1},
        {"Page Up at the maximum", T::RBT_R1Axis, 100, Qt::Key_PageUp, 100, 1},
        {"Left at the minimum", T::Text_X, -1000, Qt::Key_Left, -1000, 1},
        {"Right that moves", T::X_Angle, 890, Qt::Key_Right, 891, 1},
        {"Page Up that moves", T::Zoom, -250, Qt::Key_PageUp, -248, 1},
        {"light bar at its end: readout only", T::Light1_Pos_X, 500, Qt::Key_End, 500, 0},
    };
    for (const Case& k : cases) {
        QSlider* b = bar(k.bar);
        b->setValue(k.from);
        b->setFocus(Qt::TabFocusReason);
        form->readout(k.bar)->setText(QStringLiteral("stale"));
        EXPECT_EQ(framesOf([&] { QTest::keyClick(b, k.key); }), k.frames) << k.what;
        EXPECT_EQ(b->value(), k.to) << k.what;
        EXPECT_EQ(text(k.bar), readoutText(k.bar, form->state())) << k.what;
    }
    // From code, only a real change runs it.
    EXPECT_EQ(framesOf([&] { bar(T::X_Angle)->setValue(900); }), 1u);
    EXPECT_EQ(framesOf([&] { bar(T::X_Angle)->setValue(2000); }), 0u);
}

TEST_F(Keys, ReleasingTheThumbAndAHeldPageClickAtTheEndRunTheHandler) {
    unfold();
    // Drag the zoom bar's thumb two pixels: each move that changes the value draws once, and
    // the release once more, with its readout.
    QSlider* zoom = bar(T::Zoom);
    QStyleOptionSlider opt;
    opt.initFrom(zoom);
    opt.minimum = zoom->minimum();
    opt.maximum = zoom->maximum();
    opt.sliderPosition = opt.sliderValue = zoom->value();
    opt.orientation = Qt::Horizontal;
    const QPoint thumb =
        zoom->style()
            ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, zoom)
            .center();
    QTest::mousePress(zoom, Qt::LeftButton, {}, thumb);
    EXPECT_EQ(framesOf([&] { QTest::mouseMove(zoom, thumb + QPoint(2, 0)); }), 1u);
    const int dragged = zoom->value();
    EXPECT_GT(dragged, -250);
    form->readout(T::Zoom)->setText(QStringLiteral("stale"));
    EXPECT_EQ(
        framesOf([&] { QTest::mouseRelease(zoom, Qt::LeftButton, {}, thumb + QPoint(2, 0)); }), 1u);
    EXPECT_EQ(zoom->value(), dragged);
    EXPECT_EQ(text(T::Zoom), readoutText(T::Zoom, form->state()));

    // Held on the groove right of the thumb, the page steps repeat; at the end each repeat
    // still runs the handler.
    QSlider* trans = bar(T::Trans);
    trans->setValue(9);
    const QPoint right(trans->width() - 2, trans->height() / 2);
    QTest::mousePress(trans, Qt::LeftButton, {}, right);
    EXPECT_EQ(trans->value(), 10);
    EXPECT_GE(framesOf([] { QTest::qWait(800); }), 2u);
    EXPECT_EQ(trans->value(), 10);
    QTest::mouseRelease(trans, Qt::LeftButton, {}, right);
}

TEST_F(Keys, WindowKeepsRoomForTheTopStrip) {
    const int minimum = form->minimumWidth();
    EXPECT_LT(minimum, 681);
    form->resize(200, form->height());
    EXPECT_EQ(form->width(), minimum);
    // "Show Detail" keeps clear of the back colour swatch; "Exit" stays inside the window.
    const QRect back = form->swatch(Swatch::Color_Back)->geometry();
    EXPECT_GT(box(C::ShowDetail)->x(), back.right() + 1);
    EXPECT_LE(form->Btn_Exit->geometry().right(), form->width() - 1);
    const QWidget* const left[] = {form->Btn_RBT_Test, box(C::DrawFill), box(C::DrawFrame),
                                   form->swatch(Swatch::Color_Frame)};
    for (const QWidget* w : left)
        EXPECT_FALSE(w->geometry().intersects(box(C::ShowDetail)->geometry()))
            << qPrintable(w->objectName());
}

TEST_F(Keys, WheelZoomsAsAShortRightDragThroughTheBar) {
    QSlider* zoom = bar(T::Zoom);
    EXPECT_EQ(wheel(120), 1u); // a notch away from the user comes closer, as a drag right
    EXPECT_EQ(zoom->value(), -200);
    EXPECT_EQ(text(T::Zoom), "-2.00");
    EXPECT_EQ(wheel(-240), 1u);
    EXPECT_EQ(zoom->value(), -300);

    // A fine wheel's small turns add up to the same as a notch.
    std::uint64_t frames = 0;
    for (int i = 0; i < 15; ++i)
        frames += wheel(8);
    EXPECT_EQ(zoom->value(), -250);
    EXPECT_EQ(frames, 5u); // one frame per pixel's worth
    EXPECT_EQ(wheel(10), 0u);

    // The bar's range stops it, and beyond its end nothing is drawn.
    zoom->setValue(480);
    EXPECT_EQ(wheel(120), 1u);
    EXPECT_EQ(zoom->value(), 500);
    EXPECT_EQ(wheel(120), 0u);
    EXPECT_EQ(text(T::Zoom), "5.00");
}
