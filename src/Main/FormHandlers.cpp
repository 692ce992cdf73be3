// What each control of the panel, each timer and the mouse over the view do.
#include "Main/ColorSwatch.h"
#include "Main/Form.h"
#include "Main/Readouts.h"
#include "state/Mouse.h"
#include "state/PanelLayout.h"
#include "state/Reactions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace kelvane {

void TForm1::refreshReadouts(Handler family) {
    for (std::size_t i = 0; i < kTrackBarCount; ++i) {
        const auto t = static_cast<TrackBar>(i);
        if (controlInfo(t).handler == family) readout(t)->setText(readoutText(t, s_));
    }
}

void TForm1::FormShow() {
    for (const Handler h : kShowSequence)
        runHandler(h);
    armRedraw();
}

// A change of a control, as its family's row of the reaction table says.
void TForm1::runHandler(Handler family) {
    const Reaction& r = reactionTo(family);
    if (r.read) ReadControls();
    if (r.zoomRange) {
        // Each position change on the way runs the zoom bar's own handler.
        QSlider* zoom = trackBar(TrackBar::Zoom);
        const ZoomRange range = zoomRange(s_.Ortho);
        zoom->setMinimum(range.minimum);
        zoom->setMaximum(range.maximum);
        zoom->setValue(range.start);
    }
    if (r.readouts) refreshReadouts(family);
    if (r.enabling) {
        enabling_.apply(family, controlValues());
        showEnabling();
    }
    if (r.fold) foldPanel();
    if (r.lights && !exporting_)
        if (const SurfaceBinding bound{*surface_}; bound) renderer_.SetLights(s_.LightOn, s_.Lights);
    if (r.initGL) InitGL();
    if (r.projection) SetProjection();
    if (r.draw == DrawWhen::Now) DrawScene();
    if (r.draw == DrawWhen::Later) armRedraw();
}

void TForm1::showEnabling() {
    for (std::size_t i = 0; i < kTrackBarCount; ++i) {
        tkb_[i]->setEnabled(enabling_.trackBar[i]);
        lbl_[i]->setEnabled(enabling_.readout[i]);
    }
    for (std::size_t i = 0; i < kCheckBoxCount; ++i)
        chk_[i]->setEnabled(enabling_.checkBox[i]);
    for (std::size_t i = 0; i < kListCount; ++i)
        cmb_[i]->setEnabled(enabling_.list[i]);
    Edt_TextData->setEnabled(enabling_.textField);
    // A layout says itself which robot has two arms: the row's switches take no input.
    if (equipment_)
        for (const CheckBox c : {CheckBox::RBT_MultiDraw, CheckBox::RBT_DualArm})
            checkBox(c)->setEnabled(false);
}

void TForm1::foldPanel() {
    // The order keeps the view from shrinking in between.
    if (Chk_ShowDetail->isChecked()) {
        resize(width(), height() + kFoldDelta);
        Pnl_Bottom->resize(Pnl_Bottom->width(), kBottomUnfolded);
        showGroups(true);
    } else {
        showGroups(false);
        Pnl_Bottom->resize(Pnl_Bottom->width(), kBottomFolded);
        resize(width(), height() - kFoldDelta);
    }
    // Lay the two panels out again at once; the view's resize redoes the projection.
    layoutPanels();
}

void TForm1::Btn_ExitClick() { close(); }

// ----------------------------------------------------------------------------------------
// Colour swatches and the hidden commands

void TForm1::Shp_ColorMouseDown(ColorSwatch* sender) {
    if (!sender || !colorDialog) return;
    const std::optional<ColorValue> chosen = colorDialog(sender->color(), this);
    if (chosen) applyColor(sender, *chosen);
}

std::int32_t TForm1::LoadModel(QString fileName, std::uint8_t* buffer) {
    // No model format exists: the loader accepts any name and never opens it.
    Q_UNUSED(fileName);
    Q_UNUSED(buffer);
    return 1;
}

void TForm1::Btn_LoadClick() {
    if (!fileDialog) return;
    const std::optional<QString> name = fileDialog(this);
    if (!name) return;
    if (LoadModel(*name, ModelBuffer->data()) == 1) armRedraw();
}

void TForm1::ResetAnimation() { s_.TextVibrateOffset = 0.0f; }
void TForm1::StepAnimation() {}
void TForm1::Tim_AnimationTimer() { StepAnimation(); }

void TForm1::Btn_AnimationStartClick() {
    s_.AnimationOn = !s_.AnimationOn;
    Btn_AnimationStart->setText(s_.AnimationOn ? QStringLiteral("Anime Stop")
                                               : QStringLiteral("Anime Start"));
    if (s_.AnimationOn) ResetAnimation();
    if (s_.AnimationOn)
        Tim_Animation.start();
    else
        Tim_Animation.stop();
}

// ----------------------------------------------------------------------------------------
// Robot test

void TForm1::Btn_RBT_TestClick() {
    test_.On = !test_.On;
    Btn_RBT_Test->setText(test_.On ? QStringLiteral("RBT Test Stop")
                                   : QStringLiteral("RBT Test Start"));
    if (test_.On) stopScript();
    if (test_.On) robot_test::Start(test_, *this);
    if (test_.On)
        Tim_RBT_Test.start();
    else
        Tim_RBT_Test.stop();
}

void TForm1::Tim_RBT_TestTimer() { robot_test::Tick(test_, s_, *this); }

// ----------------------------------------------------------------------------------------
// Mouse over the view

void TForm1::Pnl_GLMouseDown(Qt::MouseButton button, bool shift, int x, int y) {
    const mouse::Button b = button == Qt::LeftButton    ? mouse::Button::Left
                            : button == Qt::RightButton ? mouse::Button::Right
                                                        : mouse::Button::Other;
    mouse::Down(drag_, b, shift, x, y);
}

void TForm1::Pnl_GLMouseMove(int x, int y) { mouse::Move(drag_, *this, x, y); }
void TForm1::Pnl_GLMouseUp() { mouse::Up(drag_); }
void TForm1::Pnl_GLMouseWheel(int angleDelta) { mouse::Wheel(drag_, *this, angleDelta); }

} // namespace kelvane
