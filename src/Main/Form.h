#pragma once
// The main window: the view on top, the control panel below. The controls are the store of
// every setting; ReadControls copies them into the state that the drawing core reads.
#include "Main/ExportDialog.h"
#include "Main/GlView.h"
#include "layout/Equipment.h"
#include "render/GlApi.h"
#include "render/GlSurface.h"
#include "check/Interference.h"
#include "render/Renderer.h"
#include "script/Timeline.h"
#include "state/ControlSet.h"
#include "state/Controls.h"
#include "state/Mouse.h"
#include "state/Reactions.h"
#include "state/RobotTest.h"
#include "state/ViewState.h"

#include <QByteArray>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QSlider;

namespace kelvane {

class ColorSwatch;
class TimelineBar;
struct PanelTexts;

class TForm1 : public QWidget, private PanelControls {
    Q_OBJECT
  public:
    // Draws through `gl` (the system's GL when none is given) on `surface` (the view's own
    // context when none is given).
    explicit TForm1(std::unique_ptr<GlApi> gl = nullptr,
                    std::unique_ptr<GlSurface> surface = nullptr);
    ~TForm1() override;

    // False when no usable GL context could be made; glError() says why.
    bool glReady() const { return glReady_; }
    QString glError() const { return glView_->error(); }

    // Modal dialogs sit behind these so tests never block on them.
    std::function<std::optional<ColorValue>(ColorValue initial, QWidget* parent)> colorDialog;
    std::function<std::optional<QString>(QWidget* parent)> fileDialog;

    const ViewState& state() const { return s_; }
    ViewState& state() { return s_; }
    const mouse::DragState& drag() const { return drag_; }
    const robot_test::Progress& robotTest() const { return test_; }
    std::uint64_t frameCount() const { return frames_; }
    GlView* view() const { return glView_; }
    QWidget* viewContainer() const { return Pnl_GL; }
    QWidget* bottomPanel() const { return Pnl_Bottom; }
    QSlider* trackBar(TrackBar t) const { return tkb_[static_cast<std::size_t>(t)]; }
    QLabel* readout(TrackBar t) const { return lbl_[static_cast<std::size_t>(t)]; }
    QCheckBox* checkBox(CheckBox c) const { return chk_[static_cast<std::size_t>(c)]; }
    ColorSwatch* swatch(Swatch s) const { return shp_[static_cast<std::size_t>(s)]; }
    QComboBox* list(ListBox l) const { return cmb_[static_cast<std::size_t>(l)]; }
    QTimer& drawTimer() { return Tim_Draw; }
    QTimer& robotTestTimer() { return Tim_RBT_Test; }
    QTimer& animationTimer() { return Tim_Animation; }

    // The panel's controls for whoever drives them (the robot test, a script, settings given
    // by name): each change runs its handler.
    PanelControls& controls() { return *this; }

    // The controls' values as ReadControls sees them.
    ControlValues controlValues() const;

    // Copies every control into the state fields.
    void ReadControls();
    void InitGL();
    void SetProjection();
    void DrawScene();

    // Handlers of the control panel: the show sequence, a change of any control (its
    // family's row of the reaction table), and the buttons and swatches.
    void FormShow();
    void runHandler(Handler family);
    const Enabling& enabling() const { return enabling_; }
    void Shp_ColorMouseDown(ColorSwatch* sender);
    void Btn_ExitClick();
    void Btn_LoadClick();
    void Btn_AnimationStartClick();
    void Btn_RBT_TestClick();

    // Motion scripts (FormScript.cpp). A loaded script is a timeline shown under the view: it
    // starts from the start values, the layout's start and its own settings, plays on the wall
    // clock (skipping ticks when frames are slow) and can be scrubbed, stepped and paused.
    // Space plays or pauses, Left/Right step, Home/End jump, Escape unloads it leaving the
    // controls as they are. A script and the robot test never run at once.
    // Shows why a script cannot be played; sits behind a function so tests never block.
    std::function<void(const QString& message, QWidget* parent)> messageBox;
    // The script's clock in milliseconds; tests put in their own.
    std::function<std::int64_t()> scriptClock;
    // Reads the script and plays it; when it cannot be read, shows the message and plays nothing.
    bool playScript(const QString& fileName);
    bool playScriptFile(const QByteArray& path); // a name as the file system holds it
    void playScript(script::Script script);
    // A script read from a file: its name as the file system holds it (the export offers a
    // name beside it) and the file's identity as read, which no export may overwrite.
    void playScript(script::Script script, const QByteArray& path,
                    std::optional<std::pair<dev_t, ino_t>> file);
    void pauseScript(); // or play; at the end of a script that does not loop, from its start
    void stopScript();
    void seekScript(int tick);
    void stepScript(int ticks); // pauses
    void setScriptSpeed(double speed);
    bool scriptLoaded() const { return timeline_ != nullptr; }
    bool scriptPlaying() const { return timeline_ && Tim_Script.isActive(); }
    const script::Timeline* timeline() const { return timeline_.get(); }
    TimelineBar* timelineBar() const { return timelineBar_; }
    QTimer& scriptTimer() { return Tim_Script; }
    void Tim_ScriptTimer();
    // The selected robot's pose as a script step, onto the clipboard (Ctrl+Shift+C).
    void copyPose();

    // Exports (FormExport.cpp): the loaded script as a video or PNG frames, drawn in the
    // view's GL context off screen at the view's size, from the script's start but with the
    // view's camera, lights and drawing style. A progress dialog counts the frames; Cancel
    // leaves no output and nothing older lost. The window, its pose and timeline stay as they
    // were. The dialog sits behind a function so tests never block.
    std::function<std::optional<ExportChoice>(const ExportChoice& initial, double length,
                                              QWidget* parent)>
        exportDialog;
    void Btn_ExportClick();
    // False when nothing was written (an error, shown in the message box, or Cancel).
    bool exportScript(const ExportChoice& choice);
    bool exporting() const { return exporting_; }

    // Layouts (FormLayout.cpp): the user's robots and stations instead of the row. The list
    // "Robot:" picks which robot the robot bars and wafer boxes show; Dual Arm and Multi Draw
    // are disabled and the Color Set group shows. A layout that cannot be read shows why and
    // changes nothing.
    bool openLayout(const QString& fileName);
    void openLayout(layout::Layout layout);
    const layout::Equipment* equipment() const { return equipment_.get(); }
    // What touches in the frame drawn last ("TM hand 1 — PM2 housing, 3.20 s"), or empty;
    // without a script, without the time, on a line of its own under the view.
    const QString& contactLine() const { return contactLine_; }
    QLabel* viewContactLabel() const { return viewContact_; }
    QComboBox* robotList() const { return Cmb_Robot; }
    void Cmb_RobotChange();

    // Timers.
    void Tim_DrawTimer();
    void Tim_RBT_TestTimer();
    void Tim_AnimationTimer();

    // Mouse over the view, positions in view pixels.
    void Pnl_GLMouseDown(Qt::MouseButton button, bool shift, int x, int y);
    void Pnl_GLMouseMove(int x, int y);
    void Pnl_GLMouseUp();
    void Pnl_GLMouseWheel(int angleDelta); // eighths of a degree, away from the user positive

    // The hidden commands.
    std::int32_t LoadModel(QString fileName, std::uint8_t* buffer);
    void ResetAnimation();
    void StepAnimation();

    // Arms the one-shot redraw; arming it again while armed does not restart it.
    void armRedraw();

    // Text of the edit field as the label's 8-bit characters: one per character typed.
    static std::string labelText(const QString& text);

    QPushButton* Btn_RBT_Test = nullptr;
    QPushButton* Btn_Exit = nullptr;
    QPushButton* Btn_Load = nullptr;
    QPushButton* Btn_AnimationStart = nullptr;
    QLineEdit* Edt_TextData = nullptr;
    QComboBox* Cmb_TextSize = nullptr;
    QComboBox* Cmb_TextDir = nullptr;
    std::array<QGroupBox*, kGroupCount> groupBoxes{}; // GroupBox1 .. GroupBox6

  protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

  private:
    // Panel construction (FormPanel.cpp).
    void buildPanel();
    void buildView();
    QWidget* groupParent(Group g) const;
    void buildTrackBars(PanelTexts& fonts);
    void buildCheckBoxes(PanelTexts& fonts);
    void buildSwatches(PanelTexts& fonts);
    void buildButtons(PanelTexts& fonts);
    void buildTextControls(PanelTexts& fonts);
    void buildTimers();
    void wireControls();
    void wireView();
    void showEnabling(); // the enabling state onto the widgets
    void foldPanel();

    // Keyboard access (FormFocus.cpp).
    void buildFocusChain();
    void showGroups(bool unfolded);
    void focusFirstControl();
    int stripMinimumWidth() const;

    void FormCreate();
    void FormDestroy();
    void Pnl_GLResize();
    void refreshReadouts(Handler family);
    // A swatch's new colour: the GL state set up again for it, and a redraw armed.
    void applyColor(ColorSwatch* target, ColorValue color);
    void layoutPanels();
    void placeRightEdgeControls();
    void setUpScripts();
    bool groupShown(int group) const;
    // Reads the layout a script names (relative to `folder`) and opens it; false with the
    // message shown when it cannot be read or does not fit the script.
    bool openScriptLayout(script::Script& script, const QString& folder);
    void buildTimelineBar();
    void startPlaying();
    void showTimelineState();                 // the timeline's present tick on the window
    void applyValues(const ControlValues& v); // through the widgets, drawing once
    void showTimelineBar();
    void countScriptFrame();
    void scriptEnded();
    void setUpExport();
    std::optional<script::Timeline> exportTimeline(SurfaceSize size) const;
    void exportFailed(const QString& message);

    // The robot test drives the controls through these.
    int position(TrackBar t) const override;
    int minimum(TrackBar t) const override;
    int maximum(TrackBar t) const override;
    bool checked(CheckBox c) const override;
    void setPosition(TrackBar t, int position) override;
    void setChecked(CheckBox c, bool checked) override;
    void setColor(Swatch s, ColorValue color) override;
    void setItem(ListBox l, int index) override;
    void setText(const std::string& labelText) override;

    ViewState s_;
    mouse::DragState drag_;
    Enabling enabling_ = Enabling::atStart();
    robot_test::Progress test_;
    std::unique_ptr<GlApi> gl_;
    std::unique_ptr<GlSurface> ownSurface_; // a surface given from outside
    GlSurface* surface_ = nullptr;          // the one drawn on
    Renderer renderer_;
    GlView* glView_ = nullptr;
    QWidget* Pnl_GL = nullptr;
    QWidget* Pnl_Bottom = nullptr;
    QCheckBox* Chk_ShowDetail = nullptr;
    QWidget* firstFocus_ = nullptr; // where Tab starts: the top strip's first control
    std::array<QSlider*, kTrackBarCount> tkb_{};
    std::array<QLabel*, kTrackBarCount> lbl_{};
    std::array<QCheckBox*, kCheckBoxCount> chk_{};
    std::array<ColorSwatch*, kSwatchCount> shp_{};
    std::array<QComboBox*, kListCount> cmb_{};
    QTimer Tim_Draw;
    QTimer Tim_RBT_Test;
    QTimer Tim_Animation;
    QTimer Tim_Script;
    std::unique_ptr<script::Timeline> timeline_;
    QByteArray scriptPath_; // the loaded script's file, which no export may overwrite
    std::optional<std::pair<dev_t, ino_t>> scriptFile_; // that file as read
    ExportChoice lastExport_;
    bool exporting_ = false; // the context draws an export: the view waits
    TimelineBar* timelineBar_ = nullptr;
    struct Playing {
        std::int64_t fromMs = 0; // the clock and tick playing last started from
        int fromTick = 0;
        double speed = 1.0;
        std::int64_t rateFromMs = 0; // frames drawn since then, for the rate shown
        int rateFrames = 0;
    } playing_;
    bool holdFrames_ = false; // a change of many controls draws once, after
    bool frameHeld_ = false;
    std::unique_ptr<layout::Equipment> equipment_;
    // What touches in the layout's frame: its parts drawn red, named under the view.
    std::unique_ptr<interference::Checker> checker_;
    QString contactLine_;
    QLabel* viewContact_ = nullptr; // the line under the view while no script is loaded
    void markContacts(Scene& scene);
    void showViewContact();
    QComboBox* Cmb_Robot = nullptr;
    QLabel* robotCaption_ = nullptr;
    QString baseTitle_; // the caption without a layout's title
    std::vector<QShortcut*> scriptKeys_; // active only while a script is loaded
    std::unique_ptr<std::array<std::uint8_t, 192000>> ModelBuffer;
    bool glReady_ = false;
    bool shown_ = false;
    bool framePending_ = false;
    std::uint64_t frames_ = 0;
    QString shownTextData_; // the edit field's text at its last change
};

} // namespace kelvane
