// Test main for suites that need a Qt event loop or widgets: a QApplication on the offscreen
// platform (unless the caller chose another one), then every GoogleTest case. The texts the
// tests compare are English, and so are the numbers: whatever the machine's locale, no translation
// is installed and the default locale is English. Settings (the window's frame, Qt's own file
// dialog history) go to a store of the run's own, never into the home of whoever runs the tests;
// HOME and XDG_DATA_HOME point at a folder of the run's own too, so that what the wizard keeps in
// the user's data folder (the backups written before programming) stays there.
#include <QApplication>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QTemporaryDir settings;
    if (!settings.isValid())
        return 2;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
