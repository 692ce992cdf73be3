/*
 * Wraps the readout formatters from the state code in QString, passing the decimal point of the
 * default QLocale. readoutAtPosition builds a whole state from default controls with one bar
 * moved, then reads it.
 */
#include "Main/Readouts.h"

#include <QLocale>

namespace kelvane {
namespace {

std::string separator() {
    // An empty decimal point falls back to ".", so the shared formatter gets a separator in every
    // case.
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? std::string(".") : point.toStdString();
}

} // namespace

QString formatReadout(double value, int precision, int decimals) {
    return QString::fromStdString(kelvane::formatReadout(value, precision, decimals, separator()));
}

QString readoutText(TrackBar t, const ViewState& state) {
    return QString::fromStdString(kelvane::readoutText(t, state, separator()));
}

QString readoutAtPosition(TrackBar t, int position) {
    ControlValues controls = ControlValues::defaults();
    controls[t] = position;
    ViewState s;
    ReadControls(controls, s);
    return readoutText(t, s);
}

} // namespace kelvane
