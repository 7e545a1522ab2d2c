// program backs up the settings the device holds, read fresh just before the first programming
// command; --no-backup goes without; a backup that cannot be written stops the programming; and
// backups lists what is kept. Each test gives the program a data folder of its own.
#include "CliTestSupport.h"

#include "QuorvellaneXMLLoader.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <functional>
#include <limits>
#include <optional>

using namespace CliTestSupport;

namespace {

// What the device holds before the test programs it: USB keys for short and long hums, clarity
// 0.30, cutoff 1.00 s.
DeviceSettings heldByTheDevice() {
    DeviceSettings s;
    s.proto = 0;
    s.output = 0;
    s.hum.detect_mode = 3;
    s.hum.max_short = 25;
    s.hum.min_long = 25;
    s.apThreshold = 0.3f;
    s.siThreshold = 0.3f;
    s.keys = {0x00, 0x2B, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00};
    return s;
}

// What the file programs: Bluetooth, "~2" and "F5", clarity 0.70, cutoff 1.50 s.
const QByteArray programmedFile =
    "<?xml version=\"1.0\"?><VibrationSwitch OutputPath=\"BTKeyboard\" OutputMode=\"LongShort\" "
    "LongOutputEnabled=\"true\" ShortOutputEnabled=\"true\" LongOutputKey=\"F5\" ShortOutputKey=\"~2\" "
    "DirectOutputKey=\"Tab\" Sensitivity=\"0.70\" Cutoff=\"1.50\"/>";

const std::string progressLines = "Programming the device: 0 of 5\n"
                                  "Programming the device: 1 of 5\n"
                                  "Programming the device: 2 of 5\n"
                                  "Programming the device: 3 of 5\n"
                                  "Programming the device: 4 of 5\n"
                                  "Programming the device: 5 of 5\n"
                                  "Reading the settings back from the device to check them\n";

bool isQuery(const FakeQuorvellane::Frame& frame) {
    return frame.size() >= 4 && frame[3] == 0;
}

// The types of the frames from `from` on, as letters.
std::string typesFrom(const std::vector<FakeQuorvellane::Frame>& frames, size_t from) {
    std::string types;
    for (size_t i = from; i < frames.size(); ++i)
        types += static_cast<char>(frames[i][2]);
    return types;
}

class CliBackup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(work.isValid());
        file = work.filePath("settings.xml");
        writeFile(file, programmedFile);
        fake.setSettings(heldByTheDevice());
        fake.start();
    }

    std::string folder() const { return home.filePath("data/quorvellane-wizard/backups").toStdString(); }

    // The program with HOME and XDG_DATA_HOME in this test's own folder, in UTC (unless
    // `environment` says otherwise).
    CliResult run(const QStringList& arguments, const QStringList& environment = {}) {
        // The test's own variables come first: they win over the defaults after them.
        return CliProcess::runWithEnvironment(
            at(fake, arguments),
            environment + QStringList{"HOME=" + home.path(), "XDG_DATA_HOME=" + home.filePath("data"), "TZ=UTC"});
    }

    // The backup the first line of a program run names, or none.
    std::optional<std::string> backupNamed(const CliResult& r, const std::string& lead) const {
        const std::string err = r.errText();
        const std::string start = lead + folder() + "/";
        const size_t end = err.find('\n');
        if (end == std::string::npos || err.rfind(start, 0) != 0 || err.substr(end - 2, 2) != "\".")
            return std::nullopt;
        return err.substr(lead.size(), end - 2 - lead.size());
    }

    std::vector<std::string> backupFiles() const {
        std::vector<std::string> names;
        for (const QString& name : QDir(QString::fromStdString(folder())).entryList(QDir::Files | QDir::Hidden))
            names.push_back(name.toStdString());
        return names;
    }

    QTemporaryDir home;
    QTemporaryDir work;
    QString file;
    FakeQuorvellane fake;
};

} // namespace

TEST_F(CliBackup, ProgramBacksUpWhatAFreshReadFoundBeforeTheFirstSettingIsSent) {
    // What the device holds, as read writes it.
    const CliResult read = run({"read"});
    ASSERT_EQ(read.exitCode, 0) << read.errText();
    fake.clearReceived();

    const CliResult r = run({"program", file});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.outText(), "");
    const std::optional<std::string> backup = backupNamed(r, backedUpLead);
    ASSERT_TRUE(backup.has_value()) << r.errText();
    EXPECT_EQ(r.errText(), backedUpLead + *backup + "\".\n" + progressLines +
                               "The device was programmed with the settings of \"" + file.toStdString() + "\".\n");
    // The file holds what the device held, not what was programmed.
    EXPECT_EQ(readFile(QString::fromStdString(*backup)), read.out);
    const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::load(*backup);
    ASSERT_TRUE(loaded.ok) << loaded.error();
    EXPECT_FLOAT_EQ(loaded.settings.clarity, 0.3f);
    EXPECT_EQ(fake.settings(), fake.storedSettings());
    EXPECT_FLOAT_EQ(fake.storedSettings().apThreshold, 0.7f);

    // Connecting reads (x p d h k), then the fresh read asks the same again, all before the first
    // frame that carries a setting.
    const std::vector<FakeQuorvellane::Frame> frames = fake.receivedFrames();
    ASSERT_GE(frames.size(), 13u);
    EXPECT_EQ(typesFrom(frames, 0).substr(0, 13), "vvsxpdhkxpdhk");
    const auto firstSet = std::find_if(frames.begin(), frames.end(), [](const auto& f) { return !isQuery(f); });
    ASSERT_NE(firstSet, frames.end());
    EXPECT_EQ(firstSet - frames.begin(), 13);
    EXPECT_EQ(backupFiles().size(), 1u);
}

TEST_F(CliBackup, TheSameSettingsAreBackedUpOnce) {
    const CliResult first = run({"program", file});
    ASSERT_EQ(first.exitCode, 0) << first.errText();
    const std::optional<std::string> held = backupNamed(first, backedUpLead);
    ASSERT_TRUE(held) << first.errText();
    // Now the device holds the file's settings: a backup of its own.
    const CliResult second = run({"program", file});
    ASSERT_EQ(second.exitCode, 0) << second.errText();
    const std::optional<std::string> programmed = backupNamed(second, backedUpLead);
    ASSERT_TRUE(programmed) << second.errText();
    EXPECT_NE(*programmed, *held);
    // And once more: these settings are the newest backup already.
    const CliResult third = run({"program", file});
    ASSERT_EQ(third.exitCode, 0) << third.errText();
    EXPECT_EQ(backupNamed(third, alreadyBackedUpLead), programmed) << third.errText();
    EXPECT_EQ(backupFiles().size(), 2u);
}

TEST_F(CliBackup, NoBackupProgramsWithoutAFreshReadAndWritesNothing) {
    const CliResult r = run({"program", "--no-backup", file});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.errText(),
              progressLines + "The device was programmed with the settings of \"" + file.toStdString() + "\".\n");
    // Connect, then straight to the Bluetooth write sequence.
    EXPECT_EQ(commandTypes(fake), "vvsxpdhkxdyhkwxdhk");
    EXPECT_FALSE(QDir(QString::fromStdString(folder())).exists());
}

TEST_F(CliBackup, ABackupThatCannotBeWrittenStopsTheProgrammingBeforeAnySetting) {
    // A file where the data folder belongs, and a link planted where the backups belong.
    struct FailureCase {
        const char* name;
        std::function<void(const QString& data)> arrange;
        std::string where;  // the folder the text names, below the data folder
        std::string reason;
    };
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const std::vector<FailureCase> cases = {
        {"a file instead of a folder",
         [](const QString& data) { writeFile(data, "x"); },
         "/quorvellane-wizard/backups", "A part of the name is not a folder"},
        {"a link instead of the folder",
         [&](const QString& data) {
             ASSERT_TRUE(QDir().mkpath(data + "/quorvellane-wizard"));
             ASSERT_TRUE(QFile::link(elsewhere.path(), data + "/quorvellane-wizard/backups"));
         },
         "/quorvellane-wizard/backups", "A part of the name is not a folder"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        const QString dataHome = data.filePath("data");
        c.arrange(dataHome);
        fake.clearReceived();
        const DeviceSettings before = fake.storedSettings();
        const CliResult r = run({"program", file}, {"XDG_DATA_HOME=" + dataHome});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.outText(), "");
        EXPECT_EQ(r.errText(), "The settings the device holds could not be backed up to \"" +
                                   dataHome.toStdString() + c.where + "\": " + c.reason +
                                   ".\nTo program without a backup, add --no-backup.\n");
        // The fresh read, and not one frame that carries a setting.
        EXPECT_EQ(commandTypes(fake), "vvsxpdhkxpdhk");
        for (const FakeQuorvellane::Frame& frame : fake.receivedFrames())
            EXPECT_TRUE(isQuery(frame)) << static_cast<char>(frame[2]);
        EXPECT_EQ(fake.writeCount(), 0);
        EXPECT_EQ(fake.storedSettings(), before);
    }
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(CliBackup, BackupsListsEachDevicesBackupsNewestFirstWithoutADevice) {
    ASSERT_EQ(run({"program", file}).exitCode, 0);
    ASSERT_EQ(run({"program", file}).exitCode, 0);
    // A second device that holds values a settings file cannot carry.
    DeviceSettings odd = heldByTheDevice();
    odd.apThreshold = std::numeric_limits<float>::quiet_NaN();
    odd.siThreshold = std::numeric_limits<float>::quiet_NaN();
    FakeQuorvellane other;
    other.setSettings(odd);
    other.setVersionText("Quorvellane 1.1/../x");
    other.start();
    const CliResult third = CliProcess::runWithEnvironment(
        at(other, {"program", file}), {"HOME=" + home.path(), "XDG_DATA_HOME=" + home.filePath("data")});
    ASSERT_EQ(third.exitCode, 0) << third.errText();
    fake.clearReceived();

    const CliResult r = CliProcess::runWithEnvironment(
        {"backups"}, {"HOME=" + home.path(), "XDG_DATA_HOME=" + home.filePath("data"), "TZ=UTC"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.errText(), "");
    const std::vector<std::string> listed = lines(r.out);
    ASSERT_EQ(listed.size(), 3u) << r.outText();
    // The newest device first: the other one, with its note; then the first one's two, newest first.
    std::vector<std::vector<std::string>> fields;
    for (const std::string& line : listed) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
            parts.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        parts.push_back(line.substr(start));
        fields.push_back(parts);
    }
    ASSERT_EQ(fields[0].size(), 4u) << listed[0];
    EXPECT_EQ(fields[0][3], "(values brought into range when read)");
    EXPECT_EQ(fields[0][0].rfind("version-Quorvellane-1-1-x-", 0), 0u) << fields[0][0];
    for (size_t i = 1; i < 3; ++i) {
        ASSERT_EQ(fields[i].size(), 3u) << listed[i];
        EXPECT_EQ(fields[i][0], fields[1][0]);
        EXPECT_NE(fields[i][0], fields[0][0]);
    }
    EXPECT_GT(fields[1][2], fields[2][2]) << "newest first";
    for (const std::vector<std::string>& f : fields) {
        // The file is in the folder, named by its device and the time that the list shows.
        const std::string name = f[2].substr(folder().size() + 1);
        EXPECT_EQ(f[2].rfind(folder() + "/", 0), 0u) << f[2];
        EXPECT_EQ(name.rfind(f[0] + "_", 0), 0u) << name;
        const std::string stamp = name.substr(f[0].size() + 1, 15); // 20270102T150410
        const std::string shown = stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " +
                                  stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
        EXPECT_EQ(f[1], shown);
    }
    EXPECT_EQ(fake.receivedCount(), 0u) << "no device needed";
}

TEST_F(CliBackup, BackupsSaysWhereItLookedWhenThereAreNone) {
    struct EmptyCase {
        const char* name;
        QStringList environment;
        std::string folder;
    };
    const std::vector<EmptyCase> cases = {
        {"an absolute data home", {"HOME=" + home.path(), "XDG_DATA_HOME=" + home.filePath("data")}, folder()},
        {"a relative data home", {"HOME=" + home.path(), "XDG_DATA_HOME=data"},
         home.path().toStdString() + "/.local/share/quorvellane-wizard/backups"},
        {"an empty data home", {"HOME=" + home.path(), "XDG_DATA_HOME="},
         home.path().toStdString() + "/.local/share/quorvellane-wizard/backups"},
    };
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = CliProcess::runWithEnvironment({"backups"}, c.environment);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.outText(), "");
        EXPECT_EQ(r.errText(), "No backups in " + c.folder + ".\n");
    }
}

TEST_F(CliBackup, AnInterruptDuringTheFreshReadProgramsNothing) {
    // Slow answers keep the fresh read under way long enough to interrupt it.
    fake.setAnswerDelay(std::chrono::milliseconds(300));
    fake.clearReceived();
    CliProcess cli;
    cli.setEnvironment({"HOME=" + home.path(), "XDG_DATA_HOME=" + home.filePath("data")});
    ASSERT_TRUE(cli.start(at(fake, {"program", file})));
    // Probe, version, status and the connect's five queries, then the fresh read's first one.
    ASSERT_TRUE(fake.waitForFrames(9, std::chrono::seconds(30)));
    cli.sendSignal(SIGTERM);
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.errText();
    EXPECT_EQ(r.errText(), "Interrupted; the device was not programmed.\n");
    EXPECT_EQ(commandTypes(fake), "vvsxpdhkxpdhk");
    for (const FakeQuorvellane::Frame& frame : fake.receivedFrames())
        EXPECT_TRUE(isQuery(frame)) << static_cast<char>(frame[2]);
    EXPECT_EQ(fake.writeCount(), 0);
    EXPECT_TRUE(backupFiles().empty());
}
