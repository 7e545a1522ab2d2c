// The two calibration workers: clarity readings streamed by the device, hum lengths polled from
// it, and the stop handshake.
#include "DeviceTestSupport.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <thread>

using S = QuorvellaneSwitch;
using Type = QuorvellaneMessageType;

class DevicePolling : public DeviceTest {
protected:
    // The lines of each reading are written, as with --verbose.
    DevicePolling() : _wasDetailed(DiagnosticLog::setDetailed(true)) {}
    ~DevicePolling() override { DiagnosticLog::setDetailed(_wasDetailed); }

    int count(const std::string& line) const {
        const auto lines = log.lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    bool waitForTasksToEnd() {
        return waitUntil([&] { return sw.runningBackgroundTasks() == 0; }, 10s);
    }
    void pollDurations(const std::vector<HumLength>& lengths, const std::string& reading, bool line);
    // Waits, without running the GUI thread's queue, until the worker has taken no new reading for
    // a while.
    bool waitUntilReadingsStop() {
        uint64_t last = sw.clarityPostStats().readings;
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(100ms);
            const uint64_t now = sw.clarityPostStats().readings;
            if (now == last)
                return true;
            last = now;
        }
        return false;
    }

private:
    bool _wasDetailed = false;
};

TEST_F(DevicePolling, ClarityReadingsArePublishedUntilStopped) {
    connectAndClear();
    fake.setClaritySequence({0.25f, 0.75f});
    sw.beginClarityPolling();
    ASSERT_TRUE(waitUntil([&] { return sw.pollingState() == S::PollingState::clarity; }));
    ASSERT_TRUE(waitUntil([&] {
        const auto values = recorder.valuesOf("detectedClarity");
        return std::count(values.begin(), values.end(), "0.75") >= 2;
    }));
    EXPECT_TRUE(sw.bgIsProcessing());
    stopPollingAndWait();

    EXPECT_EQ(sw.pollingState(), S::PollingState::none);
    EXPECT_EQ(sw.detectedClarity(), 0.0);
    EXPECT_FALSE(sw.bgIsProcessing());
    EXPECT_TRUE(waitUntil([&] { return !fake.isStreaming(); }, 2s));
    EXPECT_EQ(fake.receivedFrames(), (std::vector<Bytes>{{99, 98, 116, 1, 2}, {99, 98, 116, 1, 0}}));
    const auto& events = recorder.events();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front(), "pollingState=clarity");
    EXPECT_EQ(events.back(), "detectedClarity=0.0");
    for (const std::string& value : recorder.valuesOf("detectedClarity"))
        EXPECT_TRUE(value == "0.25" || value == "0.75" || value == "0.0") << value;
    EXPECT_TRUE(log.contains("Starting clarity polling"));
    EXPECT_TRUE(log.contains("Device configured. Polling now."));
    EXPECT_TRUE(log.contains("Have a reading of 0.25"));
    EXPECT_TRUE(log.contains("Have a reading of 0.75"));
}

// Without --verbose the readings write no line of their own (several a second would fill the
// desktop's log); the lines of starting and stopping stay.
TEST_F(DevicePolling, WithoutDetailsTheReadingsWriteNoLines) {
    DiagnosticLog::setDetailed(false);
    connectAndClear();
    fake.setClaritySequence({0.25f, 0.75f});
    sw.beginClarityPolling();
    ASSERT_TRUE(waitUntil([&] {
        const auto values = recorder.valuesOf("detectedClarity");
        return std::count(values.begin(), values.end(), "0.75") >= 2;
    }));
    stopPollingAndWait();
    fake.setHumLengths({{0}, {31}});
    sw.beginDurationPolling();
    ASSERT_TRUE(waitUntil([&] {
        const auto values = recorder.valuesOf("detectedDuration");
        return std::find(values.begin(), values.end(), "1.24") != values.end();
    }));
    stopPollingAndWait();

    EXPECT_TRUE(log.contains("Starting clarity polling"));
    EXPECT_TRUE(log.contains("Device configured. Polling now."));
    EXPECT_FALSE(log.containsPrefix("Have a reading of"));
    EXPECT_FALSE(log.containsPrefix("Last hum duration was"));
}

TEST_F(DevicePolling, RejectedAutoTuneEndsQuietly) {
    connectAndClear();
    fake.setFault(Type::MessageTypeAutoTune, FakeFault::ErrorFrame);
    sw.beginClarityPolling();
    ASSERT_TRUE(waitForTasksToEnd());
    sw.mainQueue().drain();
    EXPECT_FALSE(sw.bgIsProcessing());
    EXPECT_EQ(sw.pollingState(), S::PollingState::none);
    EXPECT_TRUE(recorder.events().empty());
    EXPECT_EQ(typesOf(fake.receivedFrames()), "t");
    EXPECT_FALSE(log.contains("Device configured. Polling now."));
}

// Frames the worker cannot use are skipped without ending the loop: an answer of another type,
// one of a type that has no message class, and an error frame of type 't' (an invalid reading).
// Requests written beside the worker make the device put those answers into the stream.
TEST_F(DevicePolling, ClarityLoopSkipsFramesItCannotUse) {
    connectAndClear();
    fake.setClarity(0.25f);
    sw.beginClarityPolling();
    ASSERT_TRUE(waitUntil([&] { return !recorder.valuesOf("detectedClarity").empty(); }));
    const std::shared_ptr<SerialPort> line = QuorvellaneSwitchTestAccess::port(sw);
    ASSERT_TRUE(line);
    const std::vector<Bytes> requests = {
        {'c', 'b', 's', 0},    // status: answered with a frame of another type
        {'c', 'b', 'q', 0},    // a type nobody knows: refused with an error frame of type 'q'
        {'c', 'b', 't', 1, 7}, // a channel that does not exist: an error frame of type 't'
        {'c', 'b', 'l', 0},    // last hum duration: another type again
    };
    for (const Bytes& request : requests)
        ASSERT_EQ(line->writeData(request), static_cast<int>(request.size()));
    ASSERT_TRUE(fake.waitForFrames(1 + requests.size(), 2s));
    spinFor(100ms); // the answers are on their way through the stream
    fake.setClarity(0.5f);
    ASSERT_TRUE(waitUntil([&] {
        const auto values = recorder.valuesOf("detectedClarity");
        return std::find(values.begin(), values.end(), "0.5") != values.end();
    })) << "the loop ended at a frame it could not use";
    EXPECT_EQ(sw.pollingState(), S::PollingState::clarity);
    stopPollingAndWait();

    // Only the readings were published (an invalid 't' frame would have given 0.0), then the final 0.
    auto values = recorder.valuesOf("detectedClarity");
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), "0.0");
    values.pop_back();
    for (const std::string& value : values)
        EXPECT_TRUE(value == "0.25" || value == "0.5") << value;
    for (const std::string& logged : log.lines()) {
        if (logged.rfind("Have a reading of ", 0) == 0) {
            EXPECT_TRUE(logged == "Have a reading of 0.25" || logged == "Have a reading of 0.5") << logged;
        }
    }
}

// With no frames coming the loop notices the stop within one read time-out.
TEST_F(DevicePolling, ClarityStopIsNoticedWithoutFrames) {
    connectAndClear();
    fake.setStreamRate(0.05); // the first reading would come after 20 s
    sw.beginClarityPolling();
    ASSERT_TRUE(waitUntil([&] { return sw.pollingState() == S::PollingState::clarity; }));
    spinFor(300ms); // the worker now waits in its read
    const auto start = std::chrono::steady_clock::now();
    stopPollingAndWait();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3500ms);
    EXPECT_EQ(recorder.valuesOf("detectedClarity"), std::vector<std::string>{"0.0"});
    EXPECT_EQ(typesOf(fake.receivedFrames()), "tt");
}

// While the GUI thread is busy, readings keep arriving but at most one post waits for it: each
// newer reading replaces the waiting value. The final 0 still lands after that post.
TEST_F(DevicePolling, AtMostOneClarityPostWaitsForTheGuiThread) {
    connectAndClear();
    fake.setClaritySequence({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f});
    fake.setStreamRate(1000);
    sw.beginClarityPolling();
    ASSERT_TRUE(waitUntil([&] { return !recorder.valuesOf("detectedClarity").empty(); }));

    const auto before = sw.clarityPostStats();
    std::this_thread::sleep_for(300ms); // the GUI thread runs nothing meanwhile
    const auto during = sw.clarityPostStats();
    EXPECT_GT(during.readings - before.readings, 20u);
    EXPECT_LE(during.posts - before.posts, 1u);
    EXPECT_GT(during.replaced - before.replaced, 10u);
    EXPECT_EQ(during.maxPending, 1);

    // Quiet the stream first: a reading that arrived while the queue drains would be posted anew,
    // and rightly so, since the GUI thread took the waiting one.
    fake.setStreamRate(0.05);
    ASSERT_TRUE(waitUntilReadingsStop());
    const auto quiet = sw.clarityPostStats();
    EXPECT_LE(quiet.posts - before.posts, 1u);
    recorder.clear();
    sw.mainQueue().drain();
    EXPECT_EQ(recorder.events().size(), quiet.pending > 0 ? 1u : 0u) << "one post, however many readings";
    stopPollingAndWait();
    EXPECT_EQ(recorder.events().back(), "detectedClarity=0.0");
    EXPECT_EQ(sw.detectedClarity(), 0.0);
    EXPECT_EQ(sw.clarityPostStats().maxPending, 1);
    EXPECT_EQ(sw.clarityPostStats().pending, 0);
}

// Runs duration polling over hum lengths until three readings were published, then stops it.
void DevicePolling::pollDurations(const std::vector<HumLength>& lengths, const std::string& reading,
                                  bool line) {
    connectAndClear();
    fake.setHumLengths(lengths);
    size_t framesWhenPublished = 99;
    QObject::connect(&sw, &S::pollingStateChanged, &sw, [&](S::PollingState state) {
        if (state == S::PollingState::duration)
            framesWhenPublished = fake.receivedCount();
    });
    sw.beginDurationPolling();
    ASSERT_TRUE(waitUntil([&] { return recorder.valuesOf("detectedDuration").size() >= 3; }));
    stopPollingAndWait();

    EXPECT_EQ(framesWhenPublished, 0u) << "pollingState is published before the first query";
    const auto values = recorder.valuesOf("detectedDuration");
    EXPECT_EQ(values.front(), "0.0") << "after the first answer, which is discarded";
    EXPECT_EQ(values[1], reading);
    EXPECT_EQ(values.back(), "0.0");
    EXPECT_EQ(recorder.events().front(), "pollingState=duration");
    EXPECT_EQ(recorder.events().back(), "detectedDuration=0.0");
    EXPECT_EQ(log.contains("Last hum duration was " + reading + "s"), line);
    EXPECT_EQ(sw.detectedDuration(), 0.0);
    EXPECT_EQ(sw.pollingState(), S::PollingState::none);
    EXPECT_FALSE(sw.bgIsProcessing());
    const std::string types = typesOf(fake.receivedFrames());
    EXPECT_EQ(types, std::string(types.size(), 'l'));
    EXPECT_GE(types.size(), 3u);
}

TEST_F(DevicePolling, DurationReplyOf31UnitsPublishes124Seconds) {
    pollDurations({{0}, {31}}, "1.24", true);
}

TEST_F(DevicePolling, DurationReplyOfZeroPublishesZeroWithoutALine) {
    pollDurations({{0}}, "0.0", false);
}

TEST_F(DevicePolling, FailedFirstDurationQueryEndsPollingAtOnce) {
    connectAndClear();
    fake.setFault(Type::MessageTypeLastHumDuration, FakeFault::Unplug);
    sw.beginDurationPolling();
    ASSERT_TRUE(waitForTasksToEnd());
    sw.mainQueue().drain();
    EXPECT_TRUE(log.contains("Not a good start to duration polling"));
    EXPECT_EQ(recorder.valuesOf("pollingState"), (std::vector<std::string>{"duration", "none"}));
    EXPECT_EQ(recorder.valuesOf("detectedDuration"), std::vector<std::string>{"0.0"});
    EXPECT_FALSE(sw.bgIsProcessing());
    EXPECT_EQ(typesOf(fake.receivedFrames()), "l");
}

// After a failed start the worker ends, even when pollingState reads `duration` again by the time
// it looks (as when another worker has just published it): it must not go on polling the line
// with its flag already down, unseen by every wait.
TEST_F(DevicePolling, FailedDurationStartEndsEvenIfDurationIsPublishedAgain) {
    connectAndClear();
    fake.setFault(Type::MessageTypeLastHumDuration, FakeFault::Unplug);
    bool republished = false;
    QObject::connect(&sw, &S::pollingStateChanged, &sw, [&](S::PollingState state) {
        if (state == S::PollingState::none && !republished) {
            republished = true;
            sw.setPollingState(S::PollingState::duration); // what a worker started now publishes
        }
    });
    sw.beginDurationPolling();
    const bool ended = waitUntil([&] { return sw.runningBackgroundTasks() == 0; }, 3s);
    EXPECT_TRUE(republished);
    EXPECT_TRUE(ended) << "the worker went on polling after its failed start";
    EXPECT_TRUE(log.contains("Not a good start to duration polling"));
    EXPECT_FALSE(log.contains("Could not write my whole sequence.")) << "a query after the failed start";
    EXPECT_EQ(typesOf(fake.receivedFrames()), "l");
    sw.setPollingState(S::PollingState::none);
    EXPECT_TRUE(waitForTasksToEnd());
    sw.mainQueue().drain();
    EXPECT_EQ(sw.detectedDuration(), 0.0);
}

// The switch going away while a worker still polls (nobody stopped it) ends that worker instead of
// waiting for it forever; the clarity stream is switched off on the way.
TEST_F(DevicePolling, DestroyingTheSwitchEndsAWorkerStillPolling) {
    for (const bool clarity : {true, false}) {
        SCOPED_TRACE(clarity ? "clarity" : "duration");
        FakeQuorvellane device;
        device.start();
        auto other = std::make_unique<S>();
        other->setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
        ASSERT_EQ(connectAndWait(*other), std::optional<bool>(true));
        if (clarity)
            other->beginClarityPolling();
        else
            other->beginDurationPolling();
        const S::PollingState wanted = clarity ? S::PollingState::clarity : S::PollingState::duration;
        ASSERT_TRUE(waitUntil([&] { return other->pollingState() == wanted; }));
        spinFor(100ms);
        device.clearReceived();
        other.reset(); // hangs here if the worker is not stopped
        // The stop was written before the port closed; the device takes it in its own time (the
        // worker's wait for an answer may end at a stream frame already on its way).
        EXPECT_TRUE(waitUntil([&] { return !device.isStreaming(); }, 2s));
        if (clarity) {
            const auto frames = device.receivedFrames();
            ASSERT_FALSE(frames.empty());
            EXPECT_EQ(frames.back(), (Bytes{'c', 'b', 't', 1, 0}));
        }
    }
}

// Once the dongle is gone every query fails at once; the worker paces its passes instead of
// spinning, and still stops promptly.
TEST_F(DevicePolling, LostPortDoesNotMakeDurationPollingSpin) {
    connectAndClear();
    fake.setHumLengths({{25}});
    sw.beginDurationPolling();
    ASSERT_TRUE(waitUntil([&] { return recorder.valuesOf("detectedDuration").size() >= 2; }));
    fake.unplug();
    spinFor(200ms);
    log.clear();
    spinFor(1000ms);
    // About 25 passes a second; a spinning worker would make many thousands.
    EXPECT_LT(count("Could not write my whole sequence."), 60);
    const auto start = std::chrono::steady_clock::now();
    stopPollingAndWait();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    EXPECT_EQ(sw.detectedDuration(), 0.0);
}

TEST_F(DevicePolling, LostPortEndsClarityPollingPromptlyOnStop) {
    connectAndClear();
    sw.beginClarityPolling();
    ASSERT_TRUE(waitUntil([&] { return !recorder.valuesOf("detectedClarity").empty(); }));
    fake.unplug();
    spinFor(300ms);
    const auto start = std::chrono::steady_clock::now();
    stopPollingAndWait();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    EXPECT_EQ(recorder.events().back(), "detectedClarity=0.0");
    EXPECT_FALSE(sw.bgIsProcessing());
}

TEST_F(DevicePolling, OneWorkerAfterTheOther) {
    connectAndClear();
    fake.setHumLengths({{0}, {10}});
    sw.beginClarityPolling();
    ASSERT_TRUE(waitUntil([&] { return !recorder.valuesOf("detectedClarity").empty(); }));
    stopPollingAndWait();
    sw.beginDurationPolling();
    ASSERT_TRUE(waitUntil([&] {
        const auto values = recorder.valuesOf("detectedDuration");
        return std::find(values.begin(), values.end(), "0.4") != values.end();
    }));
    stopPollingAndWait();
    EXPECT_EQ(recorder.valuesOf("pollingState"),
              (std::vector<std::string>{"clarity", "none", "duration", "none"}));
    EXPECT_EQ(sw.detectedClarity(), 0.0);
    EXPECT_EQ(sw.detectedDuration(), 0.0);
    const std::string types = typesOf(fake.receivedFrames());
    EXPECT_EQ(types.substr(0, 3), "ttl");
}

TEST_F(DevicePolling, StopHelperReturnsAtOnceWhenNothingRuns) {
    bool done = false;
    sw.stopPolling([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(recorder.events().empty()) << "pollingState was none already";

    sw.setPollingState(S::PollingState::clarity); // as if the page had it, with no worker behind it
    recorder.clear();
    done = false;
    sw.stopPolling([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(recorder.events(), std::vector<std::string>{"pollingState=none"});
}

// The stop waits without blocking the GUI thread: other events keep running, and `done` comes
// only once the worker has cleared its flag.
TEST_F(DevicePolling, StopHelperKeepsTheGuiThreadRunning) {
    connectAndClear();
    fake.setStreamRate(0.05); // the worker sits in a read until its time-out
    sw.beginClarityPolling();
    ASSERT_TRUE(waitUntil([&] { return sw.pollingState() == S::PollingState::clarity; }));
    spinFor(300ms); // the worker now waits in its read
    bool done = false;
    bool flagClearWhenDone = false;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    sw.stopPolling([&] {
        done = true;
        flagClearWhenDone = !sw.bgIsProcessing();
    });
    EXPECT_FALSE(done);
    ASSERT_TRUE(waitUntil([&] { return done; }, 5s));
    EXPECT_TRUE(flagClearWhenDone);
    EXPECT_GT(ticks, 5);
    waitForTasksToEnd();
}

// A worker that has ended may still have its last values waiting in the GUI queue (it posts them,
// then lowers its flag): the stop's `done` comes only once the readings are shown back at 0, also
// when the flag was already down when the stop was asked for.
TEST_F(DevicePolling, StopIsDoneOnlyOnceTheWorkersLastValuesAreShown) {
    connectAndClear();
    for (const bool clarity : {true, false}) {
        SCOPED_TRACE(clarity ? "clarity" : "duration");
        if (clarity) {
            fake.setClaritySequence({0.6f});
            sw.beginClarityPolling();
        } else {
            fake.setHumLengths({{0}, {31}});
            sw.beginDurationPolling();
        }
        ASSERT_TRUE(waitUntil([&] { return (clarity ? sw.detectedClarity() : sw.detectedDuration()) > 0; }));
        sw.setPollingState(S::PollingState::none);
        // The GUI thread takes no events now, so the worker's last posts stay queued after it ends.
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (sw.bgIsProcessing() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        ASSERT_FALSE(sw.bgIsProcessing());
        double shownWhenDone = -1;
        sw.stopPolling([&] { shownWhenDone = clarity ? sw.detectedClarity() : sw.detectedDuration(); });
        EXPECT_EQ(shownWhenDone, 0.0);
        ASSERT_TRUE(waitForTasksToEnd());
    }
}

// A stop that comes right after a start, before the worker has even reached the device, waits for
// that worker, and the worker then does not start polling behind the stop's back.
TEST_F(DevicePolling, StopRightAfterStartWaitsForTheWorkerAndNothingKeepsPolling) {
    connectAndClear();
    for (const bool clarity : {true, false}) {
        SCOPED_TRACE(clarity ? "clarity" : "duration");
        fake.clearReceived();
        if (clarity)
            sw.beginClarityPolling();
        else
            sw.beginDurationPolling();
        bool done = false;
        sw.stopPolling([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }, 10s));
        EXPECT_FALSE(sw.bgIsProcessing());
        ASSERT_TRUE(waitForTasksToEnd());
        sw.mainQueue().drain();
        EXPECT_EQ(sw.pollingState(), S::PollingState::none);
        EXPECT_TRUE(waitUntil([&] { return !fake.isStreaming(); }, 2s));
        if (clarity) {
            // A stream that was switched on is switched off again.
            const std::string types = typesOf(fake.receivedFrames());
            EXPECT_TRUE(types.empty() || types == "tt") << types;
        }
        EXPECT_EQ(sw.detectedClarity(), 0.0);
        EXPECT_EQ(sw.detectedDuration(), 0.0);
    }
}

// While the GUI thread is busy the pending post must end up showing the newest reading, not the
// one that was waiting when the newer ones came.
TEST_F(DevicePolling, PendingClarityPostShowsTheNewestReading) {
    connectAndClear();
    fake.setClarity(0.25f);
    fake.setStreamRate(500);
    sw.beginClarityPolling();
    ASSERT_TRUE(waitUntil([&] { return !recorder.valuesOf("detectedClarity").empty(); }));

    // From here on the GUI thread runs nothing until the drain below.
    const auto readingsLogged = [&](const std::string& line) {
        const auto lines = log.lines();
        return std::count(lines.begin(), lines.end(), line);
    };
    const auto seenBefore = readingsLogged("Have a reading of 0.25");
    ASSERT_TRUE(
        waitUntilWithoutEvents([&] { return readingsLogged("Have a reading of 0.25") > seenBefore + 3; }));
    fake.setClarity(0.75f);
    ASSERT_TRUE(waitUntilWithoutEvents([&] { return readingsLogged("Have a reading of 0.75") >= 3; }));
    EXPECT_GT(sw.clarityPostStats().pending, 0) << "a post waits for the GUI thread";

    recorder.clear();
    sw.mainQueue().drain();
    ASSERT_FALSE(recorder.valuesOf("detectedClarity").empty());
    EXPECT_EQ(recorder.valuesOf("detectedClarity").front(), "0.75");
    EXPECT_EQ(sw.detectedClarity(), 0.75);
    stopPollingAndWait();
}

// Kept readings: every reading the worker got, in order, however few posts reached the GUI thread.
TEST_F(DevicePolling, KeptClarityReadingsHoldEveryReadingInOrder) {
    connectAndClear();
    const std::vector<float> sequence = {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f};
    fake.setClaritySequence(sequence);
    fake.setStreamRate(1000);
    sw.setKeepClarityReadings(true);
    std::vector<double> taken;
    QObject::connect(&sw, &S::detectedClarityChanged, &sw, [&] {
        const std::vector<double> more = sw.takeClarityReadings();
        taken.insert(taken.end(), more.begin(), more.end());
    });
    sw.beginClarityPolling();
    ASSERT_TRUE(waitUntil([&] { return !taken.empty(); }));
    std::this_thread::sleep_for(200ms); // many readings, one post
    ASSERT_TRUE(waitUntil([&] { return taken.size() > 100; }));
    stopPollingAndWait();

    const auto stats = sw.clarityPostStats();
    EXPECT_EQ(taken.size(), stats.readings) << "every reading was taken exactly once";
    EXPECT_LT(stats.posts, stats.readings) << "the readings were coalesced on their way";
    // The fake cycles through the sequence: each reading is the one after the previous.
    const auto indexOf = [&](double value) {
        return std::find(sequence.begin(), sequence.end(), static_cast<float>(value)) - sequence.begin();
    };
    ASSERT_LT(indexOf(taken.front()), static_cast<long>(sequence.size()));
    for (size_t i = 1; i < taken.size(); ++i)
        ASSERT_EQ(indexOf(taken[i]), (indexOf(taken[i - 1]) + 1) % static_cast<long>(sequence.size()))
            << "reading " << i << " of " << taken.size();

    sw.setKeepClarityReadings(false);
    EXPECT_TRUE(sw.takeClarityReadings().empty());
}

// Timed kept readings: the same readings, each with the moment it came, in time order and within
// the run.
TEST_F(DevicePolling, TimedKeptReadingsCarryTheirMomentInOrder) {
    connectAndClear();
    const std::vector<float> sequence = {0.125f, 0.25f, 0.375f, 0.5f};
    fake.setClaritySequence(sequence);
    fake.setStreamRate(500);
    sw.setKeepClarityReadings(true);
    std::vector<S::TimedClarityReading> taken;
    QObject::connect(&sw, &S::detectedClarityChanged, &sw, [&] {
        const auto more = sw.takeTimedClarityReadings();
        taken.insert(taken.end(), more.begin(), more.end());
    });
    const auto before = std::chrono::steady_clock::now();
    sw.beginClarityPolling();
    ASSERT_TRUE(waitUntil([&] { return taken.size() > 50; }));
    stopPollingAndWait();
    const auto after = std::chrono::steady_clock::now();
    EXPECT_EQ(taken.size(), sw.clarityPostStats().readings);
    EXPECT_GE(taken.front().at, before);
    EXPECT_LE(taken.back().at, after);
    for (size_t i = 1; i < taken.size(); ++i) {
        ASSERT_LE(taken[i - 1].at, taken[i].at) << i;
        const auto at = std::find(sequence.begin(), sequence.end(), static_cast<float>(taken[i].value));
        ASSERT_NE(at, sequence.end()) << i;
    }
    EXPECT_GT(taken.back().at, taken.front().at);
}

// Pulling the dongle out ends either worker by itself: the lost-connection text, connectionLost,
// then pollingState none, without anyone asking it to stop.
TEST_F(DevicePolling, UnpluggedDongleEndsPollingWithTheLostConnectionText) {
    for (const bool clarity : {true, false}) {
        SCOPED_TRACE(clarity ? "clarity" : "duration");
        FakeQuorvellane device;
        device.start();
        S other;
        other.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
        ASSERT_EQ(connectAndWait(other), std::optional<bool>(true)) << other.lastError().value_or("");
        std::vector<std::string> order;
        QObject::connect(&other, &S::connectionLost, &other, [&] {
            order.push_back("connectionLost:" + std::string(S::name(other.pollingState())));
        });
        QObject::connect(&other, &S::pollingStateChanged, &other, [&](S::PollingState state) {
            order.push_back(std::string("pollingState:") + S::name(state));
        });
        device.setHumLengths({{25}});
        if (clarity)
            other.beginClarityPolling();
        else
            other.beginDurationPolling();
        const S::PollingState wanted = clarity ? S::PollingState::clarity : S::PollingState::duration;
        ASSERT_TRUE(waitUntil([&] { return other.pollingState() == wanted; }));
        spinFor(100ms);
        EXPECT_FALSE(other.hasLostConnection());
        device.unplug();
        ASSERT_TRUE(waitUntil([&] { return other.runningBackgroundTasks() == 0; }, 10s))
            << "the worker went on after the unplug";
        other.mainQueue().drain();

        const std::string wantedName = S::name(wanted);
        EXPECT_EQ(order, (std::vector<std::string>{"pollingState:" + wantedName,
                                                   "connectionLost:" + wantedName, "pollingState:none"}));
        EXPECT_TRUE(other.hasLostConnection());
        EXPECT_EQ(other.lastError().value_or(""), S::lostConnectionText);
        EXPECT_FALSE(other.bgIsProcessing());
        EXPECT_EQ(clarity ? other.detectedClarity() : other.detectedDuration(), 0.0);
        EXPECT_TRUE(log.contains("The connection to the dongle was lost; polling stopped."));
    }
}

// A refusal of the first duration query is as bad a start as no answer: polling ends at once.
TEST_F(DevicePolling, RefusedFirstDurationQueryEndsPollingAtOnce) {
    connectAndClear();
    fake.setFault(Type::MessageTypeLastHumDuration, FakeFault::ErrorFrame);
    sw.beginDurationPolling();
    ASSERT_TRUE(waitForTasksToEnd());
    sw.mainQueue().drain();
    EXPECT_TRUE(log.contains("Not a good start to duration polling"));
    EXPECT_EQ(recorder.valuesOf("pollingState"), (std::vector<std::string>{"duration", "none"}));
    EXPECT_FALSE(sw.bgIsProcessing());
    EXPECT_FALSE(sw.hasLostConnection());
    EXPECT_EQ(typesOf(fake.receivedFrames()), "l");
}

// A stream frame cut short on the line (bytes lost at its start, middle or end) costs a reading or
// two; the readings then go on.
TEST_F(DevicePolling, ClarityReadingsResumeAfterACutStreamFrame) {
    connectAndClear();
    struct Cut {
        size_t offset;
        size_t count;
    };
    const Cut cuts[] = {{0, 1}, {0, 5}, {2, 7}, {4, 8}, {11, 1}, {1, 11}};
    fake.setClarity(0.25f);
    sw.beginClarityPolling();
    ASSERT_TRUE(waitUntil([&] { return sw.pollingState() == S::PollingState::clarity; }));
    // Values a float holds exactly, one after each cut.
    const float after[] = {0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 0.125f};
    static_assert(std::size(after) == std::size(cuts));
    for (size_t i = 0; i < std::size(cuts); ++i) {
        const Cut& cut = cuts[i];
        const float next = after[i];
        SCOPED_TRACE(testing::Message() << "offset " << cut.offset << ", " << cut.count << " bytes lost");
        fake.cutNextStreamFrame(cut.offset, cut.count);
        spinFor(100ms); // the cut frame has gone out
        fake.setClarity(next);
        const std::string wanted = DecimalText::of(static_cast<double>(next));
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto values = recorder.valuesOf("detectedClarity");
                return std::find(values.begin(), values.end(), wanted) != values.end();
            },
            5s))
            << "no reading after the cut";
    }
    EXPECT_EQ(sw.pollingState(), S::PollingState::clarity);
    stopPollingAndWait();
    EXPECT_TRUE(waitUntil([&] { return !fake.isStreaming(); }, 2s));
}

// Readings faster than the hand-off's hold reach the GUI thread in a few posts, while the GUI
// thread runs its event loop as the program does (it would take each post at once); every
// reading is still taken once, and once the stream goes quiet the last one is shown without
// waiting for another reading or the stop.
TEST_F(DevicePolling, FastClarityReadingsReachTheGuiThreadInFewPosts) {
    connectAndClear();
    fake.setClaritySequence({0.125f, 0.25f, 0.375f, 0.5f, 0.625f});
    fake.setStreamRate(1000);
    sw.setKeepClarityReadings(true);
    std::vector<double> taken;
    QObject::connect(&sw, &S::detectedClarityChanged, &sw, [&] {
        const std::vector<double> more = sw.takeClarityReadings();
        taken.insert(taken.end(), more.begin(), more.end());
    });
    sw.beginClarityPolling();
    ASSERT_TRUE(waitUntil([&] { return taken.size() > 20; }));

    const auto before = sw.clarityPostStats();
    {
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const auto during = sw.clarityPostStats();
    const uint64_t readings = during.readings - before.readings;
    const uint64_t posts = during.posts - before.posts;
    EXPECT_GT(readings, 100u);
    EXPECT_LT(posts * 3, readings) << posts << " posts for " << readings << " readings";
    EXPECT_LE(during.maxPending, 1);

    fake.setStreamRate(0.05);
    ASSERT_TRUE(waitUntilReadingsStop());
    spinFor(100ms);
    EXPECT_EQ(taken.size(), sw.clarityPostStats().readings) << "every reading so far was shown";
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(sw.detectedClarity(), taken.back());
    stopPollingAndWait();
    EXPECT_EQ(sw.detectedClarity(), 0.0);
}
