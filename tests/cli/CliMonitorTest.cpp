#include "CliTestSupport.h"

#include <csignal>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <QTemporaryDir>

using namespace CliTestSupport;

namespace {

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

// What a signal does to monitoring (each reading, each signal): CliMonitorInterrupted in
// CliSignalTest.cpp.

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

namespace {

struct Unplugged {
    const char* reading;
    bool withSeconds;
};

void PrintTo(const Unplugged& c, std::ostream* os) {
    *os << c.reading << (c.withSeconds ? " --seconds 600" : "");
}

class CliMonitorUnplugged : public ::testing::TestWithParam<Unplugged> {};

// A dongle pulled out in the middle of monitoring is a failure, whether or not a time was given:
// the readings stopped for good.
TEST_P(CliMonitorUnplugged, EndsWithTheLostConnectionTextAndStatusOne) {
    const Unplugged& c = GetParam();
    FakeQuorvellane fake;
    fake.setClarity(0.5f);
    fake.setHumLengths({{0}, {25}}, true); // a hum of 1.00 s on every other query
    fake.start();
    QStringList args{"monitor", c.reading};
    if (c.withSeconds)
        args << "--seconds"
             << "600";
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, args)));
    ASSERT_TRUE(cli.waitForOutputLines(2, 30000));
    fake.unplug();
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished) << "still running after the unplug";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errText(), lostConnectionText + "\n");
    const std::string expected = std::string(c.reading) == "clarity" ? "0.50" : "1.00";
    for (const std::string& reading : lines(r.out))
        EXPECT_EQ(reading, expected);
}

INSTANTIATE_TEST_SUITE_P(Readings, CliMonitorUnplugged,
                         ::testing::Values(Unplugged{"clarity", false}, Unplugged{"clarity", true},
                                           Unplugged{"duration", false}, Unplugged{"duration", true}));

class CliMonitorDurationRefused : public ::testing::TestWithParam<QStringList> {};

// A device that answers the hum duration query with an error frame never gives a reading.
TEST_P(CliMonitorDurationRefused, ExitsOneWithTheReason) {
    FakeQuorvellane fake;
    fake.setFault(QuorvellaneMessageType::MessageTypeLastHumDuration, FakeFault::ErrorFrame);
    fake.start();
    const CliResult r = CliProcess::run(at(fake, QStringList{"monitor", "duration"} + GetParam()));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.outText(), "");
    EXPECT_EQ(r.errText(), "The device did not answer the hum duration query.\n");
    // The refused first query ends it: no polling follows.
    EXPECT_EQ(commandsOfType(fake, 'l').size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutSeconds, CliMonitorDurationRefused,
                         ::testing::Values(QStringList{}, QStringList{"--seconds", "30"}));

struct ClosedReader {
    const char* name;
    void (*setUp)(FakeQuorvellane&);
    const char* reading;
    // Frames the fake has received once polling runs: the connect's eight, then the first
    // request of the polling worker (or two, for duration).
    size_t framesWhenPolling;
};

void PrintTo(const ClosedReader& c, std::ostream* os) {
    *os << c.name;
}

class CliMonitorClosedReader : public ::testing::TestWithParam<ClosedReader> {};

// `monitor ... | head -1`: once head has gone the command ends, also when it has nothing new to
// print (no hum for a long while, a stream that has gone quiet), and it ends cleanly.
TEST_P(CliMonitorClosedReader, EndsOnceStandardOutputIsClosedWithoutAnythingToPrint) {
    const ClosedReader& c = GetParam();
    FakeQuorvellane fake;
    c.setUp(fake);
    fake.start();
    CliProcess cli;
    ASSERT_TRUE(cli.start(at(fake, {"monitor", c.reading})));
    ASSERT_TRUE(fake.waitForFrames(c.framesWhenPolling, std::chrono::seconds(30)));
    cli.closeOutput();
    const CliResult r = cli.finish();
    ASSERT_TRUE(r.finished) << "still running with nobody reading";
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.errText(), "");
    EXPECT_FALSE(fake.isStreaming());
    if (std::string(c.reading) == "clarity") {
        EXPECT_EQ(autoTuneChannels(fake), (std::vector<int>{2, 0}));
    }
    // The port was released.
    const CliResult again = CliProcess::run(at(fake, {"list"}));
    EXPECT_EQ(again.exitCode, 0) << again.errText();
}

INSTANTIATE_TEST_SUITE_P(
    Readings, CliMonitorClosedReader,
    ::testing::Values(ClosedReader{.name = "duration without a hum",
                                   .setUp = [](FakeQuorvellane& f) { f.setHumLengths({{0}}); },
                                   .reading = "duration",
                                   .framesWhenPolling = 10},
                      ClosedReader{.name = "clarity at one reading in 1000 seconds",
                                   .setUp = [](FakeQuorvellane& f) { f.setStreamRate(0.001); },
                                   .reading = "clarity",
                                   .framesWhenPolling = 9}));

// Far more readings a second than the default 50: every one of them is printed, in order. The
// device cycles through 100 readings whose two-decimal forms all differ, so a reading left out
// shows as a line that does not follow its predecessor.
TEST(CliMonitor, ClarityPrintsEveryReadingAtAHighRate) {
    constexpr int cycle = 100;
    std::vector<float> sequence;
    for (int i = 0; i < cycle; ++i)
        sequence.push_back(static_cast<float>(i) / 100.0f + 0.003f); // prints as i / 100
    FakeQuorvellane fake;
    fake.setClaritySequence(sequence);
    fake.setStreamRate(2000);
    fake.start();
    const CliResult r = CliProcess::run(at(fake, {"monitor", "clarity", "--seconds", "1"}));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    EXPECT_EQ(r.errText(), "");

    auto indexOf = [](const std::string& line) {
        char expected[16];
        for (int i = 0; i < cycle; ++i) {
            std::snprintf(expected, sizeof expected, "%d.%02d", i / 100, i % 100);
            if (line == expected)
                return i;
        }
        return -1;
    };
    const std::vector<std::string> printed = lines(r.out);
    // More than a whole cycle, so that the check below also covers the wrap from 0.99 to 0.00.
    ASSERT_GT(printed.size(), static_cast<size_t>(cycle)) << r.outText();
    int gaps = 0;
    for (size_t i = 0; i < printed.size(); ++i) {
        const int index = indexOf(printed[i]);
        ASSERT_GE(index, 0) << "unexpected line \"" << printed[i] << "\"";
        if (i > 0 && index != (indexOf(printed[i - 1]) + 1) % cycle && ++gaps <= 5)
            ADD_FAILURE() << "line " << i << " is " << printed[i] << " after " << printed[i - 1];
    }
    EXPECT_EQ(gaps, 0) << "of " << printed.size() << " lines";
    EXPECT_EQ(autoTuneChannels(fake), (std::vector<int>{2, 0}));
}

// A time longer than an int of milliseconds holds (about 24.8 days) is waited for, not taken as
// "at once" or refused by the timer: monitoring runs until it is interrupted.
TEST(CliMonitor, AWeeksLongTimeKeepsMonitoring) {
    for (const char* seconds : {"604800", "2147484", "2678400"}) {
        SCOPED_TRACE(seconds);
        FakeQuorvellane fake;
        fake.setClarity(0.5f);
        fake.start();
        CliProcess cli;
        ASSERT_TRUE(cli.start(at(fake, {"monitor", "clarity", "--seconds", seconds})));
        ASSERT_TRUE(cli.waitForOutputLines(5, 30000));
        cli.sendSignal(SIGINT);
        const CliResult r = cli.finish();
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << r.errText();
        EXPECT_EQ(r.errText(), "");
        EXPECT_EQ(autoTuneChannels(fake), (std::vector<int>{2, 0}));
    }
}

} // namespace
