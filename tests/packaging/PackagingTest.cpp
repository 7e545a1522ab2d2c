#include "TestProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

const QString appId = QStringLiteral(QV_APP_ID);

// Runs a program and collects its status with standard output and standard error together.
ProcessResult runTool(const QString& program, const QStringList& arguments) {
    TestProcess process(program);
    process.setErrorIntoOutput(true);
    if (!process.start(arguments))
        return {};
    return process.finish();
}

// The tools come with the packages desktop-file-utils and appstream (scripts/bootstrap).
QString tool(const char* name) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << name << " is missing; run scripts/bootstrap";
    return path;
}

void expectDesktopFileValid(const QString& file) {
    const QString validator = tool("desktop-file-validate");
    if (validator.isEmpty())
        return;
    const ProcessResult run = runTool(validator, {file});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    // Warnings and hints come with status 0; a clean file gives none.
    EXPECT_EQ(run.out.toStdString(), "");
}

void expectMetainfoValid(const QString& file) {
    const QString validator = tool("appstreamcli");
    if (validator.isEmpty())
        return;
    const ProcessResult run = runTool(validator, {"validate", "--no-net", "--pedantic", file});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Validation was successful")) << run.out.toStdString();
    // Not even a pedantic remark.
    EXPECT_FALSE(run.out.contains("pedantic:")) << run.out.toStdString();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The value of a key in the [Desktop Entry] group.
QString desktopValue(const QByteArray& contents, const QByteArray& key) {
    for (const QByteArray& line : contents.split('\n'))
        if (line.startsWith(key + "="))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

struct Metainfo {
    QString id;
    QString launchable;
    QStringList binaries;
};

Metainfo readMetainfo(const QString& path) {
    Metainfo info;
    QXmlStreamReader xml(readAll(path));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("id"))
            info.id = xml.readElementText();
        else if (xml.name() == QLatin1String("launchable"))
            info.launchable = xml.readElementText();
        else if (xml.name() == QLatin1String("binary"))
            info.binaries << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return info;
}

// Width and height from a PNG's IHDR chunk; 0 x 0 for anything that is not a PNG.
std::pair<uint32_t, uint32_t> pngSize(const QByteArray& png) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (png.size() < 24 || !png.startsWith(signature) || png.mid(12, 4) != "IHDR")
        return {0, 0};
    auto be32 = [&](int at) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<uint8_t>(png[at + i]);
        return value;
    };
    return {be32(16), be32(20)};
}

TEST(Packaging, DesktopEntryValidates) {
    expectDesktopFileValid(QStringLiteral(QV_DESKTOP_FILE));
}

TEST(Packaging, MetainfoValidates) {
    expectMetainfoValid(QStringLiteral(QV_METAINFO_FILE));
}

TEST(Packaging, DesktopEntryAndMetainfoNameTheSameProgram) {
    const QByteArray desktop = readAll(QStringLiteral(QV_DESKTOP_FILE));
    const Metainfo info = readMetainfo(QStringLiteral(QV_METAINFO_FILE));
    EXPECT_EQ(info.id, appId);
    EXPECT_EQ(info.launchable, appId + ".desktop");
    EXPECT_EQ(QFileInfo(QStringLiteral(QV_DESKTOP_FILE)).fileName(), appId + ".desktop");
    EXPECT_EQ(desktopValue(desktop, "Icon"), appId);
    EXPECT_EQ(desktopValue(desktop, "Exec"), "quorvellane-wizard");
    EXPECT_EQ(info.binaries, (QStringList{"quorvellane-wizard", "quorvellane-cli"}));
}

TEST(Packaging, StagedInstallHoldsTheProgramsAndTheDesktopFiles) {
    QTemporaryDir stage;
    ASSERT_TRUE(stage.isValid());
    const ProcessResult install =
        runTool(QStringLiteral(QV_CMAKE_COMMAND),
                {"--install", QStringLiteral(QV_BUILD_DIR), "--prefix", stage.path()});
    ASSERT_TRUE(install.finished);
    ASSERT_EQ(install.exitCode, 0) << install.out.toStdString();

    const QDir root(stage.path());
    const QString bin = root.filePath(QStringLiteral(QV_INSTALL_BINDIR));
    const QString data = root.filePath(QStringLiteral(QV_INSTALL_DATADIR));

    QStringList programs{"quorvellane-cli"};
    if (QV_HAVE_WIZARD)
        programs << "quorvellane-wizard";
    for (const QString& program : programs) {
        const QFileInfo installed(bin + "/" + program);
        EXPECT_TRUE(installed.isFile()) << installed.filePath().toStdString();
        EXPECT_TRUE(installed.isExecutable()) << installed.filePath().toStdString();
    }

    const QString desktop = data + "/applications/" + appId + ".desktop";
    const QString metainfo = data + "/metainfo/" + appId + ".metainfo.xml";
    const QString icon = data + "/icons/hicolor/256x256/apps/" + appId + ".png";
    ASSERT_TRUE(QFileInfo(desktop).isFile()) << desktop.toStdString();
    ASSERT_TRUE(QFileInfo(metainfo).isFile()) << metainfo.toStdString();
    ASSERT_TRUE(QFileInfo(icon).isFile()) << icon.toStdString();
    EXPECT_EQ(readAll(desktop), readAll(QStringLiteral(QV_DESKTOP_FILE)));
    EXPECT_EQ(readAll(metainfo), readAll(QStringLiteral(QV_METAINFO_FILE)));
    EXPECT_EQ(pngSize(readAll(icon)), (std::pair<uint32_t, uint32_t>{256, 256}));
    expectDesktopFileValid(desktop);
    expectMetainfoValid(metainfo);

    // The installed command-line program runs from its new home.
    const ProcessResult help = runTool(bin + "/quorvellane-cli", {"--help"});
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: quorvellane-cli")) << help.out.toStdString();
}

} // namespace
