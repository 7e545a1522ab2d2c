// Test main for suites that need a Qt event loop or widgets: a QApplication on the offscreen
// platform (unless the caller chose another one), then every GoogleTest case. The texts the
// tests compare are English, and so are the numbers: whatever the machine's locale, no translation
// is installed and the default locale is English.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
