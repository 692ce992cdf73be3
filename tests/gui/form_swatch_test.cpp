// Colour swatches and the two hidden commands.
#include "gui/form_fixture.h"
#include "support/RecorderGl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

using namespace kelvane;
using namespace kelvane::test;

namespace {

// Swaps the form's GL for a recording one and stubs the colour dialog, which records the colour it
// opens at and answers with answer.
class Swatches : public ShownForm {
  protected:
    // The form takes ownership of the recorder; recorder keeps a raw pointer for reading the
    // calls.
    std::unique_ptr<GlApi> makeGl() override {
        auto gl = std::make_unique<RecorderGl>();
        recorder = gl.get();
        return gl;
    }
    void SetUp() override {
        ShownForm::SetUp();
        // Unfolded, so every visible swatch is on screen; its redraw is over before a test.
        box(CheckBox::ShowDetail)->setChecked(true);
        EXPECT_TRUE(waitForRedraw(*form));
        // The stub checks that the dialog's parent is the form; an empty answer stands for Cancel.
        form->colorDialog = [this](ColorValue initial, QWidget* parent) {
            opened.push_back(initial);
            EXPECT_EQ(parent, form.get());
            return answer;
        };
        // Clears the calls made during setup, so each test sees only its own.
        recorder->clearLog();
    }
    // Frames drawn from now until an armed redraw has fired.
    std::uint64_t framesWithin200ms() {
        // Counts the frames drawn while waiting for the armed redraw to fire.
        return framesOf([&] { EXPECT_TRUE(waitForRedraw(*form)); });
    }

    RecorderGl* recorder = nullptr;
    // An empty value means Cancel.
    std::optional<ColorValue> answer;
    // The start colours the dialog was opened with, in order.
    std::vector<ColorValue> opened;
};

} // namespace

// Every mouse button opens the dialog at the current colour. Confirming stores the colour, sets up
// the GL state again and arms one redraw instead of drawing at once.
TEST_F(Swatches, AnyButtonOpensTheDialogAtTheColourAndConfirmSetsItUp) {
    struct Case {
        Swatch swatch;
        Qt::MouseButton button;
        ColorValue start;
        std::function<ColorValue(const ViewState&)> field;
    };
    const Case cases[] = {
        {Swatch::Color_Back, Qt::LeftButton, 0x000000,
         [](const ViewState& s) { return s.BackColor; }},
        {Swatch::Color_Frame, Qt::RightButton, 0x2D2D2D,
         [](const ViewState& s) { return s.FrameColor; }},
        {Swatch::Color_Light1, Qt::MiddleButton, 0xFFFFFF,
         [](const ViewState& s) { return s.Lights[0].Color; }},
        {Swatch::Color_Light2, Qt::LeftButton, 0xBFFFFF,
         [](const ViewState& s) { return s.Lights[1].Color; }},
        {Swatch::Color_RBT_Body, Qt::RightButton, 0xE1E1E1,
         [](const ViewState& s) { return s.BodyColor; }},
        {Swatch::Color_RBT_Hand, Qt::LeftButton, 0xE1FFFF,
         [](const ViewState& s) { return s.HandColor; }},
    };
    for (const Case& k : cases) {
        const char* name = controlInfo(k.swatch).name;
        ColorSwatch* swatch = form->swatch(k.swatch);
        ASSERT_TRUE(swatch->isVisible()) << name;
        // Adding the swatch's enum value gives each swatch its own colour, so a colour landing in
        // the wrong field fails.
        const ColorValue chosen = 0x102030 + static_cast<ColorValue>(k.swatch);
        answer = chosen;
        opened.clear();
        recorder->clearLog();

        const std::uint64_t now = framesOf([&] { QTest::mouseClick(swatch, k.button); });
        ASSERT_EQ(opened, std::vector<ColorValue>{k.start}) << name;
        EXPECT_EQ(swatch->color(), chosen) << name;
        EXPECT_EQ(k.field(form->state()), chosen) << name;
        // The GL state is set up again: clear colour, lights, viewport and projection.
        EXPECT_EQ(recorder->count(Op::ClearColor), 1u) << name;
        EXPECT_EQ(recorder->count(Op::Perspective), 1u) << name;
        // No frame is drawn while the click is handled; the redraw comes later from the timer.
        EXPECT_EQ(now, 0u) << name;
        EXPECT_TRUE(form->drawTimer().isActive()) << name;
        EXPECT_EQ(framesWithin200ms(), 1u) << name;

        // The next opening starts at the colour now shown.
        answer.reset();
        QTest::mouseClick(swatch, Qt::LeftButton);
        EXPECT_EQ(opened.back(), chosen) << name;
    }
}

// The expected values read red from the lowest byte: 0x603020 gives red 0x20, green 0x30 and blue
// 0x60, each divided by 255.
TEST_F(Swatches, NewBackgroundBecomesTheClearColour) {
    answer = 0x603020;
    QTest::mouseClick(form->swatch(Swatch::Color_Back), Qt::LeftButton);
    const Rgba clear = recorder->clearColorValue();
    EXPECT_FLOAT_EQ(clear[0], 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(clear[1], 0x30 / 255.0f);
    EXPECT_FLOAT_EQ(clear[2], 0x60 / 255.0f);
}

// Cancel leaves the colour, GL and timer alone; confirming the colour already shown still sets up
// the GL and draws once.
TEST_F(Swatches, CancelChangesNothingAndTheSameColourStillSetsUp) {
    ColorSwatch* body = form->swatch(Swatch::Color_RBT_Body);
    answer.reset();
    QTest::mouseClick(body, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(body->color(), 0xE1E1E1u);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_FALSE(form->drawTimer().isActive());
    EXPECT_EQ(framesWithin200ms(), 0u);

    answer = 0xE1E1E1;
    QTest::mouseClick(body, Qt::LeftButton);
    EXPECT_EQ(recorder->count(Op::ClearColor), 1u);
    EXPECT_EQ(framesWithin200ms(), 1u);
}

// These swatches are hidden, but calling the handler directly still sets their colours into the
// state.
TEST_F(Swatches, ColorSetSwatchesAreOutOfReachButWork) {
    for (const Swatch s : {Swatch::Color_Chamber, Swatch::Color_Wafer}) {
        ColorSwatch* swatch = form->swatch(s);
        EXPECT_FALSE(swatch->isVisible()) << controlInfo(s).name;
        answer = 0x0000FF;
        form->Shp_ColorMouseDown(swatch);
        EXPECT_EQ(swatch->color(), 0x0000FFu);
    }
    EXPECT_EQ(form->state().ChamberColor, 0x0000FFu);
    EXPECT_EQ(form->state().WaferColor, 0x0000FFu);
}

// ----------------------------------------------------------------------------------------
// The hidden commands

TEST_F(ShownForm, HiddenButtonsCannotBeReached) {
    // Load is hidden and disabled, while AnimationStart is hidden but enabled, so only direct
    // calls reach them.
    EXPECT_FALSE(form->Btn_Load->isVisible());
    EXPECT_FALSE(form->Btn_Load->isEnabled());
    EXPECT_FALSE(form->Btn_AnimationStart->isVisible());
    EXPECT_TRUE(form->Btn_AnimationStart->isEnabled());
    EXPECT_EQ(form->Btn_Load->geometry(), QRect(8, 32, 57, 21));
    EXPECT_EQ(form->Btn_AnimationStart->geometry(), QRect(72, 32, 81, 21));
}

// LoadModel returns 1 for any name without opening it, and the buffer filled with 0xA5 shows it
// writes nothing either.
TEST_F(ShownForm, LoaderAcceptsAnyNameAndNeverOpensIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Opening a pipe with no writer would block; reading a huge file would take long.
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile huge(dir.filePath(QStringLiteral("huge.bin")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // 4 shifted left by 30 is 4 GiB; where the file system cannot make the file, the resize fails
    // and the file is left out of the names.
    const bool sparse = huge.resize(qint64(4) << 30);
    huge.close();

    std::vector<QString> names = {QStringLiteral("/no/such/model.dat"),
                                  QStringLiteral("/"),
                                  dir.path(),
                                  QStringLiteral("/dev/zero"),
                                  fifo,
                                  QString(),
                                  QString::fromUtf8("\xe6\xa8\xa1\xe5\x9e\x8b\n\t.dat")};
    if (sparse) names.push_back(huge.fileName());

    std::array<std::uint8_t, 64> buffer;
    buffer.fill(0xA5);
    for (const QString& name : names) {
        // The names include a missing path, the root, a folder, /dev/zero, a pipe with no writer,
        // an empty name and one containing a newline and a tab.
        EXPECT_EQ(form->LoadModel(name, buffer.data()), 1) << qPrintable(name);
        EXPECT_TRUE(
            std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0xA5; }));
    }

    // The command schedules one redraw for a chosen file and nothing for a cancel.
    std::optional<QString> choice;
    // The stub answers with choice; an empty choice acts as Cancel and arms no redraw.
    form->fileDialog = [&](QWidget*) { return choice; };
    form->Btn_LoadClick();
    EXPECT_FALSE(form->drawTimer().isActive());
    // The pipe is chosen on purpose: if the command opened it, the redraw would never come.
    choice = fifo;
    const std::uint64_t frames = framesOf([&] {
        form->Btn_LoadClick();
        EXPECT_TRUE(form->drawTimer().isActive());
        EXPECT_TRUE(waitForRedraw(*form));
    });
    EXPECT_EQ(frames, 1u);
}

// Starting zeroes TextVibrateOffset and runs a 100 ms timer; stopping leaves the offset as it is.
TEST_F(ShownForm, AnimationButtonTogglesAndZeroesTheOffsetOnlyWhenStarting) {
    QPushButton* button = form->Btn_AnimationStart;
    form->state().TextVibrateOffset = 0.007f;
    form->Btn_AnimationStartClick();
    EXPECT_TRUE(form->state().AnimationOn);
    EXPECT_EQ(button->text(), "Anime Stop");
    EXPECT_EQ(form->state().TextVibrateOffset, 0.0f);
    EXPECT_TRUE(form->animationTimer().isActive());
    EXPECT_EQ(form->animationTimer().interval(), 100);
    // Its step changes nothing and draws nothing.
    EXPECT_EQ(framesOf([&] {
                  QSignalSpy steps(&form->animationTimer(), &QTimer::timeout);
                  // Waits up to 3 s for two timer steps, during which no redraw may be armed.
                  EXPECT_TRUE(QTest::qWaitFor([&] { return steps.count() >= 2; }, 3000));
                  EXPECT_FALSE(form->drawTimer().isActive());
              }),
              0u);

    // A non-zero offset is set before stopping, to show that stopping keeps it.
    form->state().TextVibrateOffset = -0.004f;
    form->Btn_AnimationStartClick();
    EXPECT_FALSE(form->state().AnimationOn);
    EXPECT_EQ(button->text(), "Anime Start");
    EXPECT_EQ(form->state().TextVibrateOffset, -0.004f);
    EXPECT_FALSE(form->animationTimer().isActive());
}
