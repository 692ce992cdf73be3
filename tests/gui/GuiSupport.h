#pragma once
#include "Main/ColorSwatch.h"
#include "Main/Form.h"
#include "Main/Readouts.h"

#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

namespace kelvane::test {

// Waits until an armed redraw has fired; at once when none is armed.
inline bool waitForRedraw(TForm1& form, int ms = 3000) {
    return QTest::qWaitFor([&] { return !form.drawTimer().isActive(); }, ms);
}

// Shows the form and waits until its view is on screen and its first frame is drawn.
inline bool showAndSettle(TForm1& form) {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return false;
    if (!QTest::qWaitFor([&] { return form.view()->isExposed(); }, 3000)) return false;
    return QTest::qWaitFor([&] { return form.frameCount() > 0; }, 3000) && waitForRedraw(form);
}

// What the view shows on screen now.
inline QImage grabView(TForm1& form) {
    QScreen* screen = form.view()->screen();
    return screen->grabWindow(form.view()->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace kelvane::test
