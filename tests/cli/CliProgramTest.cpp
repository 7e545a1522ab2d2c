/*
 * Runs the real executable's program command against a fake dongle and checks three things
 * together: the exit status, the exact text on both output streams, and what the fake received and
 * stored. The fixture writes a valid settings file for each test, and a test sets the fake's
 * faults or delays before starting it and launching the command. The successful path is connect,
 * backup read, five setting commands, store command, read-back. The failure tables break that path
 * at chosen steps, and the last tests send a signal before or during the write. Expected texts are
 * compared whole in most tests, so a changed message or an extra progress line fails them.
 */
#include "CliTestSupport.h"

#include <QTemporaryDir>

#include <csignal>
#include <ostream>

using namespace CliTestSupport;

namespace {

// Bluetooth keys for short and long hums: "~2" and "F5", clarity 0.30, cutoff 1.00 s.
const QByteArray bluetoothLongShortFile =
    "<?xml version=\"1.0\"?><VibrationSwitch OutputPath=\"BTKeyboard\" OutputMode=\"LongShort\" "
    "LongOutputEnabled=\"true\" ShortOutputEnabled=\"true\" LongOutputKey=\"F5\" ShortOutputKey=\"~2\" "
    "DirectOutputKey=\"Tab\" Sensitivity=\"0.30\" Cutoff=\"1.00\"/>";

// The number counts the commands already answered, so five commands give six lines. A failure in a
// command leaves the output at the count before it: the relay command is the third, so its
// failures end at "2 of 5".
const std::string progressLines = "Programming the device: 0 of 5\n"
                                  "Programming the device: 1 of 5\n"
                                  "Programming the device: 2 of 5\n"
                                  "Programming the device: 3 of 5\n"
                                  "Programming the device: 4 of 5\n"
                                  "Programming the device: 5 of 5\n";
// Once the device stored them, the settings are read back.
const std::string readBackLine = "Reading the settings back from the device to check them\n";

// GoogleTest builds a new fixture for each test and each parameter, so a test may overwrite the
// settings file without affecting another.
class CliProgram : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so no test starts the program
    // without a directory to put its file in.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("settings.xml");
        writeFile(file, bluetoothLongShortFile);
    }

    // Holds only for a fake that was given the fixture's own file and obeyed exactly one store
    // command. The single Sensitivity value must reach both thresholds, and the single Cutoff must
    // reach both hum limits: 1.00 s / 0.04 s = 25 counts.
    void expectProgrammedFromTheFile(const FakeQuorvellane& fake) {
        const DeviceSettings s = fake.storedSettings();
        EXPECT_EQ(fake.writeCount(), 1);
        EXPECT_EQ(s.proto, 1);           // Bluetooth
        EXPECT_EQ(s.hum.detect_mode, 3); // short and long hums
        EXPECT_EQ(s.hum.max_short, 25);  // 1.00 s in counts of 40 ms
        EXPECT_EQ(s.hum.min_long, 25);
        EXPECT_EQ(s.hum.hold_on, 4);
        EXPECT_FLOAT_EQ(s.apThreshold, 0.30f);
        EXPECT_FLOAT_EQ(s.siThreshold, 0.30f);
        EXPECT_EQ(s.keys, (std::array<uint8_t, 8>{0x02, 0x35, 0x80, 0x1F, 0x00, 0x3E, 0x00, 0x00}));
        // What was stored must also equal the device's current settings, so a value that reached
        // only one of the two is noticed.
        EXPECT_EQ(s, fake.settings());
    }

    // Deletes the directory and everything in it when the fixture is destroyed.
    QTemporaryDir dir;
    QString file;
};

// The expected command string splits into vvsxpdhk for the connect, xpdhk for the backup read,
// xdyhk for the five setting commands, w for the store and xdhk for the read-back, 23 commands in
// all. Moving, adding or dropping a single command changes the string.
TEST_F(CliProgram, SendsTheFilesSettingsAndStoresThem) {
    FakeQuorvellane fake;
    fake.start();
    const CliResult r = CliProcess::run(at(fake, {"program", file}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(afterBackupLine(r.errText()), progressLines + readBackLine + "The device was programmed with the settings of "
                                                          "\"" +
                               file.toStdString() + "\".\n");
    expectProgrammedFromTheFile(fake);
    // Connect (probe, version, status, the settings read), the fresh read for the backup, then the
    // Bluetooth write sequence.
    EXPECT_EQ(commandTypes(fake), "vvsxpdhkxpdhkxdyhkwxdhk");
}

// One step of the write that goes wrong, with what the user is then told. Nothing may have been
// stored in any of these cases.
struct WriteFailure {
    QuorvellaneMessageType refused;
    FakeFault fault;
    // The part of the code before the slash names the step. The part after it tells how the step
    // failed: SC for an error frame, TC for a lost connection or no usable answer, RB for a value
    // that reads back differently.
    std::string error;
    std::string progress; // the progress lines printed before the failure
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. The enumerator's value is itself the command letter, and every fault other than Unplug
// prints as refused.
void PrintTo(const WriteFailure& c, std::ostream* os) {
    *os << static_cast<char>(c.refused) << (c.fault == FakeFault::Unplug ? " unplugged" : " refused");
}

// WithParamInterface is used rather than TestWithParam because CliProgram already derives from
// ::testing::Test, and a second such base would be ambiguous.
class CliProgramFailure : public CliProgram, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(CliProgramFailure, ExitsOneWithTheCodedText) {
    const WriteFailure& c = GetParam();
    FakeQuorvellane fake;
    // Connecting never sends these types, so the read succeeds and the write meets the fault.
    fake.setFault(c.refused, c.fault);
    fake.start();
    // Taken before the run, so that the comparison at the end shows the stored settings unchanged
    // even though some commands had already been accepted.
    const DeviceSettings before = fake.storedSettings();
    const CliResult r = CliProcess::run(at(fake, {"program", file}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(afterBackupLine(r.errText()), c.progress + c.error + "\n");
    EXPECT_EQ(fake.writeCount(), 0);
    EXPECT_EQ(fake.storedSettings(), before);
}

// The relay step appears twice, once answered with an error frame and once cut off, because the
// same step must give a different code and text for each. A refused store comes after all five
// commands, so its progress is complete, but no read-back line follows.
INSTANTIATE_TEST_SUITE_P(
    RefusedSteps, CliProgramFailure,
    ::testing::Values(
        WriteFailure{.refused = QuorvellaneMessageType::MessageTypeRelayConfig,
                     .fault = FakeFault::ErrorFrame,
                     .error = "Failed to write instruction to device.\n\nError code: RC/SC",
                     .progress = "Programming the device: 0 of 5\nProgramming the device: 1 of 5\n"
                                 "Programming the device: 2 of 5\n"},
        WriteFailure{.refused = QuorvellaneMessageType::MessageTypeWriteSettings,
                     .fault = FakeFault::ErrorFrame,
                     .error = "Failed to write instruction to device.\n\nError code: WS/SC",
                     .progress = progressLines},
        WriteFailure{.refused = QuorvellaneMessageType::MessageTypeRelayConfig,
                     .fault = FakeFault::Unplug,
                     .error = "Disconnection during writing process. Your changes were not saved.\n\n"
                              "Error code: RC/TC",
                     .progress = "Programming the device: 0 of 5\nProgramming the device: 1 of 5\n"
                                 "Programming the device: 2 of 5\n"}));

// A device that does not take the settings is not reported as programmed: each way fails with its
// step's coded text and a line that says what happened.
struct NotTaken {
    const char* name;
    // Called before the fake starts. A plain function pointer is enough because the lambdas in the
    // table capture nothing.
    void (*setUp)(FakeQuorvellane&);
    std::string output; // standard error, whole
    int stores;         // store commands obeyed
};

void PrintTo(const NotTaken& c, std::ostream* os) {
    *os << c.name;
}

class CliProgramNotTaken : public CliProgram, public ::testing::WithParamInterface<NotTaken> {};

// The store count separates two kinds of failure: 1 when the device stored and the read-back then
// found a wrong value, 0 when the write ended before a store was obeyed.
TEST_P(CliProgramNotTaken, ExitsOneAndSaysWhatHappened) {
    const NotTaken& c = GetParam();
    FakeQuorvellane fake;
    c.setUp(fake);
    fake.start();
    const CliResult r = CliProcess::run(at(fake, {"program", file}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(afterBackupLine(r.errText()), c.output);
    EXPECT_EQ(fake.writeCount(), c.stores);
}

INSTANTIATE_TEST_SUITE_P(
    Device, CliProgramNotTaken,
    ::testing::Values(
        NotTaken{"threshold answered with the old values",
                 [](FakeQuorvellane& f) {
                     // The fault is limited to set commands because the connect and the backup
                     // read use the same message types as queries and have to succeed first. The
                     // old value in the answer does not stop the write, so only the read-back
                     // after the store reveals it.
                     f.setFaultOnSet(QuorvellaneMessageType::MessageTypeHumThresholds, FakeFault::KeepOld);
                 },
                 progressLines + readBackLine +
                     "Failed to write instruction to device.\n\nError code: HT/RB\n\nThe device did not keep "
                     "the new settings: it reads back threshold 0.50, not 0.30.\n",
                 1},
        NotTaken{"cutoff answered one byte short",
                 [](FakeQuorvellane& f) {
                     // Also found only by the read-back: 1.48 s is 37 counts of 40 ms, where the
                     // file asks for 25.
                     f.setFaultOnSet(QuorvellaneMessageType::MessageTypeHumDuration, FakeFault::PayloadShort);
                 },
                 progressLines + readBackLine +
                     "Failed to write instruction to device.\n\nError code: HD/RB\n\nThe device did not keep "
                     "the new settings: it reads back cutoff 1.48s, not 1.00s.\n",
                 1},
        NotTaken{"keys echoed",
                 [](FakeQuorvellane& f) {
                     // An echo of the command does not count as its answer. The keys are the fifth
                     // command, so progress stops at "4 of 5" and the store command is never
                     // reached.
                     f.setFaultOnSet(QuorvellaneMessageType::MessageTypeKeyboardConfig,
                                     FakeFault::EchoCommand);
                 },
                 "Programming the device: 0 of 5\nProgramming the device: 1 of 5\nProgramming the device: 2 "
                 "of "
                 "5\nProgramming the device: 3 of 5\nProgramming the device: 4 of 5\nDisconnection during "
                 "writing process. Your changes were not saved.\n\nError code: KC/TC\n",
                 0},
        NotTaken{"store command unanswered",
                 [](FakeQuorvellane& f) {
                     // All five settings were answered, hence the full progress and the additional
                     // sentence about switching off. Without an answer to the store there is no
                     // read-back.
                     f.setFault(QuorvellaneMessageType::MessageTypeWriteSettings, FakeFault::Silent);
                 },
                 progressLines +
                     "Disconnection during writing process. Your changes were not saved.\n\nError code: "
                     "WS/TC\n\nThe device took every setting but did not answer the command to store them: "
                     "it "
                     "may not keep them once it is switched off.\n",
                 0},
        NotTaken{"flood of foreign frames from the first command",
                 [](FakeQuorvellane& f) {
                     // Frames that keep arriving but do not answer the command must not keep the
                     // program waiting for ever: the step still ends with the time-out code.
                     f.setFaultOnSet(QuorvellaneMessageType::MessageTypeProtocolSelect,
                                     FakeFault::FloodForeign);
                 },
                 "Programming the device: 0 of 5\nDisconnection during writing process. Your changes were "
                 "not "
                 "saved.\n\nError code: PS/TC\n",
                 0},
        NotTaken{"flood of zero bytes from the third command",
                 [](FakeQuorvellane& f) {
                     // The same for bytes that form no answer at all, starting at the third
                     // command and therefore after "2 of 5".
                     f.setFaultOnSet(QuorvellaneMessageType::MessageTypeRelayConfig, FakeFault::FloodZeros);
                 },
                 "Programming the device: 0 of 5\nProgramming the device: 1 of 5\nProgramming the device: 2 "
                 "of "
                 "5\nDisconnection during writing process. Your changes were not saved.\n\nError code: "
                 "RC/TC\n",
                 0}));

// The file is checked in full before any contact with the device. One fake serves all the cases,
// so the count at the end covers every run.
TEST_F(CliProgram, ABrokenFileIsReportedBeforeTheDeviceIsTouched) {
    struct Case {
        QByteArray contents;
        std::string error;
    };
    // The first case lacks the keys, sensitivity and cutoff as well, yet only the missing short
    // enabled is reported: the first problem ends the check.
    const Case cases[] = {
        {"<VibrationSwitch OutputPath=\"Switch\" OutputMode=\"Direct\" LongOutputEnabled=\"true\"/>",
         "Missing short enabled"},
        {"not xml at all", "Could not parse XML file. Possibly invalid syntax.\n" + file.toStdString() +
                               ", line 1, column 1: Start tag expected."},
        // A key that names none, or a number with a decimal comma, is not programmed as Space or 0.
        {"<VibrationSwitch OutputPath=\"Switch\" OutputMode=\"Direct\" LongOutputEnabled=\"true\" "
         "ShortOutputEnabled=\"false\" LongOutputKey=\"Enter\" ShortOutputKey=\"Space\" "
         "DirectOutputKey=\"Banana\" "
         "Sensitivity=\"0.50\" Cutoff=\"1.00\"/>",
         "Invalid direct output key: \"Banana\" is not a key name. Key names: Space, Enter, Tab, Shift+Tab, "
         "0, 1, 2, 3, "
         "4, ~1, ~2, ~3, ~4, [Up Arrow], [Down Arrow], [Left Arrow], [Right Arrow], F1, F2, F3, F4, F5, F6, "
         "F7, F8, F9, "
         "F10, F11, F12."},
        {"<VibrationSwitch OutputPath=\"Switch\" OutputMode=\"Direct\" LongOutputEnabled=\"true\" "
         "ShortOutputEnabled=\"false\" LongOutputKey=\"Enter\" ShortOutputKey=\"Space\" "
         "DirectOutputKey=\"F1\" "
         "Sensitivity=\"0,50\" Cutoff=\"1.00\"/>",
         "Invalid sensitivity: \"0,50\" \u2014 write the number with a point: 0.50"},
    };
    FakeQuorvellane fake;
    fake.start();
    for (const Case& c : cases) {
        writeFile(file, c.contents);
        const CliResult r = CliProcess::run(at(fake, {"program", file}));
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.outText(), "");
        EXPECT_EQ(r.errText(), c.error + "\n");
    }
    const CliResult missing = CliProcess::run(at(fake, {"program", dir.filePath("none.xml")}));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.errText(), "Could not load contents of XML file\n" +
                                     dir.filePath("none.xml").toStdString() + ": No such file.\n");
    // Not even the version query of a probe was sent, for the broken files or for the missing one.
    EXPECT_EQ(fake.receivedCount(), 0u);
}

TEST_F(CliProgram, WithoutADongleExitsOne) {
    // The settings file is valid here, so the failure can only come from finding no device.
    QTemporaryDir empty;
    const CliResult r = CliProcess::run({"--dev-dir", empty.path(), "program", file});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errText(), noDongleText + "\n");
}

// Once settings are being sent, an interrupt must not leave the device half programmed, so the
// command completes and exits with 0 rather than 128 plus the signal.
TEST_F(CliProgram, AnInterruptDuringTheWriteLetsItFinishAndReportsIt) {
    FakeQuorvellane fake;
    // Slow answers keep the write under way long enough to interrupt it; the rest of the write then
    // gets one read time-out, which nine answers of 0.1 s leave room for.
    fake.setAnswerDelay(std::chrono::milliseconds(100));
    fake.start();
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, {"program", file})));
    // After this line four setting commands, the store and four read-back queries remain: nine
    // answers, about 0.9 s, within the 2-second read time-out.
    ASSERT_TRUE(cli.waitForErrorText("Programming the device: 1 of 5", 30000));
    cli.sendSignal(SIGINT);
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_NE(r.errText().find("Interrupted: finishing the write that is under way"), std::string::npos)
        << r.errText();
    EXPECT_NE(r.errText().find("The device was programmed"), std::string::npos) << r.errText();
    expectProgrammedFromTheFile(fake);
}

TEST_F(CliProgram, AnInterruptBeforeTheWriteProgramsNothing) {
    FakeQuorvellane fake;
    // The connect takes a while; the interrupt comes while it runs.
    fake.setAnswerDelay(std::chrono::milliseconds(300));
    fake.start();
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, {"program", file})));
    // Five of the connect's eight commands are still to come, at least 1.5 s of answers, so the
    // signal arrives well before any write.
    ASSERT_TRUE(fake.waitForFrames(3, std::chrono::seconds(20))); // probe, version, status
    cli.sendSignal(SIGTERM);
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 128 + SIGTERM);
    // The whole of standard error is compared, so neither a backup line nor a progress line may
    // have been printed.
    EXPECT_EQ(r.errText(), "Interrupted; the device was not programmed.\n");
    EXPECT_EQ(fake.writeCount(), 0);
    // The connect runs to its end despite the signal, and neither the backup read nor a setting
    // command follows it.
    EXPECT_EQ(commandTypes(fake), "vvsxpdhk");
}

} // namespace
