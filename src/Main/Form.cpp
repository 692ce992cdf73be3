#include "Main/Form.h"

#include "Main/ColorSwatch.h"
#include "Main/TimelineBar.h"
#include "render/NativeGl.h"
#include "state/PanelLayout.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

namespace kelvane {

TForm1::TForm1(std::unique_ptr<GlApi> gl, std::unique_ptr<GlSurface> surface)
    : gl_(gl ? std::move(gl) : std::make_unique<NativeGl>()), ownSurface_(std::move(surface)),
      renderer_(*gl_, s_), ModelBuffer(std::make_unique<std::array<std::uint8_t, 192000>>()) {
    // The label starts empty and the vibration offset at zero until the controls are read.
    s_.Text.Data.clear();
    s_.TextVibrateOffset = 0.0f;

    colorDialog = chooseColor;
    fileDialog = [](QWidget* parent) -> std::optional<QString> {
        const QString name = QFileDialog::getOpenFileName(parent);
        if (name.isEmpty()) return std::nullopt;
        return name;
    };

    buildPanel();
    setUpScripts();
    surface_ = ownSurface_ ? ownSurface_.get() : static_cast<GlSurface*>(glView_);
    FormCreate();
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::FormCreate() {
    setWindowTitle(windowTitle() + QStringLiteral("Ver0.00"));
    if (ownSurface_) {
        glView_->create();
        glReady_ = true;
    } else {
        glReady_ = glView_->createContext();
        glView_->release();
    }
    // InitComboBoxes: set without a change event.
    for (std::size_t i = 0; i < kListCount; ++i) {
        const QSignalBlocker quiet(cmb_[i]);
        cmb_[i]->setCurrentIndex(controlInfo(static_cast<ListBox>(i)).start);
    }
    InitGL();
    SetProjection();
}

void TForm1::FormDestroy() {
    Tim_Script.stop();
    Tim_Draw.stop();
    Tim_RBT_Test.stop();
    Tim_Animation.stop();
    if (glView_) glView_->releaseContext();
}

void TForm1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
        focusFirstControl();
        // Centred as it opens, folded.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

void TForm1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutPanels();
    placeRightEdgeControls();
}

void TForm1::layoutPanels() {
    // The control panel keeps its height at the bottom; the view fills the rest.
    // A loaded script's timeline sits between the two; without one, the line naming what
    // touches while something does.
    const int bottom = Pnl_Bottom->height();
    const int bar = timelineBar_ && !timelineBar_->isHidden() ? timelineBar_->barHeight() : 0;
    const int line =
        viewContact_ && !viewContact_->isHidden() ? TimelineBar::kContactHeight : 0;
    Pnl_Bottom->setGeometry(0, height() - bottom, width(), bottom);
    if (timelineBar_) timelineBar_->setGeometry(0, height() - bottom - bar, width(), bar);
    if (viewContact_) viewContact_->setGeometry(0, height() - bottom - bar - line, width(), line);
    Pnl_GL->setGeometry(0, 0, width(), std::max(0, height() - bottom - bar - line));
}

void TForm1::placeRightEdgeControls() {
    // "Show Detail" and "Exit" keep their distance to the right edge of the design.
    const int shift = width() - kClientWidth;
    const Place detail = controlInfo(CheckBox::ShowDetail).place;
    Chk_ShowDetail->move(detail.x + shift, detail.y);
    Btn_Exit->move(613 + shift, 8);
}

void TForm1::closeEvent(QCloseEvent* e) {
    Tim_Script.stop();
    Tim_Draw.stop();
    Tim_RBT_Test.stop();
    Tim_Animation.stop();
    QWidget::closeEvent(e);
}

// ----------------------------------------------------------------------------------------
// Settings, GL state, frame

ControlValues TForm1::controlValues() const {
    ControlValues v;
    for (std::size_t i = 0; i < kTrackBarCount; ++i)
        v.position[i] = tkb_[i]->value();
    for (std::size_t i = 0; i < kCheckBoxCount; ++i)
        v.checked[i] = chk_[i]->isChecked();
    for (std::size_t i = 0; i < kSwatchCount; ++i)
        v.color[i] = shp_[i]->color();
    for (std::size_t i = 0; i < kListCount; ++i)
        v.item[i] = cmb_[i]->currentIndex();
    v.textData = labelText(Edt_TextData->text());
    return v;
}

std::string TForm1::labelText(const QString& text) {
    // Every character takes one slot; one the font cannot draw becomes a byte that no glyph
    // uses, never a drawable stand-in.
    std::string out;
    for (const uint cp : text.toUcs4()) {
        if (out.size() >= kTextMaxLength) break;
        out.push_back(labelByte(cp));
    }
    return out;
}

void TForm1::ReadControls() { kelvane::ReadControls(controlValues(), s_); }

void TForm1::InitGL() {
    ReadControls();
    if (exporting_) return; // set up again when the export ends
    if (const SurfaceBinding bound{*surface_}; bound) renderer_.InitGL();
}

void TForm1::SetProjection() {
    ReadControls();
    const SurfaceSize size = surface_->pixelSize();
    if (exporting_) return;
    if (const SurfaceBinding bound{*surface_}; bound)
        renderer_.SetProjection(size.width, size.height);
}

void TForm1::DrawScene() {
    if (holdFrames_) {
        frameHeld_ = true;
        return;
    }
    ReadControls();
    ++frames_;
    // A frame asked for while the view is hidden is drawn when it shows, one asked for while
    // an export draws in the context when the export ends.
    if (!glReady_ || !surface_->visible() || exporting_) {
        framePending_ = true;
        return;
    }
    const SurfaceBinding bound{*surface_};
    if (!bound) return;
    framePending_ = false;
    renderer_.RenderFrame();
    surface_->present();
}

void TForm1::armRedraw() {
    if (!Tim_Draw.isActive()) Tim_Draw.start();
}

void TForm1::Tim_DrawTimer() {
    Tim_Draw.stop();
    DrawScene();
}

void TForm1::Pnl_GLResize() {
    SetProjection();
    armRedraw();
}

// ----------------------------------------------------------------------------------------
// The panel as the robot test and scripts drive it: through the real widgets, so each change
// runs its handler as a user's would.

int TForm1::position(TrackBar t) const { return trackBar(t)->value(); }
int TForm1::minimum(TrackBar t) const { return trackBar(t)->minimum(); }
int TForm1::maximum(TrackBar t) const { return trackBar(t)->maximum(); }
bool TForm1::checked(CheckBox c) const { return checkBox(c)->isChecked(); }
void TForm1::setPosition(TrackBar t, int position) { trackBar(t)->setValue(position); }
void TForm1::setChecked(CheckBox c, bool checked) { checkBox(c)->setChecked(checked); }
void TForm1::setItem(ListBox l, int index) { list(l)->setCurrentIndex(index); }

void TForm1::setColor(Swatch s, ColorValue color) {
    color &= 0xFFFFFF;
    if (swatch(s)->color() != color) applyColor(swatch(s), color);
}

void TForm1::applyColor(ColorSwatch* target, ColorValue color) {
    target->setColor(color);
    if (target->tag == 0)
        runHandler(Handler::Color);
    else
        armRedraw();
}

void TForm1::setText(const std::string& labelText) {
    // The label's 8-bit characters: printable ASCII, and 0x7F for a character without a glyph.
    QString text;
    for (const char c : labelText.substr(0, kTextMaxLength))
        text += c == 0x7F ? QChar(0xFFFD) : QChar(QLatin1Char(c));
    // The same text again would only move the field's cursor to its end.
    if (Edt_TextData->text() != text) Edt_TextData->setText(text);
}

} // namespace kelvane
