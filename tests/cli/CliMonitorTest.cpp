#include "CliTestSupport.h"

#include <csignal>
#include <set>

#include <QTemporaryDir>

using namespace CliTestSupport;

namespace {

// The channel byte of an auto-tune request: 2 starts the stream, 0 stops it.
std::vector<int> autoTuneChannels(const FakeQuorvellane& fake) {
    std::vector<int> channels;
    for (const FakeQuorvellane::Frame& frame : commandsOfType(fake, 't'))
        channels.push_back(frame.size() > 4 ? frame[4] : -1);
    return channels;
}

TEST(CliMonitor, ClarityPrintsEachReadingForTheGivenSecondsThenStopsTheStream) {
    FakeQuorvellane fake;
    fake.setClaritySequence({0.25f, 0.75f, 0.125f});
    fake.start();
    const CliResult r = CliProcess::run(at(fake, {"monitor", "clarity", "--seconds", "1"}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.errText(), "");
    const std::vector<std::string> readings = lines(r.out);
    // 50 frames a second for a second; readings may be merged when they come faster than they
    // are shown, but a second gives plenty.
    EXPECT_GE(readings.size(), 5u) << r.outText();
    const std::set<std::string> allowed{"0.25", "0.75", "0.12"};
    for (const std::string& reading : readings)
        EXPECT_TRUE(allowed.count(reading)) << "unexpected line \"" << reading << "\"";
    EXPECT_EQ(autoTuneChannels(fake), (std::vector<int>{2, 0}));
    EXPECT_FALSE(fake.isStreaming());
}

TEST(CliMonitor, DurationPrintsOneLinePerHumInSeconds) {
    FakeQuorvellane fake;
    // The first answer only shows that the device is there; then two hums of 31 counts (1.24 s)
    // with silence between them, and one of 50 counts that the device keeps reporting.
    fake.setHumLengths({{0}, {31}, {31}, {0}, {31}, {0}, {50}});
    fake.start();
    const CliResult r = CliProcess::run(at(fake, {"monitor", "duration", "--seconds", "1"}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.outText(), "1.24\n1.24\n2.00\n");
    EXPECT_EQ(r.errText(), "");
    EXPECT_GE(commandsOfType(fake, 'l').size(), 7u);
}

class CliMonitorInterrupted : public ::testing::TestWithParam<int> {};

TEST_P(CliMonitorInterrupted, StopsPollingAndClosesThePort) {
    FakeQuorvellane fake;
    fake.setClarity(0.5f);
    fake.start();
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, {"monitor", "clarity"})));
    ASSERT_TRUE(cli.waitForOutputLines(3, 30000));
    cli.sendSignal(GetParam());
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.errText(), "");
    for (const std::string& reading : lines(r.out))
        EXPECT_EQ(reading, "0.50");
    EXPECT_EQ(autoTuneChannels(fake), (std::vector<int>{2, 0}));
    EXPECT_FALSE(fake.isStreaming());

    // The port was closed and released: the next run can have it at once.
    const CliResult again = CliProcess::run(at(fake, {"list"}));
    EXPECT_EQ(again.exitCode, 0) << again.errText();
}

INSTANTIATE_TEST_SUITE_P(Signals, CliMonitorInterrupted, ::testing::Values(SIGINT, SIGTERM));

TEST(CliMonitor, AReaderThatGoesAwayEndsMonitoringCleanly) {
    FakeQuorvellane fake;
    fake.setClarity(0.5f);
    fake.start();
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, {"monitor", "clarity"})));
    ASSERT_TRUE(cli.waitForOutputLines(2, 30000));
    cli.closeOutput(); // like `quorvellane-cli monitor clarity | head -2`
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished); // not killed by SIGPIPE
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.errText(), "");
    EXPECT_EQ(autoTuneChannels(fake), (std::vector<int>{2, 0}));
    EXPECT_FALSE(fake.isStreaming());
}

TEST(CliMonitor, DurationInterruptedStopsPolling) {
    FakeQuorvellane fake;
    fake.setHumLengths({{0}, {25}});
    fake.start();
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, {"monitor", "duration"})));
    ASSERT_TRUE(cli.waitForOutputLines(1, 30000));
    cli.sendSignal(SIGINT);
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.outText(), "1.00\n");
    // No query comes after the program ended.
    const size_t queries = commandsOfType(fake, 'l').size();
    EXPECT_FALSE(fake.waitForFrames(fake.receivedCount() + 1, std::chrono::milliseconds(200)));
    EXPECT_EQ(commandsOfType(fake, 'l').size(), queries);
}

TEST(CliMonitor, AClarityRequestTheDeviceRefusesExitsOne) {
    FakeQuorvellane fake;
    fake.setFault(QuorvellaneMessageType::MessageTypeAutoTune, FakeFault::ErrorFrame);
    fake.start();
    const CliResult r = CliProcess::run(at(fake, {"monitor", "clarity", "--seconds", "5"}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(r.errText(), "The device did not start sending clarity readings.\n");
    EXPECT_EQ(autoTuneChannels(fake), (std::vector<int>{2}));
}

TEST(CliMonitor, ADurationQueryThatIsNeverAnsweredExitsOne) {
    FakeQuorvellane fake;
    fake.setFault(QuorvellaneMessageType::MessageTypeLastHumDuration, FakeFault::Silent);
    fake.start();
    // The first query waits out the 2-second read time-out.
    const CliResult r = CliProcess::run(at(fake, {"monitor", "duration", "--seconds", "30"}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(r.errText(), "The device did not answer the hum duration query.\n");
    EXPECT_EQ(commandsOfType(fake, 'l').size(), 1u);
}

TEST(CliMonitor, WithoutADongleExitsOne) {
    QTemporaryDir empty;
    const CliResult r = CliProcess::run({"--dev-dir", empty.path(), "monitor", "clarity", "--seconds", "1"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(r.errText(), noDongleText + "\n");
}

} // namespace
