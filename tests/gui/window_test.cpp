#include "gui/GuiSupport.h"
#include "gui/Warnings.h"
#include "render/CheckedGl.h"
#include "render/NativeGl.h"

#include <QSlider>

#include <xcb/xcb.h>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::test;

TEST(Window, OpensDrawsTheLitFloorAndClosesQuietly) {
    qtWarnings().clear();
    {
        TForm1 form;
        ASSERT_TRUE(form.glReady()) << qPrintable(form.glError());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Kelvane Ver0.00"));
        ASSERT_TRUE(showAndSettle(form));

        // Look level so the upper half shows the background, over a coloured clear colour.
        form.swatch(Swatch::Color_Back)->setColor(0x603020); // r 0x20, g 0x30, b 0x60
        form.InitGL();
        form.SetProjection();
        const auto before = form.frameCount();
        form.trackBar(TrackBar::X_Angle)->setValue(0); // draws a frame
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.frameCount() > before; }, 3000));

        const QImage img = grabView(form);
        ASSERT_FALSE(img.isNull());
        const QSize expected = form.view()->size() * form.view()->devicePixelRatio();
        ASSERT_EQ(img.size(), expected);

        const QRgb top = img.pixel(img.width() / 2, 2);
        EXPECT_EQ(qRed(top), 0x20);
        EXPECT_EQ(qGreen(top), 0x30);
        EXPECT_EQ(qBlue(top), 0x60);

        // Below the horizon: both lit checker colours, bluish and near white.
        int blue = 0, white = 0;
        for (int y = img.height() * 3 / 4; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3) {
                const QRgb p = img.pixel(x, y);
                if (qBlue(p) > qRed(p) + 30 && qRed(p) > 100) ++blue;
                if (std::abs(qRed(p) - qBlue(p)) < 12 && qRed(p) > 150) ++white;
            }
        EXPECT_GT(blue, 100);
        EXPECT_GT(white, 100);
        form.close();
    }
    EXPECT_TRUE(qtWarnings().isEmpty()) << qPrintable(qtWarnings().join('\n'));
}

TEST(Window, UncoveredViewIsRedrawnOnce) {
    TForm1 form;
    ASSERT_TRUE(showAndSettle(form));
    const auto before = form.frameCount();
    {
        QWidget cover;
        cover.setWindowFlag(Qt::FramelessWindowHint);
        const QRect view(form.viewContainer()->mapToGlobal(QPoint(0, 0)),
                         form.viewContainer()->size());
        cover.setGeometry(view);
        cover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
        QTest::qWait(50);
    }
    // Uncovering arms one redraw.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.frameCount() > before; }, 3000));
    EXPECT_TRUE(waitForRedraw(form));
    EXPECT_EQ(form.frameCount() - before, 1u);
    // The picture is back: the floor, not a blank view.
    const QImage img = grabView(form);
    const QRgb p = img.pixel(img.width() / 2, img.height() - 3);
    EXPECT_GT(qRed(p) + qGreen(p) + qBlue(p), 300);
}

// Any GL interface draws in the window, also one that wraps the system's: the same picture as
// the plain window, and not one GL error on the way.
TEST(Window, AWrappedGlInterfaceDrawsTheSamePicture) {
    qtWarnings().clear();
    QImage plain;
    {
        TForm1 form;
        ASSERT_TRUE(showAndSettle(form));
        form.DrawScene();
        plain = grabView(form);
    }
    auto checked = std::make_unique<CheckedGl>(std::make_unique<NativeGl>());
    const CheckedGl* errors = checked.get();
    TForm1 form(std::move(checked));
    ASSERT_TRUE(form.glReady()) << qPrintable(form.glError());
    ASSERT_TRUE(showAndSettle(form));
    form.trackBar(TrackBar::RBT_R1Axis)->setValue(50); // a frame through every handler's path
    form.trackBar(TrackBar::RBT_R1Axis)->setValue(0);
    form.trackBar(TrackBar::Light1_Pos_X)->setValue(-40); // lights only
    form.trackBar(TrackBar::Light1_Pos_X)->setValue(-50);
    form.DrawScene();
    const QImage wrapped = grabView(form);
    EXPECT_TRUE(errors->errors().empty()) << errors->describe();
    ASSERT_EQ(wrapped.size(), plain.size());
    EXPECT_EQ(wrapped, plain);
    form.close();
    EXPECT_TRUE(qtWarnings().isEmpty()) << qPrintable(qtWarnings().join('\n'));
}

// Another X client destroys the window while the robot test draws into it (a session ending,
// `xdotool windowclose`): drawing stops at once and the viewer closes instead of crashing
// inside the GL driver.
TEST(Window, DestroyedByAnotherClientWhileDrawingEndsCleanly) {
    TForm1 form;
    ASSERT_TRUE(showAndSettle(form));
    form.Btn_RBT_TestClick();
    const auto before = form.frameCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.frameCount() > before + 3; }, 3000));

    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    // Checked, so the server has done it before the test goes on.
    const auto cookie = xcb_destroy_window_checked(other, static_cast<xcb_window_t>(form.winId()));
    xcb_generic_error_t* error = xcb_request_check(other, cookie);
    EXPECT_EQ(error, nullptr);
    std::free(error);
    xcb_disconnect(other);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
    EXPECT_TRUE(form.view()->nativeGone());
    EXPECT_FALSE(form.robotTestTimer().isActive());
    const auto after = form.frameCount();
    QTest::qWait(200); // no timer is left to draw
    EXPECT_EQ(form.frameCount(), after);
}
