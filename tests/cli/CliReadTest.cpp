#include "CliTestSupport.h"
#include "QuorvellaneXMLLoader.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <limits>
#include <ostream>
#include <sys/stat.h>

using namespace CliTestSupport;

namespace {

using OutputKey = QuorvellaneModelTypes::OutputKey;

// A device set up for long/short hums over the USB keyboard link: Tab for a short hum, F5 for a
// long one, clarity 0.3 and a cutoff of 25 counts (1.00 s).
DeviceSettings usbLongShortDevice() {
    DeviceSettings s;
    s.proto = 0;
    s.output = 0;
    s.hum.detect_mode = 3;
    // Mode 3 tells short hums from long ones. A settings file has a single cutoff, so both limits
    // hold the same count: 25 counts of 40 ms are 1.00 s.
    s.hum.max_short = 25;
    s.hum.min_long = 25;
    s.apThreshold = 0.3f;
    s.siThreshold = 0.3f;
    // The two bytes that are not zero are the USB HID key codes of Tab (0x2B, short hum) and F5
    // (0x3E, long hum).
    s.keys = {0x00, 0x2B, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00};
    return s;
}

// What usbLongShortDevice has to look like after it was read, written as a document and loaded
// again.
QuorvellaneSettings expectedSettings() {
    QuorvellaneSettings s;
    s.outputPath = QuorvellaneModelTypes::OutputPath::USBKeyboard;
    s.outputMode = QuorvellaneModelTypes::OutputMode::LongShort;
    s.longEnabled = true;
    s.shortEnabled = true;
    s.outputKeys.shortKey = OutputKey::Tab;
    s.outputKeys.longKey = OutputKey::F5;
    // The device bytes name just two keys; the direct key is expected to come back equal to the
    // long one.
    s.outputKeys.directKey = OutputKey::F5;
    // Clarity and cutoff need no more than two decimals, so their text forms 0.30 and 1.00 lose
    // nothing and the settings can be compared as a whole.
    s.clarity = 0.3f;
    s.cutoff = 1.0f;
    return s;
}

// The file holds the values with two decimals; compare what a load gives back.
void expectDocumentHoldsTheDevicesSettings(const QByteArray& document) {
    const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::loadFromBytes(document);
    ASSERT_TRUE(loaded.ok) << loaded.error() << "\n" << document.toStdString();
    EXPECT_EQ(loaded.settings, expectedSettings()) << document.toStdString();
    EXPECT_TRUE(document.contains("Sensitivity=\"0.30\"")) << document.toStdString();
    EXPECT_TRUE(document.contains("Cutoff=\"1.00\"")) << document.toStdString();
}

struct ReadArguments {
    QStringList args;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside
// ReadArguments. It makes a failing parameter appear as the command line it stands for.
void PrintTo(const ReadArguments& c, std::ostream* os) {
    *os << c.args.join(' ').toStdString();
}

class CliReadToStandardOutput : public ::testing::TestWithParam<ReadArguments> {};

TEST_P(CliReadToStandardOutput, PrintsOnlyTheSettingsFile) {
    FakeQuorvellane fake;
    fake.setSettings(usbLongShortDevice());
    fake.start();
    const CliResult r = CliProcess::run(at(fake, GetParam().args));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.errText(), "");
    // Ending in a line feed and containing exactly one means that the document is a single line
    // with nothing printed before or after it on lines of its own.
    ASSERT_TRUE(r.out.endsWith("\"/>\n")) << r.outText();
    EXPECT_EQ(r.out.count('\n'), 1) << r.outText();
    expectDocumentHoldsTheDevicesSettings(r.out);
    // Reading changes nothing on the device.
    EXPECT_EQ(fake.writeCount(), 0);
    // One letter per command frame, in order of arrival: the discovery probe and the version query
    // (both v), the status query (s), then the requests that read the settings. The exact
    // comparison fails on an extra, missing or reordered request.
    EXPECT_EQ(commandTypes(fake), "vvsxpdhk");
}

// Leaving the file out and naming it "-" must give the same result, so both forms go through the
// same test.
INSTANTIATE_TEST_SUITE_P(NoFileOrDash, CliReadToStandardOutput,
                         ::testing::Values(ReadArguments{{"read"}}, ReadArguments{{"read", "-"}}));

TEST(CliRead, WritesTheFileWholeAndLeavesNothingElse) {
    FakeQuorvellane fake;
    fake.setSettings(usbLongShortDevice());
    fake.start();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("device.xml");
    writeFile(target, "an older file that the read replaces");

    const CliResult r = CliProcess::run(at(fake, {"read", target}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.outText(), "");
    // Standard error names the file written, and nothing else.
    EXPECT_EQ(r.errText(), "The device's settings were written to \"" + target.toStdString() + "\".\n");
    expectDocumentHoldsTheDevicesSettings(readFile(target));
    // Written through a temporary file renamed over the target: no leftovers.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"device.xml"});

    // The file and standard output carry the same document; on the terminal it ends its line.
    const CliResult printed = CliProcess::run(at(fake, {"read"}));
    QByteArray document = readFile(target);
    if (!document.endsWith('\n'))
        document += '\n';
    EXPECT_EQ(printed.out, document);
}

// A file that cannot be written is named with the reason.
TEST(CliRead, AFileThatCannotBeWrittenExitsOne) {
    FakeQuorvellane fake;
    fake.start();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.xml"));
    const std::pair<QString, std::string> cases[] = {
        {dir.filePath("missing-folder/device.xml"), "No such folder"},
        {dir.filePath("folder.xml"), "Is a folder"},
    };
    for (const auto& [target, reason] : cases) {
        SCOPED_TRACE(target.toStdString());
        const CliResult r = CliProcess::run(at(fake, {"read", target}));
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.outText(), "");
        EXPECT_EQ(r.errText(),
                  "Could not write the settings file \"" + target.toStdString() + "\": " + reason + ".\n");
    }
}

struct ReadFailure {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; what they
    // need comes in through the fake.
    void (*setUp)(FakeQuorvellane&);
    // The expected message without its final line feed, which the test adds.
    std::string error;
};

const ReadFailure readFailures[] = {
    {"link down", [](FakeQuorvellane& f) { f.setLinkDown(true); },
     "Please ensure that your Quorvellane is turned on and in configuration mode."},
    {"hum duration refused",
     [](FakeQuorvellane& f) {
         f.setFault(QuorvellaneMessageType::MessageTypeHumDuration, FakeFault::ErrorFrame);
     },
     "Invalid response from dongle (Error code: QCHD/IV)"},
    {"keyboard refused",
     [](FakeQuorvellane& f) {
         f.setFault(QuorvellaneMessageType::MessageTypeKeyboardConfig, FakeFault::ErrorFrame);
     },
     "Invalid response from dongle (Error code: QCKC/IV)"},
    // A dongle that floods the line with other frames, or with zero bytes, and never answers: the
    // query ends at its one deadline, with what happened after the coded text.
    {"flood of foreign frames",
     [](FakeQuorvellane& f) {
         f.setFault(QuorvellaneMessageType::MessageTypeProtocolSelect, FakeFault::FloodForeign);
     },
     "Invalid message received from server.\n\n(Error code: QC/TC)\n\nThe device gave no answer within the "
     "time-out; an answer that comes later is not taken."},
    {"flood of zero bytes",
     [](FakeQuorvellane& f) {
         f.setFault(QuorvellaneMessageType::MessageTypeHumThresholds, FakeFault::FloodZeros);
     },
     "Invalid message received from server.\n\n(Error code: QC/TC)\n\nThe device gave no answer within the "
     "time-out; an answer that comes later is not taken."},
    {"silent after its version",
     [](FakeQuorvellane& f) { f.setFault(QuorvellaneMessageType::MessageTypeStatus, FakeFault::Silent); },
     "The device sent an unrecognized response.\n\n(Error code: VS/CC)\n\nThe dongle answered with its "
     "version, then gave no answer to the status query."},
};

TEST(CliRead, ADeviceFailureExitsOneWithTheWizardsText) {
    for (const ReadFailure& c : readFailures) {
        SCOPED_TRACE(c.name);
        // A new fake for each case keeps one case's fault from reaching the next. The fault is set
        // before start, so it is in force from the first frame.
        FakeQuorvellane fake;
        c.setUp(fake);
        fake.start();
        QTemporaryDir dir;
        const QString target = dir.filePath("device.xml");
        const CliResult r = CliProcess::run(at(fake, {"read", target}));
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.outText(), "");
        EXPECT_EQ(r.errText(), c.error + "\n");
        // Settings read before the failure must not end up in a partial file.
        EXPECT_FALSE(QFile::exists(target));
    }
}

TEST(CliRead, WithoutADongleExitsOne) {
    QTemporaryDir empty;
    // An empty directory stands in for the device directory, so a real dongle plugged into the
    // test machine does not change the outcome.
    const CliResult r = CliProcess::run({"--dev-dir", empty.path(), "read"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(r.errText(), noDongleText + "\n");
}

// With two dongles the commands that talk to one refuse to choose: they list both and say how to
// name one, and nothing is connected to; with --port the named one is used.
TEST(CliRead, WithTwoDonglesRefusesToChooseAndListsThem) {
    QTemporaryDir dir;
    // Both fakes put their links into one directory, so a single --dev-dir makes discovery find
    // two dongles.
    FakeQuorvellane first(dir.path().toStdString(), "ttyACM-fake0");
    FakeQuorvellane second(dir.path().toStdString(), "ttyACM-fake1");
    first.setSettings(usbLongShortDevice());
    second.setSettings(usbLongShortDevice());
    first.start();
    second.start();
    // A settings file to program, read from the first one by name.
    QTemporaryDir files;
    const QString file = files.filePath("settings.xml");
    // program needs a settings file that exists, or it could fail for a reason other than the two
    // dongles. Naming the port avoids the choice this test is about.
    ASSERT_EQ(CliProcess::run({"--port", QString::fromStdString(first.linkPath()), "read", file}).exitCode,
              0);
    // The read above did connect to the first fake. Its frames have to go, or the check for status
    // queries after the loop would find that one.
    first.clearReceived();
    for (const char* command : {"read", "program", "monitor"}) {
        SCOPED_TRACE(command);
        QStringList arguments{"--dev-dir", dir.path(), command};
        // program and monitor need one more argument, and without it they could be turned down
        // before they look for a dongle; read can do without.
        if (std::string(command) == "program")
            arguments << file;
        if (std::string(command) == "monitor")
            arguments << "clarity";
        const CliResult r = CliProcess::run(arguments);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.outText(), "");
        const std::string err = r.errText();
        EXPECT_NE(err.find("Several dongles were found:"), std::string::npos) << err;
        EXPECT_NE(err.find(first.linkPath()), std::string::npos) << err;
        EXPECT_NE(err.find(second.linkPath()), std::string::npos) << err;
        EXPECT_NE(err.find("--port"), std::string::npos) << err;
    }
    // Discovery sends a version query to a candidate, while the status query (s) comes with the
    // connect. No s frame therefore means that no connect was begun, even though both dongles may
    // have been probed.
    EXPECT_TRUE(commandsOfType(first, 's').empty() && commandsOfType(second, 's').empty())
        << "no dongle was connected to";

    const CliResult named = CliProcess::run({"--port", QString::fromStdString(second.linkPath()), "read"});
    ASSERT_TRUE(named.finished);
    EXPECT_EQ(named.exitCode, 0);
    expectDocumentHoldsTheDevicesSettings(named.out);
    // The second fake's record was never cleared, but the check above found no s in it, so this
    // single one belongs to the run with --port.
    EXPECT_EQ(commandsOfType(second, 's').size(), 1u);
}

// Ctrl-C while connecting: no settings file (and nothing on standard output), and the status of
// the signal (128 + its number).
TEST(CliRead, AnInterruptBeforeTheSettingsAreWrittenWritesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("device.xml");
    // One case names a file and the other prints, each with a different signal. The expected
    // statuses are 128 + 2 = 130 for SIGINT and 128 + 15 = 143 for SIGTERM.
    const std::pair<QStringList, int> cases[] = {{{"read", target}, SIGINT}, {{"read"}, SIGTERM}};
    for (const auto& [args, signalNumber] : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        FakeQuorvellane fake;
        fake.setSettings(usbLongShortDevice());
        // Slow answers keep the connect under way long enough to interrupt it.
        fake.setAnswerDelay(std::chrono::milliseconds(300));
        fake.start();
        CliProcess cli;
        ASSERT_TRUE(cli.start(at(fake, args)));
        // A whole read sends eight command frames, so after the third one the program is inside
        // the connect, with settings still to be fetched. Waiting for frames ties the signal to
        // that point and not to a guessed time.
        ASSERT_TRUE(fake.waitForFrames(3, std::chrono::seconds(20))); // probe, version, status
        cli.sendSignal(signalNumber);
        const CliResult r = cli.finish();
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 128 + signalNumber);
        EXPECT_EQ(r.outText(), "");
        EXPECT_EQ(r.errText(), "Interrupted; no settings file was written.\n");
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(fake.writeCount(), 0);
    }
}

TEST(CliRead, VerboseSendsTheDiagnosticLinesToStandardErrorOnly) {
    FakeQuorvellane fake;
    fake.setSettings(usbLongShortDevice());
    fake.start();
    // The run without --verbose is the baseline: the option may add lines to standard error but
    // must leave the document unchanged to the byte.
    const CliResult quiet = CliProcess::run(at(fake, {"read"}));
    const CliResult verbose = CliProcess::run(at(fake, {"--verbose", "read"}));
    ASSERT_TRUE(verbose.finished);
    EXPECT_EQ(verbose.exitCode, 0);
    EXPECT_EQ(quiet.errText(), "");
    EXPECT_EQ(verbose.out, quiet.out);
    const std::vector<std::string> diagnostics = lines(verbose.err);
    // Looks for a complete line and ignores its position, so other diagnostics may come before,
    // between or after the expected ones.
    auto has = [&](const std::string& line) {
        return std::find(diagnostics.begin(), diagnostics.end(), line) != diagnostics.end();
    };
    EXPECT_TRUE(has("Have device(s) : [\"" + fake.linkPath() + "\"]")) << verbose.errText();
    EXPECT_TRUE(has("Connected. Going to read settings")) << verbose.errText();
    EXPECT_TRUE(has("Successful connection!")) << verbose.errText();
}

struct NotAFile {
    const char* name;
    // Creates the thing at path, or returns false and puts the reason into skip.
    bool (*make)(const std::string& path, std::string& skip);
};

void PrintTo(const NotAFile& c, std::ostream* os) {
    *os << c.name;
}

class CliReadIntoNotAFile : public ::testing::TestWithParam<NotAFile> {};

// A settings file replaces a file. Named a FIFO or a device node, read neither pours the document
// into it nor puts a file in its place.
TEST_P(CliReadIntoNotAFile, FailsAndLeavesItIntact) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string target = dir.filePath("device.xml").toStdString();
    std::string skip;
    if (!GetParam().make(target, skip))
        GTEST_SKIP() << skip;
    const int reader = openReader(target);
    ASSERT_GE(reader, 0);
    const Appearance before = appearanceOf(target);

    FakeQuorvellane fake;
    fake.setSettings(usbLongShortDevice());
    fake.start();
    const CliResult r = CliProcess::run(at(fake, {"read", QString::fromStdString(target)}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(r.errText(), "Could not write the settings file \"" + target + "\": Not a regular file.\n");
    EXPECT_EQ(appearanceOf(target), before);
    const bool empty = fifoStayedEmpty(reader);
    if (S_ISFIFO(before.type)) {
        EXPECT_TRUE(empty) << "the document was written into the FIFO";
    }
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"device.xml"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, CliReadIntoNotAFile,
                         ::testing::Values(NotAFile{"a FIFO", makeFifo},
                                           NotAFile{"a character device", makeCharacterDevice}));

// A device that holds values a settings file cannot carry (a threshold that is not a number, a
// cutoff of 2621.40 s): read names each value it changed, on standard error, and writes a file
// that loads and programs a second device.
TEST(CliRead, NamesTheValuesItBroughtIntoRangeAndWritesAFileThatPrograms) {
    DeviceSettings odd = usbLongShortDevice();
    odd.apThreshold = std::numeric_limits<float>::quiet_NaN();
    odd.siThreshold = std::numeric_limits<float>::quiet_NaN();
    odd.hum.max_short = 65535;
    odd.hum.min_long = 65535;
    FakeQuorvellane first;
    first.setSettings(odd);
    first.start();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("first.xml");

    auto expectAdjustments = [](const CliResult& r, const std::vector<std::string>& notes) {
        ASSERT_EQ(notes.size(), 2u) << r.errText();
        const std::string cutoff = "Cutoff read from the device is ";
        const std::string sensitivity = "Sensitivity read from the device is nan";
        const auto cutoffNote = std::find_if(notes.begin(), notes.end(),
                                             [&](const std::string& n) { return n.rfind(cutoff, 0) == 0; });
        const auto sensitivityNote = std::find_if(
            notes.begin(), notes.end(), [&](const std::string& n) { return n.rfind(sensitivity, 0) == 0; });
        ASSERT_NE(cutoffNote, notes.end()) << r.errText();
        ASSERT_NE(sensitivityNote, notes.end()) << r.errText();
        EXPECT_NE(cutoffNote->find("2621.40"), std::string::npos) << *cutoffNote;
        EXPECT_NE(cutoffNote->find("; 3.00 is used."), std::string::npos) << *cutoffNote;
        EXPECT_NE(sensitivityNote->find("; 0.50 is used."), std::string::npos) << *sensitivityNote;
    };

    const CliResult toFile = CliProcess::run(at(first, {"read", file}));
    ASSERT_TRUE(toFile.finished);
    EXPECT_EQ(toFile.exitCode, 0) << toFile.errText();
    EXPECT_EQ(toFile.outText(), "");
    // The notes come first; the line that names the file written comes last.
    std::vector<std::string> fileNotes = lines(toFile.err);
    ASSERT_FALSE(fileNotes.empty());
    EXPECT_EQ(fileNotes.back(), "The device's settings were written to \"" + file.toStdString() + "\".");
    fileNotes.pop_back();
    expectAdjustments(toFile, fileNotes);

    // The same notes when the document goes to standard output, which carries nothing else.
    const CliResult toScreen = CliProcess::run(at(first, {"read"}));
    EXPECT_EQ(toScreen.exitCode, 0) << toScreen.errText();
    expectAdjustments(toScreen, lines(toScreen.err));
    QByteArray document = readFile(file);
    if (!document.endsWith('\n'))
        document += '\n';
    EXPECT_EQ(toScreen.out, document);

    const CliResult checked = CliProcess::run({"check", file});
    EXPECT_EQ(checked.exitCode, 0) << checked.errText();
    const std::vector<std::string> values = lines(checked.out);
    ASSERT_EQ(values.size(), 9u) << checked.outText();
    EXPECT_EQ(values[7], "Sensitivity: 0.50");
    EXPECT_EQ(values[8], "Cutoff: 3.00");

    FakeQuorvellane second;
    second.start();
    const CliResult programmed = CliProcess::run(at(second, {"program", file}));
    EXPECT_EQ(programmed.exitCode, 0) << programmed.errText();
    EXPECT_EQ(second.writeCount(), 1);
    EXPECT_FLOAT_EQ(second.storedSettings().apThreshold, 0.5f);
    EXPECT_EQ(second.storedSettings().hum.max_short, 75); // 3.00 s in counts of 40 ms
}

} // namespace
