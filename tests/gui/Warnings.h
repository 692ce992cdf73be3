#pragma once
// Collects every Qt warning so a test can insist on a quiet console.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace kelvane::test {

void installWarningCatcher();
QStringList& qtWarnings();

} // namespace kelvane::test
