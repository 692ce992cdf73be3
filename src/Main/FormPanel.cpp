// The control panel built from the control table: every widget at its place, the fonts fitted
// to the texts, and each control wired to its handler.
#include "Main/ColorSwatch.h"
#include "Main/Form.h"
#include "Main/PanelWidgets.h"
#include "Main/Readouts.h"
#include "state/PanelLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QWheelEvent>

#include <vector>

namespace kelvane {
namespace {

constexpr int kRedrawDelayMs = 100;   // the one-shot redraw after a change that draws later
constexpr int kAnimationStepMs = 100; // the hidden animation's step
// Every swatch gets this fixed size; the table gives only its corner.
constexpr int kSwatchWidth = 17;
constexpr int kSwatchHeight = 9;

void place(QWidget* w, const Place& p) { w->setGeometry(p.x, p.y, p.w, p.h); }

} // namespace

// Strip controls sit directly on the bottom panel, while every other group indexes groupBoxes by
// its enum value, so buildView must have filled groupBoxes before any build step asks for a
// parent.
QWidget* TForm1::groupParent(Group g) const {
    return g == Group::Strip ? Pnl_Bottom : static_cast<QWidget*>(groupBoxes[static_cast<int>(g)]);
}

// The GL view is wrapped in a container widget, Pnl_GL, so it can sit in the widget tree. The
// bottom panel starts at its design height, and each group box starts at the place and visibility
// the group table gives.
void TForm1::buildView() {
    glView_ = new GlView();
    Pnl_GL = QWidget::createWindowContainer(glView_, this);
    Pnl_GL->setObjectName("Pnl_GL");
    Pnl_GL->setMinimumSize(0, 0);
    Pnl_Bottom = new QWidget(this);
    Pnl_Bottom->setObjectName("Pnl_Bottom");
    Pnl_Bottom->resize(kClientWidth, kBottomDesign);
    for (int g = 0; g < kGroupCount; ++g) {
        const GroupInfo& info = groupInfo(static_cast<Group>(g));
        auto* box = new PanelGroupBox(QString::fromLatin1(info.caption), Pnl_Bottom);
        box->setObjectName(info.name);
        place(box, info.place);
        box->setVisible(info.visible);
        groupBoxes[g] = box;
    }
}

void TForm1::buildPanel() {
    setWindowTitle(QStringLiteral("Kelvane "));
    QFont font = this->font();
    // A size in pixels, like the places in the control table.
    font.setPixelSize(11);
    setFont(font);
    buildView();

    // Texts and the widgets whose room they must fit; the panel's fonts are chosen from them
    // once every widget stands at its place.
    PanelTexts texts;
    buildTrackBars(texts);
    buildCheckBoxes(texts);
    buildSwatches(texts);
    buildButtons(texts);
    buildTextControls(texts);
    showEnabling(); // as the control table starts them

    // The platform's font may be wider than the panel was laid out for: narrow it, or make
    // it smaller, until every caption fits its place and every readout its widest value.
    const QFont panelFont = texts.captionFonts.fit(font);
    setFont(panelFont);
    // Captions keep the width they were fitted against and take the height of one line of the
    // fitted font.
    const int lineHeight = QFontMetrics(panelFont).height();
    for (QLabel* caption : texts.captions)
        caption->resize(caption->width(), lineHeight);
    // Label5 goes back to the same place and height buildSwatches gave it. It is looked up by the
    // object name set there; if it is not found, nothing moves.
    if (auto* label5 = Pnl_Bottom->findChild<QLabel*>("Label5"))
        label5->setGeometry(316, 10, 59, 12);
    QFont bold = panelFont;
    bold.setBold(true);
    // Readouts are bold, so their font is fitted from the bold face. Each readout must hold the
    // widest of the texts registered for it.
    const QFont readoutFont = texts.readoutFonts.fit(bold);
    for (QLabel* readout : lbl_)
        readout->setFont(readoutFont);

    // Timers and handlers are connected only now, so setting the start values above fires no
    // handler.
    buildTimers();
    wireControls();
    wireView();
    // The focus chain reads widget geometry, so it needs every widget at its place.
    // stripMinimumWidth also needs the design places, so it runs before the window is resized.
    buildFocusChain();
    setMinimumWidth(stripMinimumWidth());

    resize(kClientWidth, kClientHeight);
    // The window is centred on the primary screen's free area; with no primary screen it keeps
    // wherever the window system puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
}

void TForm1::buildTrackBars(PanelTexts& texts) {
    for (std::size_t i = 0; i < kTrackBarCount; ++i) {
        const auto t = static_cast<TrackBar>(i);
        const TrackBarInfo& info = controlInfo(t);
        QWidget* parent = groupParent(info.group);
        // The caption's room ends one pixel short of the readout: a caption at x 8 with its
        // readout at x 100 gets 91 pixels.
        texts.addCaption(parent, info.caption, info.captionX, info.captionY,
                         info.readoutPlace.x - info.captionX - 1);

        auto* bar = new PanelTrackBar(parent);
        bar->setObjectName(info.name);
        bar->setStyle(panelSliderStyle());
        bar->setRange(info.minimum, info.maximum);
        bar->setValue(info.start);
        // An arrow key moves one position and Page Up or Page Down moves two.
        bar->setSingleStep(1);
        bar->setPageStep(2);
        bar->setTickPosition(QSlider::NoTicks);
        place(bar, info.place);
        tkb_[i] = bar;

        auto* readout = new QLabel(QString::fromLatin1(info.readout.design), parent);
        readout->setObjectName(info.readoutName);
        readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(readout, info.readoutPlace);
        lbl_[i] = readout;
        // The readout is fitted against its design text and the texts at both ends of the bar's
        // range, so the font chosen holds any value the bar can reach.
        texts.readoutFonts.add(readout, {readout->text(), readoutAtPosition(t, info.minimum),
                                         readoutAtPosition(t, info.maximum)});
    }
}

void TForm1::buildCheckBoxes(PanelTexts& texts) {
    for (std::size_t i = 0; i < kCheckBoxCount; ++i) {
        const CheckBoxInfo& info = controlInfo(static_cast<CheckBox>(i));
        auto* box = new QCheckBox(QString::fromLatin1(info.caption), groupParent(info.group));
        box->setObjectName(info.name);
        box->setChecked(info.checked);
        place(box, info.place);
        chk_[i] = box;
        texts.captionFonts.add(box, {box->text()});
    }
    Chk_ShowDetail = checkBox(CheckBox::ShowDetail);
    // Check boxes the panel does not show are still created and kept in chk_, so code indexing by
    // CheckBox finds a widget for each; they are only hidden.
    for (std::size_t i = 0; i < kCheckBoxCount; ++i)
        if (!shownOnPanel(static_cast<CheckBox>(i))) chk_[i]->setVisible(false);
}

void TForm1::buildSwatches(PanelTexts& texts) {
    for (std::size_t i = 0; i < kSwatchCount; ++i) {
        const SwatchInfo& info = controlInfo(static_cast<Swatch>(i));
        QWidget* parent = groupParent(info.group);
        // A swatch without a caption gets none; with one, the caption's room ends two pixels short
        // of the swatch.
        if (info.caption)
            texts.addCaption(parent, info.caption, info.captionX, info.captionY,
                             info.x - info.captionX - 2);
        auto* swatch = new ColorSwatch(parent, info.start);
        swatch->setObjectName(info.name);
        swatch->setGeometry(info.x, info.y, kSwatchWidth, kSwatchHeight);
        swatch->setCursor(Qt::PointingHandCursor);
        shp_[i] = swatch;
        connect(swatch, &ColorSwatch::pressed, this,
                [this](ColorSwatch* s) { Shp_ColorMouseDown(s); });
    }
    // The strip's caption has no swatch in this loop, so it is added by hand with a room of 59
    // pixels. Its name lets buildPanel find it after the fonts are fitted.
    QLabel* label5 = texts.addCaption(Pnl_Bottom, "Back Color:", 316, 10, 59);
    label5->setObjectName("Label5");
}

void TForm1::buildButtons(PanelTexts& texts) {
    auto makeButton = [&](const char* name, const char* caption, Place p) {
        auto* b = new QPushButton(QString::fromLatin1(caption), Pnl_Bottom);
        b->setObjectName(name);
        place(b, p);
        return b;
    };
    Btn_RBT_Test = makeButton("Btn_RBT_Test", "RBT Test Start", {8, 8, 97, 21});
    Btn_Exit = makeButton("Btn_Exit", "Exit", {613, 8, 59, 21});
    Btn_Load = makeButton("Btn_Load", "Load", {8, 32, 57, 21});
    Btn_Load->setVisible(false);
    Btn_Load->setEnabled(false);
    Btn_AnimationStart = makeButton("Btn_AnimationStart", "Anime Start", {72, 32, 81, 21});
    Btn_AnimationStart->setVisible(false);
    // Both captions are registered because Btn_RBT_Test switches between them, and the button must
    // fit either. The hidden buttons are not fitted.
    texts.captionFonts.add(Btn_RBT_Test,
                           {QStringLiteral("RBT Test Start"), QStringLiteral("RBT Test Stop")});
    texts.captionFonts.add(Btn_Exit, {Btn_Exit->text()});
}

void TForm1::buildTextControls(PanelTexts& texts) {
    const TextFieldInfo& field = textFieldInfo();
    Edt_TextData = new QLineEdit(QString::fromLatin1(field.start), groupParent(field.group));
    Edt_TextData->setObjectName(field.name);
    // Seeded with the start text, so a textChanged carrying that same text runs no handler.
    shownTextData_ = Edt_TextData->text();
    // The validator refuses input beyond the field's maxLength; the validator is a child of the
    // field and goes with it.
    Edt_TextData->setValidator(
        new LabelTextValidator(static_cast<int>(field.maxLength), Edt_TextData));
    Edt_TextData->setAttribute(Qt::WA_InputMethodEnabled, false);
    place(Edt_TextData, field.place);

    for (std::size_t i = 0; i < kListCount; ++i) {
        const ListInfo& info = controlInfo(static_cast<ListBox>(i));
        QWidget* parent = groupParent(info.group);
        texts.addCaption(parent, info.caption, info.captionX, info.captionY,
                         info.place.x - info.captionX - 1);
        auto* combo = new QComboBox(parent);
        combo->setObjectName(info.name);
        place(combo, info.place);
        for (const char* item : info.items)
            combo->addItem(QString::fromLatin1(item));
        cmb_[i] = combo;
    }
    Cmb_TextSize = list(ListBox::TextSize);
    Cmb_TextDir = list(ListBox::TextDir);
}

void TForm1::buildTimers() {
    // Tim_Draw fires once, kRedrawDelayMs after each start, then stays stopped until started
    // again.
    Tim_Draw.setSingleShot(true);
    Tim_Draw.setInterval(kRedrawDelayMs);
    Tim_RBT_Test.setInterval(robot_test::kIntervalMs);
    Tim_Animation.setInterval(kAnimationStepMs);
    connect(&Tim_Draw, &QTimer::timeout, this, [this] { Tim_DrawTimer(); });
    connect(&Tim_RBT_Test, &QTimer::timeout, this, [this] { Tim_RBT_TestTimer(); });
    connect(&Tim_Animation, &QTimer::timeout, this, [this] { Tim_AnimationTimer(); });
}

// Handlers, wired after the start states are in place.
void TForm1::wireControls() {
    for (std::size_t i = 0; i < kTrackBarCount; ++i) {
        const Handler h = controlInfo(static_cast<TrackBar>(i)).handler;
        // Track bars report through PanelTrackBar's own onChange callback, not a Qt signal.
        static_cast<PanelTrackBar*>(tkb_[i])->onChange = [this, h] { runHandler(h); };
    }
    for (std::size_t i = 0; i < kCheckBoxCount; ++i) {
        const Handler h = controlInfo(static_cast<CheckBox>(i)).handler;
        // A check box whose handler is Handler::None is not connected at all, so toggling it does
        // nothing here.
        if (h != Handler::None)
            connect(chk_[i], &QCheckBox::toggled, this, [this, h] { runHandler(h); });
    }
    for (std::size_t i = 0; i < kListCount; ++i) {
        const Handler h = controlInfo(static_cast<ListBox>(i)).handler;
        // Every list runs its handler on each index change, including changes made from code.
        connect(cmb_[i], &QComboBox::currentIndexChanged, this, [this, h] { runHandler(h); });
    }
    // The field reports a refused keystroke as a change to the same text; only a real change
    // draws.
    connect(Edt_TextData, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text == shownTextData_) return;
        shownTextData_ = text;
        runHandler(textFieldInfo().handler);
    });
    connect(Btn_RBT_Test, &QPushButton::clicked, this, [this] { Btn_RBT_TestClick(); });
    connect(Btn_Exit, &QPushButton::clicked, this, [this] { Btn_ExitClick(); });
    connect(Btn_Load, &QPushButton::clicked, this, [this] { Btn_LoadClick(); });
    connect(Btn_AnimationStart, &QPushButton::clicked, this, [this] { Btn_AnimationStartClick(); });
}

void TForm1::wireView() {
    glView_->onResize = [this] { Pnl_GLResize(); };
    // Another client destroyed the window: nothing can be shown any more, so the viewer ends.
    glView_->onNativeGone = [this] {
        // The timers stop first, so none fires into the lost window. close() is queued to run
        // after this callback returns rather than inside it.
        Tim_Draw.stop();
        Tim_RBT_Test.stop();
        Tim_Animation.stop();
        QTimer::singleShot(0, this, [this] { close(); });
    };
    // A frame asked for while the view was hidden is drawn at once. An uncovered view has lost
    // its picture on window systems that keep none, so it is redrawn once, shortly after.
    glView_->onExpose = [this] {
        if (framePending_)
            DrawScene();
        else
            armRedraw();
    };
    glView_->onMousePress = [this](QMouseEvent* e) {
        // The event position is rounded to whole pixels, and Shift is the only modifier passed on.
        const QPoint p = e->position().toPoint();
        Pnl_GLMouseDown(e->button(), e->modifiers().testFlag(Qt::ShiftModifier), p.x(), p.y());
    };
    glView_->onMouseMove = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        Pnl_GLMouseMove(p.x(), p.y());
    };
    glView_->onMouseRelease = [this](QMouseEvent*) { Pnl_GLMouseUp(); };
    glView_->onWheel = [this](QWheelEvent* e) {
        // The wheel event is accepted so it does not travel on to a parent widget. Only the
        // vertical angle delta reaches the zoom.
        e->accept();
        Pnl_GLMouseWheel(e->angleDelta().y());
    };
}

} // namespace kelvane
