// What each command does when it is told to stop: Ctrl-C (SIGINT), a termination request (SIGTERM)
// and the terminal or SSH connection going away (SIGHUP) all end it the same orderly way.
#include "CliTestSupport.h"

#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace CliTestSupport;

namespace {

// Bluetooth keys for short and long hums, clarity 0.30, cutoff 1.00 s.
const QByteArray settingsFile =
    "<?xml version=\"1.0\"?><VibrationSwitch OutputPath=\"BTKeyboard\" OutputMode=\"LongShort\" "
    "LongOutputEnabled=\"true\" ShortOutputEnabled=\"true\" LongOutputKey=\"F5\" ShortOutputKey=\"~2\" "
    "DirectOutputKey=\"Tab\" Sensitivity=\"0.30\" Cutoff=\"1.00\"/>";

// The nine values check prints for settingsFile.
const std::string settingsFileValues = "OutputPath: BTKeyboard\n"
                                       "OutputMode: LongShort\n"
                                       "LongOutputEnabled: true\n"
                                       "ShortOutputEnabled: true\n"
                                       "LongOutputKey: F5\n"
                                       "ShortOutputKey: ~2\n"
                                       "DirectOutputKey: Tab\n"
                                       "Sensitivity: 0.30\n"
                                       "Cutoff: 1.00\n";

class CliSignal : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("settings.xml");
        writeFile(file, settingsFile);
    }

    int signalNumber() const { return GetParam(); }

    QTemporaryDir dir;
    QString file;
};

TEST_P(CliSignal, ListStoppedDuringDiscoveryPrintsNothingAndEndsWithTheSignalsStatus) {
    FakeQuorvellane fake;
    fake.setSilent(true); // the probe waits for an answer that never comes
    fake.start();
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, {"list"})));
    ASSERT_TRUE(fake.waitForFrames(1, std::chrono::seconds(20)));
    cli.sendSignal(signalNumber());
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished) << "killed by the signal or still running";
    EXPECT_EQ(r.exitCode, 128 + signalNumber());
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(r.errText(), "");
}

TEST_P(CliSignal, ReadStoppedWhileConnectingWritesNoFile) {
    const QString target = dir.filePath("device.xml");
    FakeQuorvellane fake;
    fake.setAnswerDelay(std::chrono::milliseconds(300)); // keeps the connect under way
    fake.start();
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, {"read", target})));
    ASSERT_TRUE(fake.waitForFrames(3, std::chrono::seconds(20))); // probe, version, status
    cli.sendSignal(signalNumber());
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished) << "killed by the signal or still running";
    EXPECT_EQ(r.exitCode, 128 + signalNumber());
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(r.errText(), "Interrupted; no settings file was written.\n");
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(fake.writeCount(), 0);
}

TEST_P(CliSignal, ProgramStoppedBeforeTheWriteProgramsNothing) {
    FakeQuorvellane fake;
    fake.setAnswerDelay(std::chrono::milliseconds(300));
    fake.start();
    const DeviceSettings before = fake.storedSettings();
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, {"program", file})));
    ASSERT_TRUE(fake.waitForFrames(3, std::chrono::seconds(20)));
    cli.sendSignal(signalNumber());
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished) << "killed by the signal or still running";
    EXPECT_EQ(r.exitCode, 128 + signalNumber());
    EXPECT_EQ(r.errText(), "Interrupted; the device was not programmed.\n");
    EXPECT_EQ(fake.writeCount(), 0);
    EXPECT_EQ(fake.storedSettings(), before);
    // The connect's settings read, and not one command of the write.
    EXPECT_EQ(commandTypes(fake), "vvsxpdhk");
}

TEST_P(CliSignal, ProgramStoppedDuringTheWriteFinishesItAndReportsTheResult) {
    FakeQuorvellane fake;
    // Keeps the write under way; the rest of it then gets one read time-out, which nine answers of
    // 0.1 s leave room for.
    fake.setAnswerDelay(std::chrono::milliseconds(100));
    fake.start();
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, {"program", file})));
    ASSERT_TRUE(cli.waitForErrorText("Programming the device: 1 of 5", 30000));
    cli.sendSignal(signalNumber());
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished) << "killed by the signal or still running";
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_NE(r.errText().find("Interrupted: finishing the write that is under way"), std::string::npos)
        << r.errText();
    EXPECT_NE(
        r.errText().find("The device was programmed with the settings of \"" + file.toStdString() + "\"."),
        std::string::npos)
        << r.errText();
    // The fresh read for the backup, then the whole Bluetooth write sequence went out, ending with
    // the store command, and the device keeps the file's values.
    EXPECT_EQ(commandTypes(fake), "vvsxpdhkxpdhkxdyhkwxdhk");
    EXPECT_EQ(fake.writeCount(), 1);
    const DeviceSettings stored = fake.storedSettings();
    EXPECT_EQ(stored, fake.settings());
    EXPECT_EQ(stored.proto, 1);           // Bluetooth
    EXPECT_EQ(stored.hum.detect_mode, 3); // short and long hums
    EXPECT_EQ(stored.hum.max_short, 25);  // 1.00 s in counts of 40 ms
    EXPECT_FLOAT_EQ(stored.apThreshold, 0.30f);
}

// A flood during the read of the settings: the read under way ends at its deadline, the signal
// changes nothing about that, and no file is written.
TEST_P(CliSignal, ReadStoppedDuringAFloodEndsWithTheReadsCode) {
    const QString target = dir.filePath("device.xml");
    FakeQuorvellane fake;
    fake.setFault(QuorvellaneMessageType::MessageTypeProtocolSelect, FakeFault::FloodForeign);
    fake.start();
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, {"read", target})));
    ASSERT_TRUE(fake.waitForFrames(4, std::chrono::seconds(20))); // probe, version, status, 'x'
    cli.sendSignal(signalNumber());
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished) << "killed by the signal or still running";
    EXPECT_EQ(r.exitCode, 1) << r.errText();
    EXPECT_EQ(r.errText(), "Invalid message received from server.\n\n(Error code: QC/TC)\n\nThe device gave "
                           "no answer within the time-out; an answer that comes later is not taken.\n");
    EXPECT_FALSE(QFile::exists(target));
}

// A dongle that floods the line and never answers: the signal's "finishing the write" does not
// keep the program waiting; the write under way ends at its deadline with its step's code.
TEST_P(CliSignal, ProgramStoppedDuringAFloodEndsWithTheStepsCode) {
    for (FakeFault flood : {FakeFault::FloodForeign, FakeFault::FloodZeros}) {
        FakeQuorvellane fake;
        fake.setFaultOnSet(QuorvellaneMessageType::MessageTypeProtocolSelect, flood);
        fake.start();
        CliProcess cli;
        ASSERT_TRUE(cli.start(at(fake, {"program", file})));
        ASSERT_TRUE(cli.waitForErrorText("Programming the device: 0 of 5", 30000));
        cli.sendSignal(signalNumber());
        const CliResult r = cli.finish();
        ASSERT_TRUE(r.finished) << "killed by the signal or still running";
        EXPECT_EQ(r.exitCode, 1) << r.errText();
        EXPECT_EQ(afterBackupLine(r.errText()),
                  "Programming the device: 0 of 5\nInterrupted: finishing the write that is under way, so "
                  "that "
                  "the device is not left half-programmed.\nDisconnection during writing process. Your "
                  "changes "
                  "were not saved.\n\nError code: PS/TC\n");
        EXPECT_EQ(fake.writeCount(), 0);
    }
}

// A device that answers every command, each slowly though within the time-out: after the signal
// the rest of the write gets one read time-out, not one per command.
TEST_P(CliSignal, ProgramStoppedWhileASlowDeviceAnswersGetsOneTimeOut) {
    FakeQuorvellane fake;
    fake.setAnswerDelay(std::chrono::milliseconds(600)); // twelve exchanges would take 7.2 s
    fake.start();
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, {"program", file})));
    ASSERT_TRUE(cli.waitForErrorText("Programming the device: 0 of 5", 60000));
    cli.sendSignal(signalNumber());
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished) << "killed by the signal or still running";
    EXPECT_EQ(r.exitCode, 1) << r.errText();
    EXPECT_NE(r.errText().find("Interrupted: finishing the write that is under way"), std::string::npos)
        << r.errText();
    EXPECT_NE(r.errText().find("Disconnection during writing process."), std::string::npos) << r.errText();
    EXPECT_EQ(fake.writeCount(), 0);
}

// check does its work in one step; a signal that comes while it waits to print does not cut the
// result short or change its status.
TEST_P(CliSignal, CheckPrintsItsWholeResultAndItsOwnStatus) {
    CliProcess cli;
    cli.setOutputPipeFull(true); // the first line waits until this side reads
    ASSERT_TRUE(cli.start({"check", file}));
    ASSERT_TRUE(cli.waitForSignalsCaught({SIGINT, SIGTERM, SIGHUP}, 30000));
    cli.sendSignal(signalNumber());
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished) << "killed by the signal or still running";
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.errText(), "");
    ASSERT_GE(static_cast<size_t>(r.out.size()), cli.outputFill());
    EXPECT_EQ(r.out.mid(static_cast<qsizetype>(cli.outputFill())).toStdString(), settingsFileValues);
}

std::string signalName(const ::testing::TestParamInfo<int>& info) {
    switch (info.param) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    }
    return "signal" + std::to_string(info.param);
}

const auto stopSignals = ::testing::Values(SIGINT, SIGTERM, SIGHUP);

INSTANTIATE_TEST_SUITE_P(Signals, CliSignal, stopSignals, signalName);

// monitor, for each reading: the device's readings, what the command prints of them, and the
// stream requests the device gets.
struct InterruptedMonitor {
    const char* reading;
    void (*setUp)(FakeQuorvellane&);
    std::string line;            // what every printed line says
    size_t linesBeforeTheSignal; // printed before the signal is sent
    bool printedOnce;            // a hum is printed when it ends, not at each report of its length
    std::vector<int> autoTune;   // the stream's start and stop requests
};

void steadyClarity(FakeQuorvellane& fake) {
    fake.setClarity(0.5f);
}

// One hum of 1.00 s, whose length the device then keeps reporting.
void oneHum(FakeQuorvellane& fake) {
    fake.setHumLengths({{0}, {25}});
}

const InterruptedMonitor interruptedMonitors[] = {
    {"clarity", steadyClarity, "0.50", 3, false, {2, 0}},
    {"duration", oneHum, "1.00", 1, true, {}},
};

void PrintTo(const InterruptedMonitor& c, std::ostream* os) {
    *os << c.reading;
}

class CliMonitorInterrupted : public ::testing::TestWithParam<std::tuple<InterruptedMonitor, int>> {};

// The signal ends monitoring the orderly way: the stream stopped or the polling ended, nothing
// half printed, status 0, and the port closed and released.
TEST_P(CliMonitorInterrupted, StopsTheDeviceReleasesThePortAndEndsWithZero) {
    const auto& [c, signalNumber] = GetParam();
    FakeQuorvellane fake;
    c.setUp(fake);
    fake.start();
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, {"monitor", c.reading})));
    ASSERT_TRUE(cli.waitForOutputLines(static_cast<int>(c.linesBeforeTheSignal), 30000));
    if (c.printedOnce) {
        // The device reports the same length a few more times before the signal: none of those
        // reports is a hum of its own.
        ASSERT_TRUE(fake.waitForFrames(fake.receivedCount() + 4, std::chrono::milliseconds(30000)));
    }
    cli.sendSignal(signalNumber);
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished) << "killed by the signal or still running";
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.errText(), "");

    const std::vector<std::string> printed = lines(r.out);
    EXPECT_TRUE(r.out.endsWith('\n')) << r.outText();
    EXPECT_GE(printed.size(), c.linesBeforeTheSignal) << r.outText();
    if (c.printedOnce) {
        EXPECT_EQ(printed.size(), 1u) << r.outText();
    }
    for (const std::string& reading : printed)
        EXPECT_EQ(reading, c.line);
    EXPECT_EQ(autoTuneChannels(fake), c.autoTune);
    EXPECT_FALSE(fake.isStreaming());

    // Nothing reaches the device after the program ended: no query, no stream request.
    const size_t queries = commandsOfType(fake, 'l').size();
    EXPECT_FALSE(fake.waitForFrames(fake.receivedCount() + 1, std::chrono::milliseconds(200)));
    EXPECT_EQ(commandsOfType(fake, 'l').size(), queries);

    // The port was closed and released: the next run can have it at once.
    const CliResult again = CliProcess::run(at(fake, {"list"}));
    EXPECT_EQ(again.exitCode, 0) << again.errText();
}

std::string readingAndSignalName(const ::testing::TestParamInfo<std::tuple<InterruptedMonitor, int>>& info) {
    return std::string(std::get<0>(info.param).reading) + "_" +
           signalName(::testing::TestParamInfo<int>(std::get<1>(info.param), info.index));
}

INSTANTIATE_TEST_SUITE_P(Signals, CliMonitorInterrupted,
                         ::testing::Combine(::testing::ValuesIn(interruptedMonitors), stopSignals),
                         readingAndSignalName);

// nohup starts a program with SIGHUP ignored, so that it outlives the terminal: the command keeps
// that, and a hang-up does not end it.
TEST(CliSignalIgnored, UnderNohupAHangUpDoesNotEndMonitoring) {
    FakeQuorvellane fake;
    fake.setClarity(0.5f);
    fake.start();
    CliProcess cli;
    cli.setWrapper({"nohup"});
    ASSERT_TRUE(cli.start(at(fake, {"monitor", "clarity"})));
    ASSERT_TRUE(cli.waitForSignalsCaught({SIGINT, SIGTERM}, 30000));
    const std::optional<uint64_t> caught = cli.signalMask("SigCgt");
    const std::optional<uint64_t> ignored = cli.signalMask("SigIgn");
    ASSERT_TRUE(caught && ignored);
    const uint64_t hangUp = uint64_t{1} << (SIGHUP - 1);
    EXPECT_EQ(*caught & hangUp, 0u);
    EXPECT_NE(*ignored & hangUp, 0u);

    ASSERT_TRUE(cli.waitForOutputLines(2, 30000));
    cli.sendSignal(SIGHUP);
    // Readings go on coming after the hang-up (far more than were on their way when it came);
    // Ctrl-C still ends it the orderly way.
    ASSERT_TRUE(cli.waitForOutputLines(cli.outputLines() + 10, 30000));
    cli.sendSignal(SIGINT);
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(autoTuneChannels(fake), (std::vector<int>{2, 0}));
    EXPECT_FALSE(fake.isStreaming());
}

} // namespace
