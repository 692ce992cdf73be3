#include "Main/Form.h"

#include "render/NativeGl.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyleOption>
#include <QValidator>

#include <cmath>
#include <cstdio>
#include <vector>

namespace kelvane {
namespace {

constexpr int kClientWidth = 681; // the form's design client area
constexpr int kClientHeight = 541;
constexpr int kBottomDesign = 233; // Pnl_Bottom at design time
constexpr int kBottomUnfolded = 237;
constexpr int kBottomFolded = 40;
constexpr int kFoldDelta = kBottomUnfolded - kBottomFolded; // 197

struct Place {
    int x, y, w, h;
};

// One track-bar row: caption, bar and readout inside a group box.
struct TrackBarRow {
    TrackBar bar;
    int group; // 0-based index of GroupBox1..6
    const char* caption;
    int captionX, captionY;
    Place barPlace;
    const char* readoutName;
    Place readoutPlace;
    int precision; // 0: plain integer
    int decimals;
    const char* designCaption;
};

// clang-format off
const TrackBarRow kRows[] = {
    {TrackBar::X_Angle, 0, "X-Ang:", 8, 16, {80, 16, 65, 12}, "Lbl_X_Angle", {46, 16, 31, 12}, 5, 1, "---.-"},
    {TrackBar::Z_Angle, 0, "Z-Ang:", 8, 28, {80, 28, 65, 12}, "Lbl_Z_Angle", {46, 28, 31, 12}, 5, 1, "---.-"},
    {TrackBar::Zoom, 0, "Zoom:", 8, 40, {80, 40, 65, 12}, "Lbl_Zoom", {46, 40, 31, 12}, 5, 2, "-.---"},
    {TrackBar::X_Shift, 0, "X-Sft:", 148, 16, {220, 16, 65, 12}, "Lbl_X_Shift", {186, 16, 31, 12}, 6, 2, "---.-"},
    {TrackBar::Y_Shift, 0, "Y-Sft:", 148, 28, {220, 28, 65, 12}, "Lbl_Y_Shift", {186, 28, 31, 12}, 6, 2, "---.-"},
    {TrackBar::Z_Shift, 0, "Z-Sft:", 148, 40, {220, 40, 65, 12}, "Lbl_Z_Shift", {186, 40, 31, 12}, 6, 2, "-.---"},
    {TrackBar::Trans, 0, "Trans:", 8, 57, {62, 56, 49, 12}, "Lbl_Trans", {42, 56, 17, 12}, 3, 1, "-.-"},
    {TrackBar::Resolution, 0, "Reso:", 116, 57, {178, 56, 49, 12}, "Lbl_Resolution", {154, 56, 21, 12}, 0, 0, "---"},
    {TrackBar::Light1_Pos_X, 1, "X:", 8, 32, {52, 32, 49, 12}, "Lbl_Light1_Pos_X", {27, 32, 24, 12}, 5, 1, "--.-"},
    {TrackBar::Light1_Pos_Y, 1, "Y:", 8, 44, {52, 44, 49, 12}, "Lbl_Light1_Pos_Y", {27, 44, 24, 12}, 5, 1, "--.-"},
    {TrackBar::Light1_Pos_Z, 1, "Z:", 8, 56, {52, 56, 49, 12}, "Lbl_Light1_Pos_Z", {27, 56, 24, 12}, 5, 1, "--.-"},
    {TrackBar::Light1_Diff, 1, "Df:", 8, 72, {52, 72, 49, 12}, "Lbl_Light1_Diff", {27, 72, 24, 12}, 4, 2, "-.--"},
    {TrackBar::Light1_Amb, 1, "Ab:", 8, 84, {52, 84, 49, 12}, "Lbl_Light1_Amb", {27, 84, 24, 12}, 4, 2, "-.--"},
    {TrackBar::Light2_Pos_X, 1, "X:", 112, 32, {156, 32, 49, 12}, "Lbl_Light2_Pos_X", {131, 32, 24, 12}, 5, 1, "--.-"},
    {TrackBar::Light2_Pos_Y, 1, "Y:", 112, 44, {156, 44, 49, 12}, "Lbl_Light2_Pos_Y", {131, 44, 24, 12}, 5, 1, "--.-"},
    {TrackBar::Light2_Pos_Z, 1, "Z:", 112, 56, {156, 56, 49, 12}, "Lbl_Light2_Pos_Z", {131, 56, 24, 12}, 5, 1, "--.-"},
    {TrackBar::Light2_Diff, 1, "Df:", 112, 72, {156, 72, 49, 12}, "Lbl_Light2_Diff", {131, 72, 24, 12}, 4, 2, "-.--"},
    {TrackBar::Light2_Amb, 1, "Ab:", 112, 84, {156, 84, 49, 12}, "Lbl_Light2_Amb", {131, 84, 24, 12}, 4, 2, "-.--"},
    {TrackBar::RBT_R1Axis, 4, "R1:", 8, 16, {80, 16, 65, 12}, "Lbl_RBT_R1Axis", {39, 16, 38, 12}, 5, 2, "---.--"},
    {TrackBar::RBT_R2Axis, 4, "R2:", 8, 28, {80, 28, 65, 12}, "Lbl_RBT_R2Axis", {39, 28, 38, 12}, 5, 2, "---.--"},
    {TrackBar::RBT_ZAxis, 4, "Z:", 8, 40, {80, 40, 65, 12}, "Lbl_RBT_ZAxis", {39, 40, 38, 12}, 5, 3, "---.--"},
    {TrackBar::RBT_TAxis, 4, "T:", 8, 52, {80, 52, 65, 12}, "Lbl_RBT_TAxis", {46, 52, 31, 12}, 4, 1, "---.-"},
    {TrackBar::RBT_XAxis, 4, "X:", 8, 64, {80, 64, 65, 12}, "Lbl_RBT_XAxis", {39, 64, 38, 12}, 5, 3, "---.--"},
    {TrackBar::Text_X, 5, "X:", 8, 40, {68, 40, 61, 12}, "Lbl_Text_X", {36, 40, 31, 12}, 5, 2, "--.--"},
    {TrackBar::Text_Y, 5, "Y:", 8, 52, {68, 52, 61, 12}, "Lbl_Text_Y", {36, 52, 31, 12}, 5, 2, "--.--"},
    {TrackBar::Text_Z, 5, "Z:", 8, 64, {68, 64, 61, 12}, "Lbl_Text_Z", {36, 64, 31, 12}, 5, 2, "--.--"},
    {TrackBar::TextWidth, 5, "Width:", 8, 80, {68, 80, 61, 12}, "Lbl_TextWidth", {43, 78, 24, 12}, 3, 1, "--.-"},
};
// clang-format on

const TrackBarRow& rowOf(TrackBar t) {
    for (const TrackBarRow& r : kRows)
        if (r.bar == t) return r;
    return kRows[0];
}

// The state field a track bar's readout shows.
double readoutValue(const ViewState& s, TrackBar t) {
    switch (t) {
    case TrackBar::X_Angle: return s.XAngle;
    case TrackBar::Z_Angle: return s.ZAngle;
    case TrackBar::Zoom: return s.Zoom;
    case TrackBar::X_Shift: return s.XShift;
    case TrackBar::Y_Shift: return s.YShift;
    case TrackBar::Z_Shift: return s.ZShift;
    case TrackBar::Trans: return s.Trans;
    case TrackBar::Resolution: return s.Resolution;
    case TrackBar::Light1_Pos_X: return s.Lights[0].X;
    case TrackBar::Light1_Pos_Y: return s.Lights[0].Y;
    case TrackBar::Light1_Pos_Z: return s.Lights[0].Z;
    case TrackBar::Light1_Diff: return s.Lights[0].Diff;
    case TrackBar::Light1_Amb: return s.Lights[0].Amb;
    case TrackBar::Light2_Pos_X: return s.Lights[1].X;
    case TrackBar::Light2_Pos_Y: return s.Lights[1].Y;
    case TrackBar::Light2_Pos_Z: return s.Lights[1].Z;
    case TrackBar::Light2_Diff: return s.Lights[1].Diff;
    case TrackBar::Light2_Amb: return s.Lights[1].Amb;
    case TrackBar::RBT_R1Axis: return s.R1Axis;
    case TrackBar::RBT_R2Axis: return s.R2Axis;
    case TrackBar::RBT_ZAxis: return s.ZAxis;
    case TrackBar::RBT_TAxis: return s.TAxis;
    case TrackBar::RBT_XAxis: return s.XAxis;
    case TrackBar::Text_X: return s.Text.X;
    case TrackBar::Text_Y: return s.Text.Y;
    case TrackBar::Text_Z: return s.Text.Z;
    case TrackBar::TextWidth: return s.Text.Width;
    case TrackBar::Count: break;
    }
    return 0.0;
}

QString readoutText(TrackBar t, double value) {
    const TrackBarRow& row = rowOf(t);
    return row.precision == 0 ? QString::number(static_cast<int>(value))
                              : formatReadout(value, row.precision, row.decimals);
}

// What a readout shows with its bar at `position` and every other control at its start.
QString readoutAtPosition(TrackBar t, int position) {
    ControlValues controls = ControlValues::defaults();
    controls[t] = position;
    ViewState s;
    ReadControls(controls, s);
    return readoutText(t, readoutValue(s, t));
}

struct CheckPlace {
    CheckBox box;
    int group; // -1: the top strip of the panel
    Place place;
};

const CheckPlace kChecks[] = {
    {CheckBox::RBT_Test_Rotate, -1, {112, 9, 65, 17}},
    {CheckBox::DrawFill, -1, {184, 8, 41, 17}},
    {CheckBox::DrawFrame, -1, {232, 8, 52, 17}},
    {CheckBox::ShowDetail, -1, {511, 10, 89, 17}},
    {CheckBox::Ortho, 0, {232, 56, 49, 17}},
    {CheckBox::Light1, 1, {8, 12, 53, 17}},
    {CheckBox::Light2, 1, {112, 12, 53, 17}},
    {CheckBox::DrawFloor, 2, {8, 14, 48, 17}},
    {CheckBox::RBT_DualArm, 4, {8, 80, 73, 17}},
    {CheckBox::RBT_R1_Wafer, 4, {8, 118, 61, 17}},
    {CheckBox::RBT_R2_Wafer, 4, {80, 118, 61, 17}},
    {CheckBox::RBT_MultiDraw, 4, {8, 136, 81, 17}},
    {CheckBox::DrawText, 5, {8, 17, 45, 17}},
    {CheckBox::TextDir_Lock, 5, {136, 41, 49, 17}},
    {CheckBox::Text_Vibrate, 5, {136, 57, 59, 17}},
};

struct SwatchPlace {
    Swatch swatch;
    int group;
    int x, y;
    const char* caption; // a caption left of the swatch, if any
    int captionX, captionY;
};

const SwatchPlace kSwatchPlaces[] = {
    {Swatch::Color_Frame, -1, 288, 11, nullptr, 0, 0},
    {Swatch::Color_Back, -1, 380, 11, nullptr, 0, 0},
    {Swatch::Color_Light1, 1, 72, 15, nullptr, 0, 0},
    {Swatch::Color_Light2, 1, 176, 15, nullptr, 0, 0},
    {Swatch::Color_Chamber, 3, 72, 16, "Chamber:", 8, 14},
    {Swatch::Color_Wafer, 3, 72, 32, "Wafer:", 8, 30},
    {Swatch::Color_RBT_Body, 4, 40, 104, "Body:", 8, 102},
    {Swatch::Color_RBT_Hand, 4, 104, 104, "Hand:", 72, 102},
};

struct GroupPlace {
    const char* name;
    const char* caption;
    Place place;
    bool visible;
};

const GroupPlace kGroups[6] = {
    {"GroupBox1", "View Setting", {8, 40, 289, 77}, true},
    {"GroupBox2", "Light Setting", {8, 120, 209, 105}, true},
    {"GroupBox3", "Option", {224, 120, 73, 105}, true},
    {"GroupBox4", "Color Set", {464, 168, 65, 17}, false},
    {"GroupBox5", "Robot", {304, 40, 153, 185}, true},
    {"GroupBox6", "Text Draw", {464, 40, 201, 125}, true},
};

void place(QWidget* w, const Place& p) { w->setGeometry(p.x, p.y, p.w, p.h); }

ColorValue toColorValue(const QColor& c) {
    return static_cast<ColorValue>(c.red()) | (static_cast<ColorValue>(c.green()) << 8) |
           (static_cast<ColorValue>(c.blue()) << 16);
}

QColor toQColor(ColorValue c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Holds the edit field to kTextMaxLength characters counted as the user sees them typed (code
// points). What does not fit is cut from the end of the insertion, just before the cursor,
// so a long paste fills the field up and the text around it stays whole.
class LabelTextValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        const QList<uint> points = input.toUcs4();
        const qsizetype excess = points.size() - static_cast<qsizetype>(kTextMaxLength);
        if (excess <= 0) return Acceptable;
        const qsizetype cursor = QStringView(input).left(pos).toUcs4().size();
        const qsizetype cutEnd = cursor >= excess ? cursor : points.size();
        const qsizetype cutStart = cutEnd - excess;
        const QList<uint> kept = points.mid(0, cutStart) + points.mid(cutEnd);
        auto text = [&](qsizetype n) {
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), n);
        };
        input = text(kept.size());
        pos = static_cast<int>(text(cutStart).size());
        return Acceptable;
    }
};

// The bars of the panel are 12 pixels high; the platform style's thumb is taller and would
// be cut off. A thumb of the panel's own size keeps it whole.
class PanelSliderStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_SliderThickness) return 10;
        if (metric == PM_SliderLength) return 8;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// One style for the bars of every form; it lives as long as the application.
QStyle* panelSliderStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new PanelSliderStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

// A group box with its caption on the frame's top line, as the panel was laid out for: the
// first rows sit right under the caption, clear of the frame.
class PanelGroupBox : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFontMetrics fm(font());
        // An etched line: a shadow and, one pixel inside, a highlight.
        const QRect frame = rect().adjusted(0, fm.height() / 2, -1, -1);
        p.setPen(palette().color(QPalette::Window).darker(135));
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Light));
        p.drawRect(frame.adjusted(1, 1, 0, 0));
        const QRect caption(6, 0, fm.horizontalAdvance(title()) + 4, fm.height());
        p.fillRect(caption, palette().window());
        style()->drawItemText(&p, caption, Qt::AlignCenter, palette(), isEnabled(), title(),
                              QPalette::WindowText);
    }
};

// The pixels a widget has for its text within its place.
int textRoom(const QWidget* w) {
    if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(box);
        opt.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box).width();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width();
    }
    return w->width();
}

// The largest font, from `base` at the panel's size down, narrowed first and made smaller
// only then, in which every text fits the room of its widget.
QFont fittingFont(QFont base, const std::vector<std::pair<const QWidget*, QStringList>>& texts) {
    QFont font = base;
    for (const int pixels : {11, 10, 9, 8}) {
        for (const int stretch : {100, 95, 90, 85, 80, 75}) {
            font = base;
            font.setPixelSize(pixels);
            font.setStretch(stretch);
            const QFontMetrics fm(font);
            bool fits = true;
            for (const auto& [widget, candidates] : texts)
                for (const QString& text : candidates)
                    fits = fits && fm.horizontalAdvance(text) <= textRoom(widget);
            if (fits) return font;
        }
    }
    return font;
}

} // namespace

QString formatReadout(double value, int precision, int decimals) {
    // Round once, at the coarser of the two limits: `precision` significant digits or
    // `decimals` places after the separator.
    int places = decimals;
    if (value != 0.0 && std::isfinite(value)) {
        const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        places = std::min(decimals, precision - 1 - exponent);
    }
    const double scale = std::pow(10.0, places);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0.0) rounded = 0.0; // no "-0.00"
    // ASCII digits and minus sign; only the decimal separator follows the user's locale.
    QString text = QString::number(rounded, 'f', decimals);
    const QString separator = QLocale().decimalPoint();
    if (!separator.isEmpty()) text.replace(QLatin1Char('.'), separator);
    return text;
}

// ----------------------------------------------------------------------------------------
// ColorSwatch

ColorSwatch::ColorSwatch(QWidget* parent, ColorValue color) : QWidget(parent), color_(color) {}

void ColorSwatch::setColor(ColorValue c) {
    color_ = c;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(color_));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorSwatch::mousePressEvent(QMouseEvent* e) {
    e->accept();
    emit pressed(this);
}

// ----------------------------------------------------------------------------------------
// TForm1

TForm1::TForm1(std::unique_ptr<GlApi> gl)
    : gl_(gl ? std::move(gl) : std::make_unique<NativeGl>()), renderer_(*gl_, s_),
      ModelBuffer(std::make_unique<std::array<std::uint8_t, 192000>>()) {
    nativeGl_ = dynamic_cast<NativeGl*>(gl_.get()) != nullptr;
    // The label starts empty and the vibration offset at zero until the controls are read.
    s_.Text.Data.clear();
    s_.TextVibrateOffset = 0.0f;

    colorDialog = [](ColorValue initial, QWidget* parent) -> std::optional<ColorValue> {
        const QColor c = QColorDialog::getColor(toQColor(initial), parent);
        if (!c.isValid()) return std::nullopt;
        return toColorValue(c);
    };
    fileDialog = [](QWidget* parent) -> std::optional<QString> {
        const QString name = QFileDialog::getOpenFileName(parent);
        if (name.isEmpty()) return std::nullopt;
        return name;
    };

    buildPanel();
    FormCreate();
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::buildPanel() {
    setWindowTitle(QStringLiteral("Kelvane "));
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);

    glView_ = new GlView();
    Pnl_GL = QWidget::createWindowContainer(glView_, this);
    Pnl_GL->setObjectName("Pnl_GL");
    Pnl_GL->setMinimumSize(0, 0);
    Pnl_Bottom = new QWidget(this);
    Pnl_Bottom->setObjectName("Pnl_Bottom");
    Pnl_Bottom->resize(kClientWidth, kBottomDesign);

    for (int g = 0; g < 6; ++g) {
        auto* box = new PanelGroupBox(QString::fromLatin1(kGroups[g].caption), Pnl_Bottom);
        box->setObjectName(kGroups[g].name);
        place(box, kGroups[g].place);
        box->setVisible(kGroups[g].visible);
        groupBoxes[g] = box;
    }
    auto parentOf = [&](int group) -> QWidget* {
        return group < 0 ? Pnl_Bottom : static_cast<QWidget*>(groupBoxes[group]);
    };

    // Texts and the widgets whose room they must fit; the panel's fonts are chosen from them
    // once every widget stands at its place.
    std::vector<std::pair<const QWidget*, QStringList>> captionTexts, readoutTexts;
    std::vector<QLabel*> captions;
    // A caption without a place of its own reaches to the next control and is one line high.
    auto addCaption = [&](QWidget* parent, const char* text, int x, int y, int room) {
        auto* caption = new QLabel(QString::fromLatin1(text), parent);
        caption->setGeometry(x, y, room, QFontMetrics(font).height());
        captions.push_back(caption);
        captionTexts.push_back({caption, {caption->text()}});
        return caption;
    };

    for (const TrackBarRow& row : kRows) {
        QWidget* parent = parentOf(row.group);
        addCaption(parent, row.caption, row.captionX, row.captionY,
                   row.readoutPlace.x - row.captionX - 1);

        const TrackBarSpec& sp = controlInfo(row.bar);
        auto* bar = new QSlider(Qt::Horizontal, parent);
        bar->setObjectName(sp.name);
        bar->setStyle(panelSliderStyle());
        bar->setRange(sp.minimum, sp.maximum);
        bar->setValue(sp.start);
        bar->setSingleStep(1);
        bar->setPageStep(2);
        bar->setTickPosition(QSlider::NoTicks);
        place(bar, row.barPlace);
        tkb_[static_cast<std::size_t>(row.bar)] = bar;

        auto* readout = new QLabel(QString::fromLatin1(row.designCaption), parent);
        readout->setObjectName(row.readoutName);
        readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(readout, row.readoutPlace);
        lbl_[static_cast<std::size_t>(row.bar)] = readout;
        readoutTexts.push_back({readout,
                                {readout->text(), readoutAtPosition(row.bar, sp.minimum),
                                 readoutAtPosition(row.bar, sp.maximum)}});
    }

    for (const CheckPlace& c : kChecks) {
        const CheckBoxSpec& sp = controlInfo(c.box);
        auto* box = new QCheckBox(QString::fromLatin1(sp.caption), parentOf(c.group));
        box->setObjectName(sp.name);
        box->setChecked(sp.checked);
        place(box, c.place);
        chk_[static_cast<std::size_t>(c.box)] = box;
        captionTexts.push_back({box, {box->text()}});
    }
    Chk_ShowDetail = checkBox(CheckBox::ShowDetail);
    checkBox(CheckBox::Ortho)->setVisible(false);
    checkBox(CheckBox::Text_Vibrate)->setEnabled(false);
    checkBox(CheckBox::RBT_DualArm)->setEnabled(false);

    for (const SwatchPlace& sp : kSwatchPlaces) {
        QWidget* parent = parentOf(sp.group);
        if (sp.caption)
            addCaption(parent, sp.caption, sp.captionX, sp.captionY, sp.x - sp.captionX - 2);
        auto* swatch = new ColorSwatch(parent, controlInfo(sp.swatch).start);
        swatch->setObjectName(controlInfo(sp.swatch).name);
        swatch->setGeometry(sp.x, sp.y, 17, 9);
        swatch->setCursor(Qt::PointingHandCursor);
        shp_[static_cast<std::size_t>(sp.swatch)] = swatch;
        connect(swatch, &ColorSwatch::pressed, this,
                [this](ColorSwatch* s) { Shp_ColorMouseDown(s); });
    }

    QLabel* label5 = addCaption(Pnl_Bottom, "Back Color:", 316, 10, 59);
    label5->setObjectName("Label5");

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

    QWidget* textGroup = groupBoxes[5];
    Edt_TextData = new QLineEdit(QString::fromLatin1(kTextStart), textGroup);
    Edt_TextData->setObjectName("Edt_TextData");
    shownTextData_ = Edt_TextData->text();
    Edt_TextData->setValidator(new LabelTextValidator(Edt_TextData));
    Edt_TextData->setAttribute(Qt::WA_InputMethodEnabled, false);
    Edt_TextData->setEnabled(false); // the show sequence enables it
    place(Edt_TextData, {56, 15, 137, 20});

    auto makeCombo = [&](const char* name, const char* caption, int captionX, Place p) {
        addCaption(textGroup, caption, captionX, 99, p.x - captionX - 1);
        auto* combo = new QComboBox(textGroup);
        combo->setObjectName(name);
        place(combo, p);
        return combo;
    };
    Cmb_TextSize = makeCombo("Cmb_TextSize", "Size:", 8, {36, 96, 37, 20});
    Cmb_TextDir = makeCombo("Cmb_TextDir", "Dir:", 80, {100, 96, 37, 20});
    Cmb_TextSize->addItems({"S", "M", "L"});
    Cmb_TextDir->addItems({"X", "Y", "Z"});

    // The platform's font may be wider than the panel was laid out for: narrow it, or make
    // it smaller, until every caption fits its place and every readout its widest value.
    captionTexts.push_back(
        {Btn_RBT_Test, {QStringLiteral("RBT Test Start"), QStringLiteral("RBT Test Stop")}});
    captionTexts.push_back({Btn_Exit, {Btn_Exit->text()}});
    const QFont panelFont = fittingFont(font, captionTexts);
    setFont(panelFont);
    const int lineHeight = QFontMetrics(panelFont).height();
    for (QLabel* caption : captions)
        caption->resize(caption->width(), lineHeight);
    label5->setGeometry(316, 10, 59, 12);
    QFont bold = panelFont;
    bold.setBold(true);
    const QFont readoutFont = fittingFont(bold, readoutTexts);
    for (QLabel* readout : lbl_)
        readout->setFont(readoutFont);

    Tim_Draw.setSingleShot(true);
    Tim_Draw.setInterval(100);
    Tim_RBT_Test.setInterval(robot_test::kIntervalMs);
    Tim_Animation.setInterval(100);
    connect(&Tim_Draw, &QTimer::timeout, this, [this] { Tim_DrawTimer(); });
    connect(&Tim_RBT_Test, &QTimer::timeout, this, [this] { Tim_RBT_TestTimer(); });
    connect(&Tim_Animation, &QTimer::timeout, this, [this] { Tim_AnimationTimer(); });

    // Handlers, wired after the start states are in place.
    for (const TrackBarRow& row : kRows) {
        void (TForm1::*handler)() = nullptr;
        switch (row.group) {
        case 0: handler = &TForm1::Tkb_AngleChange; break;
        case 1: handler = &TForm1::Tkb_Light_PosChange; break;
        case 4: handler = &TForm1::Tkb_RBT_AxisChange; break;
        default: handler = &TForm1::Tkb_Text_PosChange; break;
        }
        connect(trackBar(row.bar), &QSlider::valueChanged, this,
                [this, handler] { (this->*handler)(); });
    }
    const std::pair<CheckBox, void (TForm1::*)()> checkHandlers[] = {
        {CheckBox::DrawFill, &TForm1::Chk_DrawFillFrameClick},
        {CheckBox::DrawFrame, &TForm1::Chk_DrawFillFrameClick},
        {CheckBox::ShowDetail, &TForm1::Chk_ShowDetailClick},
        {CheckBox::Ortho, &TForm1::Chk_OrthoClick},
        {CheckBox::Light1, &TForm1::Chk_LightClick},
        {CheckBox::Light2, &TForm1::Chk_LightClick},
        {CheckBox::DrawFloor, &TForm1::Chk_DrawFloorClick},
        {CheckBox::RBT_DualArm, &TForm1::Chk_RBT_DualArmClick},
        {CheckBox::RBT_R1_Wafer, &TForm1::Chk_RBT_WaferClick},
        {CheckBox::RBT_R2_Wafer, &TForm1::Chk_RBT_WaferClick},
        {CheckBox::RBT_MultiDraw, &TForm1::Chk_RBT_MultiDrawClick},
        {CheckBox::DrawText, &TForm1::Chk_DrawTextClick},
        {CheckBox::TextDir_Lock, &TForm1::Chk_TextDir_LockClick},
        {CheckBox::Text_Vibrate, &TForm1::Chk_TextDir_LockClick},
    };
    for (const auto& [box, handler] : checkHandlers)
        connect(checkBox(box), &QCheckBox::toggled, this, [this, h = handler] { (this->*h)(); });
    connect(Cmb_TextSize, &QComboBox::currentIndexChanged, this, [this] { Cmb_TextSizeChange(); });
    connect(Cmb_TextDir, &QComboBox::currentIndexChanged, this, [this] { Cmb_TextDirChange(); });
    // The field reports a refused keystroke as a change to the same text; only a real change
    // draws.
    connect(Edt_TextData, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text == shownTextData_) return;
        shownTextData_ = text;
        Edt_TextDataChange();
    });
    connect(Btn_RBT_Test, &QPushButton::clicked, this, [this] { Btn_RBT_TestClick(); });
    connect(Btn_Exit, &QPushButton::clicked, this, [this] { Btn_ExitClick(); });
    connect(Btn_Load, &QPushButton::clicked, this, [this] { Btn_LoadClick(); });
    connect(Btn_AnimationStart, &QPushButton::clicked, this, [this] { Btn_AnimationStartClick(); });

    glView_->onResize = [this] { Pnl_GLResize(); };
    // A frame asked for while the view was hidden is drawn at once. An uncovered view has lost
    // its picture on window systems that keep none, so it is redrawn once, shortly after.
    glView_->onExpose = [this] {
        if (framePending_)
            DrawScene();
        else
            armRedraw();
    };
    glView_->onMousePress = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        Pnl_GLMouseDown(e->button(), e->modifiers().testFlag(Qt::ShiftModifier), p.x(), p.y());
    };
    glView_->onMouseMove = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        Pnl_GLMouseMove(p.x(), p.y());
    };
    glView_->onMouseRelease = [this](QMouseEvent*) { Pnl_GLMouseUp(); };

    resize(kClientWidth, kClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
}

void TForm1::FormCreate() {
    setWindowTitle(windowTitle() + QStringLiteral("Ver0.00"));
    if (nativeGl_) {
        glReady_ = glView_->createContext();
    } else {
        glView_->create();
        glReady_ = true;
    }
    // InitComboBoxes: set without a change event.
    {
        const QSignalBlocker a(Cmb_TextSize), b(Cmb_TextDir);
        Cmb_TextSize->setCurrentIndex(kTextSizeStart);
        Cmb_TextDir->setCurrentIndex(kTextDirStart);
    }
    InitGL();
    SetProjection();
}

void TForm1::FormDestroy() {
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
    const int bottom = Pnl_Bottom->height();
    Pnl_Bottom->setGeometry(0, height() - bottom, width(), bottom);
    Pnl_GL->setGeometry(0, 0, width(), std::max(0, height() - bottom));
}

void TForm1::placeRightEdgeControls() {
    // "Show Detail" and "Exit" keep their distance to the right edge of the design.
    const int shift = width() - kClientWidth;
    Chk_ShowDetail->move(511 + shift, 10);
    Btn_Exit->move(613 + shift, 8);
}

void TForm1::closeEvent(QCloseEvent* e) {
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
    v.textSizeIndex = Cmb_TextSize->currentIndex();
    v.textDirIndex = Cmb_TextDir->currentIndex();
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

bool TForm1::bindContext() { return !nativeGl_ || glView_->makeCurrent(); }

void TForm1::InitGL() {
    ReadControls();
    if (!bindContext()) return;
    renderer_.InitGL();
}

void TForm1::SetProjection() {
    ReadControls();
    const QSize size = glView_->pixelSize();
    if (!bindContext()) return;
    renderer_.SetProjection(size.width(), size.height());
}

void TForm1::DrawScene() {
    ReadControls();
    ++frames_;
    if (nativeGl_) {
        // A frame asked for while the view is hidden is drawn when it shows.
        if (!glReady_ || !glView_->isExposed()) {
            framePending_ = true;
            return;
        }
        if (!glView_->makeCurrent()) return;
    }
    framePending_ = false;
    renderer_.RenderFrame();
    if (nativeGl_) {
        glView_->swapBuffers();
        glView_->doneCurrent();
    }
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
// Control panel

void TForm1::refreshReadouts(std::initializer_list<TrackBar> bars) {
    for (TrackBar t : bars)
        readout(t)->setText(readoutText(t, readoutValue(s_, t)));
}

void TForm1::FormShow() {
    Chk_ShowDetailClick();
    Tkb_AngleChange();
    Tkb_Light_PosChange();
    Chk_LightClick();
    Tkb_Text_PosChange();
    Tkb_RBT_AxisChange();
    Chk_DrawTextClick();
    armRedraw();
}

void TForm1::Tkb_AngleChange() {
    ReadControls();
    using T = TrackBar;
    refreshReadouts({T::X_Angle, T::Z_Angle, T::Zoom, T::X_Shift, T::Y_Shift, T::Z_Shift, T::Trans,
                     T::Resolution});
    DrawScene();
}

void TForm1::Tkb_Light_PosChange() {
    ReadControls();
    using T = TrackBar;
    refreshReadouts({T::Light1_Pos_X, T::Light1_Pos_Y, T::Light1_Pos_Z, T::Light1_Amb,
                     T::Light1_Diff, T::Light2_Pos_X, T::Light2_Pos_Y, T::Light2_Pos_Z,
                     T::Light2_Amb, T::Light2_Diff});
    // The lights only; the picture shows them with the next frame drawn for another reason.
    if (!bindContext()) return;
    renderer_.SetLights(s_.LightOn, s_.Lights);
}

void TForm1::Tkb_RBT_AxisChange() {
    ReadControls();
    using T = TrackBar;
    refreshReadouts({T::RBT_R1Axis, T::RBT_R2Axis, T::RBT_ZAxis, T::RBT_TAxis, T::RBT_XAxis});
    DrawScene();
}

void TForm1::Tkb_Text_PosChange() {
    ReadControls();
    using T = TrackBar;
    refreshReadouts({T::Text_X, T::Text_Y, T::Text_Z, T::TextWidth});
    DrawScene();
}

void TForm1::Chk_LightClick() {
    ReadControls();
    using T = TrackBar;
    for (T t : {T::Light1_Pos_X, T::Light1_Pos_Y, T::Light1_Pos_Z, T::Light1_Amb, T::Light1_Diff})
        trackBar(t)->setEnabled(s_.Lights[0].On);
    for (T t : {T::Light2_Pos_X, T::Light2_Pos_Y, T::Light2_Pos_Z, T::Light2_Amb, T::Light2_Diff})
        trackBar(t)->setEnabled(s_.Lights[1].On);
    if (bindContext()) renderer_.SetLights(s_.LightOn, s_.Lights);
    DrawScene();
}

void TForm1::Chk_DrawTextClick() {
    ReadControls();
    const bool on = s_.Text.Draw;
    using T = TrackBar;
    Edt_TextData->setEnabled(on);
    for (T t : {T::Text_X, T::Text_Y, T::Text_Z, T::TextWidth})
        trackBar(t)->setEnabled(on);
    for (T t : {T::Text_X, T::Text_Y, T::Text_Z, T::TextWidth})
        readout(t)->setEnabled(on);
    Cmb_TextDir->setEnabled(on);
    Cmb_TextSize->setEnabled(on);
    checkBox(CheckBox::TextDir_Lock)->setEnabled(on);
    DrawScene();
}

void TForm1::Chk_TextDir_LockClick() {
    Cmb_TextDir->setEnabled(!checkBox(CheckBox::TextDir_Lock)->isChecked());
    DrawScene();
}

void TForm1::Chk_RBT_MultiDrawClick() {
    ReadControls();
    checkBox(CheckBox::RBT_DualArm)->setEnabled(s_.MultiDraw);
    DrawScene();
}

void TForm1::Chk_OrthoClick() {
    ReadControls();
    QSlider* zoom = trackBar(TrackBar::Zoom);
    // Each position change on the way runs the zoom bar's own handler.
    if (s_.Ortho) {
        zoom->setMinimum(10);
        zoom->setMaximum(500);
        zoom->setValue(50);
    } else {
        zoom->setMinimum(-1000);
        zoom->setMaximum(500);
        zoom->setValue(-350);
    }
    SetProjection();
    DrawScene();
}

void TForm1::Chk_ShowDetailClick() {
    // The order keeps the view from shrinking in between.
    if (Chk_ShowDetail->isChecked()) {
        resize(width(), height() + kFoldDelta);
        Pnl_Bottom->resize(Pnl_Bottom->width(), kBottomUnfolded);
    } else {
        Pnl_Bottom->resize(Pnl_Bottom->width(), kBottomFolded);
        resize(width(), height() - kFoldDelta);
    }
    // Lay the two panels out again at once; the view's resize redoes the projection.
    layoutPanels();
}

void TForm1::Cmb_TextSizeChange() { DrawScene(); }
void TForm1::Cmb_TextDirChange() { DrawScene(); }
void TForm1::Chk_DrawFloorClick() { DrawScene(); }
void TForm1::Chk_DrawFillFrameClick() { DrawScene(); }
void TForm1::Edt_TextDataChange() { DrawScene(); }
void TForm1::Chk_RBT_DualArmClick() { DrawScene(); }
void TForm1::Chk_RBT_WaferClick() { DrawScene(); }

void TForm1::Btn_ExitClick() { close(); }

// ----------------------------------------------------------------------------------------
// Colour swatches and the hidden commands

void TForm1::Shp_ColorMouseDown(ColorSwatch* sender) {
    if (!sender || !colorDialog) return;
    const std::optional<ColorValue> chosen = colorDialog(sender->color(), this);
    if (!chosen) return;
    sender->setColor(*chosen);
    if (sender->tag == 0) {
        InitGL();
        SetProjection();
    }
    armRedraw();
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
    s_.RbtTestOn = !s_.RbtTestOn;
    Btn_RBT_Test->setText(s_.RbtTestOn ? QStringLiteral("RBT Test Stop")
                                       : QStringLiteral("RBT Test Start"));
    if (s_.RbtTestOn) robot_test::Start(s_, *this);
    if (s_.RbtTestOn)
        Tim_RBT_Test.start();
    else
        Tim_RBT_Test.stop();
}

void TForm1::Tim_RBT_TestTimer() { robot_test::Tick(s_, *this); }

int TForm1::position(TrackBar t) const { return trackBar(t)->value(); }
int TForm1::minimum(TrackBar t) const { return trackBar(t)->minimum(); }
int TForm1::maximum(TrackBar t) const { return trackBar(t)->maximum(); }
void TForm1::setPosition(TrackBar t, int position) { trackBar(t)->setValue(position); }
void TForm1::setChecked(CheckBox c, bool checked) { checkBox(c)->setChecked(checked); }

// ----------------------------------------------------------------------------------------
// Mouse over the view

void TForm1::Pnl_GLMouseDown(Qt::MouseButton button, bool shift, int x, int y) {
    const int m = shift ? 1 : 0;
    int flag = -1;
    if (button == Qt::LeftButton) flag = 2 * m;
    if (button == Qt::RightButton) flag = 1 + 2 * m;
    if (flag >= 0)
        for (int i = 0; i < 4; ++i)
            s_.MouseDrag[i] = i == flag;
    s_.MouseLastX = x;
    s_.MouseLastY = y;
}

void TForm1::Pnl_GLMouseMove(int x, int y) {
    const int dx = s_.MouseLastX - x;
    const int dy = s_.MouseLastY - y;
    auto step = [this](TrackBar t, int delta) { setPosition(t, position(t) + delta); };
    if (s_.MouseDrag[0]) {
        step(TrackBar::X_Angle, -3 * dy);
        step(TrackBar::Z_Angle, -3 * dx);
    } else if (s_.MouseDrag[1]) {
        step(TrackBar::Zoom, -10 * dx);
    } else if (s_.MouseDrag[2]) {
        step(TrackBar::X_Shift, -3 * dx);
        step(TrackBar::Z_Shift, 3 * dy);
    } else if (s_.MouseDrag[3]) {
        step(TrackBar::Y_Shift, 3 * dy);
    }
    s_.MouseLastX = x;
    s_.MouseLastY = y;
}

void TForm1::Pnl_GLMouseUp() {
    for (bool& f : s_.MouseDrag)
        f = false;
    s_.MouseLastX = 0;
    s_.MouseLastY = 0;
}

} // namespace kelvane
