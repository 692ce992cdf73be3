// The panel stands at its places, and with the platform's font every caption, readout and
// switch is legible within its place, whatever the bars show.
#include "gui/form_fixture.h"

#include <QGroupBox>
#include <QStyleOption>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// The room a widget has for its text, as its style lays it out.
int textRoom(const QWidget* w) {
    // One button style option serves both check boxes and push buttons. A check box's contents
    // rect leaves out its indicator; any other widget gets its whole contents rect.
    QStyleOptionButton opt;
    opt.initFrom(w);
    if (qobject_cast<const QCheckBox*>(w))
        return w->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, w).width();
    if (qobject_cast<const QPushButton*>(w))
        return w->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, w).width();
    return w->contentsRect().width();
}

// The ink of a label's one line, as the label centres it, lies within the label.
bool inkInside(const QLabel* l) {
    const QFontMetrics fm(l->font());
    // The label centres its one line, so the baseline sits at half the spare height plus the
    // ascent: a label 12 px tall with a font 14 px high and ascent 11 has its baseline at (12 -
    // 14) / 2 + 11 = 10.
    const int baseline = (l->height() - fm.height()) / 2 + fm.ascent();
    // tightBoundingRect is measured from the baseline, with its top above it, so moving it down by
    // the baseline gives the ink in label coordinates.
    const QRect ink = fm.tightBoundingRect(l->text()).translated(0, baseline);
    return ink.top() >= 0 && ink.bottom() < l->height();
}

// Walks every descendant of the panel and checks that each label, button or group box that would
// show has a text no wider than its room.
void expectEveryTextFits(QWidget* panel, const char* when) {
    int checked = 0;
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        // Widgets hidden by an ancestor, such as a folded group or GroupBox4, are not visible to
        // the panel and are skipped.
        if (!w->isVisibleTo(panel)) continue;
        const QFontMetrics fm(w->font());
        QString text;
        int room = 0;
        if (const auto* l = qobject_cast<QLabel*>(w)) {
            text = l->text();
            room = textRoom(l);
            EXPECT_TRUE(inkInside(l))
                << when << ": \"" << qPrintable(text) << "\" cut at top or bottom";
        } else if (const auto* b = qobject_cast<QAbstractButton*>(w)) {
            text = b->text();
            room = textRoom(b);
        } else if (const auto* g = qobject_cast<QGroupBox*>(w)) {
            text = g->title();
            // A group's title is allowed the group's width less 16 pixels.
            room = g->width() - 16;
        } else {
            continue;
        }
        EXPECT_LE(fm.horizontalAdvance(text), room)
            << when << ": \"" << qPrintable(text) << "\" in " << qPrintable(w->objectName());
        ++checked;
    }
    // The floor of 80 makes the test fail if the walk above ends up checking far fewer widgets
    // than the panel holds.
    EXPECT_GE(checked, 80) << when; // every caption, readout, switch, button and group
}

} // namespace

TEST_F(ShownForm, EveryTextFitsItsPlaceAtEveryValue) {
    // Unfolding makes the groups and their controls visible to the panel, so the walk reaches
    // them.
    box(CheckBox::ShowDetail)->setChecked(true);
    expectEveryTextFits(form->bottomPanel(), "at start");
    for (std::size_t i = 0; i < kTrackBarCount; ++i)
        bar(static_cast<TrackBar>(i))->setValue(-10000);
    expectEveryTextFits(form->bottomPanel(), "every bar at its minimum");
    for (std::size_t i = 0; i < kTrackBarCount; ++i)
        bar(static_cast<TrackBar>(i))->setValue(10000);
    expectEveryTextFits(form->bottomPanel(), "every bar at its maximum");
    // Readouts show tenths, so Light1_Pos_X at its end of 500 reads 50.0.
    EXPECT_EQ(text(TrackBar::Z_Angle), "180.0");
    EXPECT_EQ(text(TrackBar::Light1_Pos_X), "50.0");
}

// At both ends of its range, each bar's thumb, as the style places it, must lie wholly inside the
// bar's rect.
TEST_F(ShownForm, BarThumbsStayWithinTheirTwelvePixels) {
    for (std::size_t i = 0; i < kTrackBarCount; ++i) {
        QSlider* b = bar(static_cast<TrackBar>(i));
        for (const int position : {b->minimum(), b->maximum()}) {
            QStyleOptionSlider opt;
            opt.initFrom(b);
            opt.orientation = Qt::Horizontal;
            opt.minimum = b->minimum();
            opt.maximum = b->maximum();
            // The option is filled in as the slider fills it for itself, so the style places the
            // thumb as it would when drawing.
            opt.sliderPosition = opt.sliderValue = position;
            opt.subControls = QStyle::SC_All;
            const QRect thumb =
                b->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, b);
            EXPECT_TRUE(b->rect().contains(thumb)) << controlInfo(static_cast<TrackBar>(i)).name;
        }
    }
}

TEST_F(ShownForm, PanelStandsAtItsPlaces) {
    // Each place is the widget's geometry in its parent's coordinates, so controls inside a group
    // are given relative to that group.
    const std::pair<const char*, QRect> places[] = {
        {"GroupBox1", {8, 40, 289, 77}},
        {"GroupBox2", {8, 120, 209, 105}},
        {"GroupBox3", {224, 120, 73, 105}},
        {"GroupBox4", {464, 168, 65, 17}},
        {"GroupBox5", {304, 40, 153, 185}},
        {"GroupBox6", {464, 40, 201, 125}},
        {"Btn_RBT_Test", {8, 8, 97, 21}},
        {"Chk_RBT_Test_Rotate", {112, 9, 65, 17}},
        {"Chk_DrawFill", {184, 8, 41, 17}},
        {"Chk_DrawFrame", {232, 8, 52, 17}},
        {"Shp_Color_Frame", {288, 11, 17, 9}},
        {"Label5", {316, 10, 59, 12}},
        {"Shp_Color_Back", {380, 11, 17, 9}},
        {"Chk_ShowDetail", {511, 10, 89, 17}},
        {"Btn_Exit", {613, 8, 59, 21}},
        {"Tkb_Trans", {62, 56, 49, 12}},
        {"Lbl_Trans", {42, 56, 17, 12}},
        {"Lbl_Light1_Pos_X", {27, 32, 24, 12}},
        {"Tkb_RBT_TAxis", {80, 52, 65, 12}},
        {"Lbl_TextWidth", {43, 78, 24, 12}},
        {"Edt_TextData", {56, 15, 137, 20}},
        {"Cmb_TextDir", {100, 96, 37, 20}},
        {"Shp_Color_RBT_Hand", {104, 104, 17, 9}},
        {"Chk_Text_Vibrate", {136, 57, 59, 17}},
    };
    for (const auto& [name, place] : places) {
        const QWidget* w = form->bottomPanel()->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->geometry(), place) << name;
    }
    // GroupBox4 and the Ortho switch have places but are hidden.
    EXPECT_FALSE(form->findChild<QWidget*>("GroupBox4")->isVisible());
    EXPECT_FALSE(box(CheckBox::Ortho)->isVisible());

    // A wider window keeps "Show Detail" and "Exit" at the right edge.
    form->resize(form->width() + 100, form->height());
    // Widening by 100 px moves "Show Detail" (511 to 611) and "Exit" (613 to 713) by exactly 100:
    // both are held at the right edge.
    EXPECT_EQ(box(CheckBox::ShowDetail)->geometry(), QRect(611, 10, 89, 17));
    EXPECT_EQ(form->Btn_Exit->geometry(), QRect(713, 8, 59, 21));
}
