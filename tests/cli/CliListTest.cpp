#include "CliTestSupport.h"
#include "SerialPort.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace CliTestSupport;

namespace {

// The line list prints for a fake device: its path, its version text, and no serial number (a
// pseudo-terminal has no USB device behind it).
std::string lineOf(const FakeQuorvellane& fake) {
    return fake.linkPath() + "\t" + fake.versionText() + "\t-";
}

// The path at the start of a line of list.
std::string pathOf(const std::string& line) {
    return line.substr(0, line.find('\t'));
}

TEST(CliList, PrintsTheFullPathOfTheDongleWithItsVersionText) {
    FakeQuorvellane fake;
    fake.start();
    const CliResult r = CliProcess::run(at(fake, {"list"}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.outText(), fake.linkPath() + "\tQuorvellane 1.1\t-\n");
    EXPECT_EQ(r.errText(), "");
}

// A version text is the device's own: its control characters reach neither the terminal nor the
// log as they are, and a tab in it cannot split the line's fields.
TEST(CliList, AVersionTextWithControlCharactersIsShownEscaped) {
    FakeQuorvellane fake;
    fake.setVersionText("Quorvellane 1.1M\x1B]0;owned\x07\x1B[2J\tX\r\n\xC2\x9B" "31m\xE2\x80\xAE");
    fake.start();
    const std::string shown = "Quorvellane 1.1M\\x1B]0;owned\\x07\\x1B[2J\\x09X\\x0D\\x0A\\u009B31m\\u202E";
    const CliResult r = CliProcess::run(at(fake, {"--verbose", "list"}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.outText(), fake.linkPath() + "\t" + shown + "\t-\n");
    EXPECT_NE(r.errText().find("Got version string: " + shown + "\n"), std::string::npos) << r.errText();
    for (const std::string& text : {r.outText(), r.errText()})
        for (const char c : text)
            EXPECT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
    EXPECT_EQ(r.errText().find('\x1B'), std::string::npos);
}

TEST(CliList, PrintsEveryDongleOncePassingOverOtherNodes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeQuorvellane first(dir.path().toStdString(), "ttyACM-fake0");
    FakeQuorvellane second(dir.path().toStdString(), "ttyACM-fake1");
    // A node without the prefix is never opened, and one that answers with another version text
    // is not a dongle.
    FakeQuorvellane other(dir.path().toStdString(), "ttyUSB-other");
    FakeQuorvellane foreign(dir.path().toStdString(), "ttyACM-foreign");
    foreign.setVersionText("Modem 2.0");
    for (FakeQuorvellane* fake : {&first, &second, &other, &foreign})
        fake->start();

    const CliResult r = CliProcess::run({"--dev-dir", dir.path(), "list"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> printed = lines(r.out);
    std::sort(printed.begin(), printed.end());
    EXPECT_EQ(printed, (std::vector<std::string>{lineOf(first), lineOf(second)}));
    EXPECT_EQ(other.receivedCount(), 0u);
    EXPECT_EQ(r.errText(), "");
}

TEST(CliList, WithoutADongleExitsOneWithTheNoDongleText) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const CliResult r = CliProcess::run({"--dev-dir", empty.path(), "list"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(r.errText(), noDongleText + "\n");
}

TEST(CliList, NamesADongleThatAnotherProgramHolds) {
    FakeQuorvellane fake;
    fake.start();
    SerialPort holder(fake.linkPath());
    holder.openPort();
    ASSERT_TRUE(holder.isOpen());

    const CliResult r = CliProcess::run(at(fake, {"list"}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(r.errText(),
              noDongleText + "\n\n" + fake.linkPath() +
                  " is in use by another program. If it is the dongle, close that program and try "
                  "again.\n");
    holder.closePort();
}

TEST(CliList, WithPortProbesOnlyThatNode) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeQuorvellane chosen(dir.path().toStdString(), "ttyACM-fake0");
    FakeQuorvellane passedOver(dir.path().toStdString(), "ttyACM-fake1");
    chosen.start();
    passedOver.start();

    const CliResult r = CliProcess::run({"--port", QString::fromStdString(chosen.linkPath()), "list"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.outText(), lineOf(chosen) + "\n");
    EXPECT_EQ(passedOver.receivedCount(), 0u);

    const CliResult missing = CliProcess::run({"--port", dir.path() + "/ttyACM-gone", "list"});
    ASSERT_TRUE(missing.finished);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.outText(), "");
    EXPECT_EQ(missing.errText(),
              dir.path().toStdString() + "/ttyACM-gone does not exist. Check the name given with --port.\n");
}

// What was named and is not there is said as such, never as a dongle to plug in; a node that was
// asked and gave no answer is named as silent.
TEST(CliList, SaysWhatBecameOfTheNodeOrFolderNamed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string d = dir.path().toStdString();
    ASSERT_EQ(::symlink((d + "/nothing-here").c_str(), (d + "/ttyACM-dangling").c_str()), 0);
    ASSERT_EQ(::symlink((d + "/ttyACM-loop-b").c_str(), (d + "/ttyACM-loop-a").c_str()), 0);
    ASSERT_EQ(::symlink((d + "/ttyACM-loop-a").c_str(), (d + "/ttyACM-loop-b").c_str()), 0);
    writeFile(dir.path() + "/a-file", "not a folder");
    FakeQuorvellane silent(d, "ttyACM-silent");
    silent.setSilent(true);
    silent.start();
    const std::string plugIn = "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.";
    struct Case {
        const char* what;
        QStringList arguments;
        std::string error;
    };
    const Case cases[] = {
        {"--port naming nothing", {"--port", dir.path() + "/ttyACM-gone"},
         d + "/ttyACM-gone does not exist. Check the name given with --port."},
        {"--port through a file", {"--port", dir.path() + "/a-file/ttyACM0"},
         d + "/a-file/ttyACM0 does not exist. Check the name given with --port."},
        {"--port naming a dangling link", {"--port", dir.path() + "/ttyACM-dangling"},
         d + "/ttyACM-dangling is a link that leads to nothing that exists. Check the name given with --port."},
        {"--port naming a link in a loop", {"--port", dir.path() + "/ttyACM-loop-a"},
         d + "/ttyACM-loop-a is a link that leads round in a loop and never to a node. Check the name given "
             "with --port."},
        {"--dev-dir naming nothing", {"--dev-dir", dir.path() + "/no-such-folder"},
         "There is no folder " + d + "/no-such-folder. Check the name given with --dev-dir."},
        {"--dev-dir naming a file", {"--dev-dir", dir.path() + "/a-file"},
         "There is no folder " + d + "/a-file. Check the name given with --dev-dir."},
        {"--port naming a silent node", {"--port", QString::fromStdString(silent.linkPath())},
         plugIn + "\n\n" + silent.linkPath() + " was asked for its version but stayed silent."},
        {"a folder with a silent node", at(silent, {}),
         plugIn + "\n\n" + silent.linkPath() + " was asked for its version but stayed silent."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult r = CliProcess::run(c.arguments + QStringList{"list"});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.outText(), "");
        EXPECT_EQ(r.errText(), c.error + "\n");
    }
}

// A relative --dev-dir is taken from the working directory: what list prints is still a full path
// that leads to the dongle from anywhere.
TEST(CliList, ARelativeDirectoryStillGivesFullPaths) {
    FakeQuorvellane fake;
    fake.start();
    const QString relative = QDir::current().relativeFilePath(QString::fromStdString(fake.directory()));
    ASSERT_FALSE(relative.startsWith('/')) << relative.toStdString();
    const CliResult r = CliProcess::run({"--dev-dir", relative, "list"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    const std::vector<std::string> printed = lines(r.out);
    ASSERT_EQ(printed.size(), 1u) << r.outText();
    const std::filesystem::path path(pathOf(printed[0]));
    EXPECT_TRUE(path.is_absolute()) << printed[0];
    EXPECT_EQ(path.filename(), std::filesystem::path(fake.linkPath()).filename());
    EXPECT_EQ(std::filesystem::canonical(path.parent_path()), std::filesystem::canonical(fake.directory()));

    // The same for --port.
    const QString relativePort = QDir::current().relativeFilePath(QString::fromStdString(fake.linkPath()));
    const CliResult only = CliProcess::run({"--port", relativePort, "list"});
    EXPECT_EQ(only.exitCode, 0) << only.errText();
    ASSERT_EQ(lines(only.out).size(), 1u) << only.outText();
    EXPECT_TRUE(std::filesystem::path(pathOf(lines(only.out)[0])).is_absolute()) << only.outText();
}

// Ctrl-C while discovery waits for a silent candidate: nothing is printed and the status says the
// command was stopped (128 + the signal), not that no dongle exists.
TEST(CliList, AnInterruptDuringDiscoveryEndsWithTheSignalsStatus) {
    FakeQuorvellane fake;
    fake.setSilent(true);
    fake.start();
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, {"list"})));
    ASSERT_TRUE(fake.waitForFrames(1, std::chrono::seconds(20))); // the version query of the probe
    cli.sendSignal(SIGINT);
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 128 + SIGINT);
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(r.errText(), "");
}

// Something that is not a serial device, named by --port: a settings file given by mistake, a
// FIFO, a device node of another kind. It is named as such and left exactly as it was: nothing is
// written into it, nothing is put in its place.
struct NotASerialDevice {
    const char* name;
    // Makes the thing at path; false (with the reason in skip) when this machine cannot.
    bool (*make)(const std::string& path, std::string& skip);
};

void PrintTo(const NotASerialDevice& c, std::ostream* os) {
    *os << c.name;
}

const QByteArray annaFile = "<?xml version=\"1.0\"?><VibrationSwitch OutputPath=\"Switch\"/>\n";

const NotASerialDevice notSerialDevices[] = {
    {"a settings file",
     [](const std::string& path, std::string&) {
         writeFile(QString::fromStdString(path), annaFile);
         return true;
     }},
    {"a FIFO", makeFifo},
    {"a character device", makeCharacterDevice},
};

class CliListNotASerialDevice : public ::testing::TestWithParam<NotASerialDevice> {};

TEST_P(CliListNotASerialDevice, IsNamedAndLeftIntact) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("anna.xml").toStdString();
    std::string skip;
    if (!GetParam().make(path, skip))
        GTEST_SKIP() << skip;
    // A reader on the FIFO, so that a write into it would go through and be seen.
    const int reader = openReader(path);
    ASSERT_GE(reader, 0);
    const Appearance before = appearanceOf(path);

    // list probes the node, read connects to it: both give the same answer.
    for (const char* command : {"list", "read"}) {
        SCOPED_TRACE(command);
        const CliResult r = CliProcess::run({"--port", QString::fromStdString(path), command});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.outText(), "");
        const std::string named = path + " is not a serial device.";
        EXPECT_EQ(r.errText().rfind(named, 0), 0u) << r.errText();
        EXPECT_EQ(r.errText().find(noDongleText), std::string::npos) << r.errText();
    }

    EXPECT_EQ(appearanceOf(path), before);
    const bool empty = fifoStayedEmpty(reader);
    if (S_ISFIFO(before.type)) {
        EXPECT_TRUE(empty) << "something was written into the FIFO";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CliListNotASerialDevice, ::testing::ValuesIn(notSerialDevices));

} // namespace
