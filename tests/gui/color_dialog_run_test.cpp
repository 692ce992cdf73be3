// A run that adds a custom colour in the colour dialog leaves no settings behind: the test
// runs itself again with a scratch home and looks at what is left there.
#include "gui/form_fixture.h"

#include <QApplication>
#include <QColorDialog>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

using namespace kelvane;
using namespace kelvane::test;

namespace {

constexpr char kChildVariable[] = "KELVANE_COLOR_DIALOG_RUN";

// In the scratch run: a swatch opens the real dialog; the user adds a colour to the custom
// colours and confirms it.
void addCustomColourThroughTheDialog() {
    TForm1 form(std::make_unique<NullGl>(), std::make_unique<NoSurface>());
    ASSERT_TRUE(showAndSettle(form));
    const QColor chosen(0x12, 0x34, 0x56);
    bool added = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        dialog->setCurrentColor(chosen);
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text().contains(QStringLiteral("Custom"))) b->click();
        added = QColorDialog::customColor(0) == chosen;
        dialog->accept();
    });
    poll.start(50);
    form.Shp_ColorMouseDown(form.swatch(Swatch::Color_Back));
    EXPECT_TRUE(added);
    EXPECT_EQ(form.swatch(Swatch::Color_Back)->color(), 0x563412u);
}

} // namespace

TEST(ColorDialogRun, AddingACustomColourLeavesNoSettingsBehind) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        addCustomColourThroughTheDialog();
        return;
    }
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=ColorDialogRun.*")});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(output);

    QStringList left;
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        left << it.next();
    EXPECT_TRUE(left.isEmpty()) << qPrintable(left.join('\n'));
}
