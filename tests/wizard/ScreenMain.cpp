// Test main for the suites of one screen (the small one, the laptops'): one offscreen screen of
// QV_SCREEN_WIDTH × QV_SCREEN_HEIGHT device pixels at QT_SCALE_FACTOR=QV_SCREEN_SCALE, before the
// application starts. HOME and XDG_DATA_HOME point into the run's own folder (see QtTestMain.cpp).
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    qputenv("HOME", dir.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral(".local/share")).toLocal8Bit());
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "Screen", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(QV_SCREEN_WIDTH)
                   .arg(QV_SCREEN_HEIGHT)
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", QV_SCREEN_SCALE);
    QApplication app(argc, argv);
    // The window's saved frame goes to a store of the run's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // the tests read English
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
