// Test main for the small-screen suite: one 1280 × 800 screen on the offscreen platform, at
// QT_SCALE_FACTOR=2 (so 640 × 400 for the window), before the application starts.
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"windowFrameMargins": true, "screens": [{"name": "Small", "x": 0, "y": 0,
        "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    // The window's saved frame goes to a store of the run's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // the tests read English
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
