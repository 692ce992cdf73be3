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

// Shows the form and waits until its view is on screen and the first redraw has fired.
inline bool showAndSettle(TForm1& form) {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return false;
    if (!QTest::qWaitFor([&] { return form.view()->isExposed(); }, 3000)) return false;
    QTest::qWait(250);
    return true;
}

// What the view shows on screen now.
inline QImage grabView(TForm1& form) {
    QScreen* screen = form.view()->screen();
    return screen->grabWindow(form.view()->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace kelvane::test
