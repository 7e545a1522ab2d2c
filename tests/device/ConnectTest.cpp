// connect() and disconnect(flush:) against the fake device, with the order of the changes that
// observers see.
#include "DeviceTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

using S = QuorvellaneSwitch;
using Type = QuorvellaneMessageType;

namespace {

const std::string noDongleText =
    "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.";
const std::string multipleText = "Multiple dongles found. To ensure that you program the correct device, "
                                 "please remove any extra USB dongles.";
const std::string portText = "Error connecting to the serial port. It might already be in use.";
const std::string linkDownText =
    "Please ensure that your Quorvellane is turned on and in configuration mode.";

} // namespace

class DeviceConnect : public DeviceTest {
protected:
    // Runs action on the GUI thread while connect waits there for `connecting` to be published:
    // after discovery has probed the dongle, before connect opens its port.
    void whenConnecting(std::function<void()> action) {
        QObject::connect(&sw, &S::connectionStateChanged, &sw, [action](S::ConnectionStatus state) {
            if (state == S::ConnectionStatus::connecting)
                action();
        });
    }
};

TEST_F(DeviceConnect, SuccessPublishesProgressStateAndSettingsInOrder) {
    bool inProgressWhileConnecting = false;
    whenConnecting([&] { inProgressWhileConnecting = sw.connectInProgress(); });
    ASSERT_TRUE(connectNow()) << lastErrorText();

    EXPECT_EQ(recorder.events(), (std::vector<std::string>{
                                     "readWriteProgress=0.0",
                                     "connectionState=connecting",
                                     "readWriteProgress=1.0",
                                     "readWriteProgress=2.0",
                                     "readWriteProgress=3.0",
                                     "outputPath=USBKeyboard",
                                     "readWriteProgress=4.0",
                                     "outputMode=LongShort",
                                     "shortEnabled=true",
                                     "longEnabled=true",
                                     "cutoff=1.48",
                                     "readWriteProgress=5.0",
                                     "clarity=0.5",
                                     "readWriteProgress=6.0",
                                     "outputKeys=F1/Space/Enter",
                                     "outputKeys=F1/Space/F1",
                                     "outputKeys=F1/Space/F1",
                                     "connectionState=connected",
                                 }));
    EXPECT_TRUE(inProgressWhileConnecting);
    EXPECT_FALSE(sw.connectInProgress());
    EXPECT_FALSE(sw.lastError().has_value());
    EXPECT_TRUE(sw.isValid());
    EXPECT_TRUE(sw.hasSerialPort());
    EXPECT_EQ(sw.connectionState(), S::ConnectionStatus::connected);

    // The probe's version query on a port of its own, then connect's version and status queries
    // and the settings read.
    const auto frames = fake.receivedFrames();
    EXPECT_EQ(typesOf(frames), "vvsxpdhk");
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[1], (Bytes{0x63, 0x62, 0x76, 0x00}));
    EXPECT_EQ(frames[2], (Bytes{0x63, 0x62, 0x73, 0x00}));

    for (const std::string& line :
         {"Have device(s) : [\"" + fake.linkPath() + "\"]",
          std::string("We made it this far... version code is Quorvellane 1.1"),
          std::string("Have a status: 1"), std::string("Connected. Going to read settings"),
          std::string("Test: cutoff is 1.48"), std::string("Settings read successfully."),
          std::string("Successful connection!"), std::string("Status updated now: connected")})
        EXPECT_TRUE(log.contains(line)) << line;
}

TEST_F(DeviceConnect, NoDongleGoesStraightToErrorAndOpensNothing) {
    const ScratchDirectory empty;
    sw.setDiscoveryDirectory(empty.path(), FakeQuorvellane::defaultPrefix());
    EXPECT_FALSE(connectNow());
    EXPECT_EQ(lastErrorText(), noDongleText);
    EXPECT_EQ(recorder.events(),
              (std::vector<std::string>{"readWriteProgress=0.0", "connectionState=error"}));
    EXPECT_FALSE(sw.hasSerialPort());
    EXPECT_TRUE(log.contains("No dongles found. Quitting."));
    EXPECT_EQ(fake.receivedCount(), 0u);
}

TEST_F(DeviceConnect, TwoDonglesUseTheFirstAndKeepTheWarningOnSuccess) {
    FakeQuorvellane second(fake.directory(), FakeQuorvellane::defaultPrefix() + "-fake1");
    second.start();
    ASSERT_TRUE(connectNow()) << lastErrorText();
    EXPECT_EQ(lastErrorText(), multipleText);
    EXPECT_TRUE(log.contains("This program has detected 2 dongles.\n\nOne will be chosen arbitrarily."));

    // Both were probed; only the first of the list got connect's queries.
    const bool firstUsed = typesOf(fake.receivedFrames()).find('s') != std::string::npos;
    FakeQuorvellane& used = firstUsed ? fake : second;
    FakeQuorvellane& unused = firstUsed ? second : fake;
    EXPECT_TRUE(
        log.contains("Have device(s) : [\"" + used.linkPath() + "\", \"" + unused.linkPath() + "\"]"));
    EXPECT_EQ(typesOf(used.receivedFrames()), "vvsxpdhk");
    EXPECT_EQ(typesOf(unused.receivedFrames()), "v");
}

TEST_F(DeviceConnect, TwoDonglesAndALaterFailureReplaceTheWarning) {
    FakeQuorvellane second(fake.directory(), FakeQuorvellane::defaultPrefix() + "-fake1");
    second.start();
    fake.setLinkDown(true);
    second.setLinkDown(true);
    EXPECT_FALSE(connectNow());
    EXPECT_EQ(lastErrorText(), linkDownText);
}

TEST_F(DeviceConnect, PortHeldByAnotherProgramFailsWithThePortText) {
    std::unique_ptr<SerialPort> holder;
    whenConnecting([&] {
        holder = std::make_unique<SerialPort>(fake.linkPath());
        holder->openPort(true, true);
    });
    EXPECT_FALSE(connectNow());
    EXPECT_EQ(lastErrorText(), portText);
    EXPECT_FALSE(sw.hasSerialPort());
    EXPECT_EQ(recorder.events(),
              (std::vector<std::string>{"readWriteProgress=0.0", "connectionState=connecting",
                                        "connectionState=error"}));
    EXPECT_EQ(typesOf(fake.receivedFrames()), "v"); // the probe only
}

// Each query failure: the debug line, the coded text, the state error, the port left open.
TEST_F(DeviceConnect, FailedVersionOrStatusQueryLeavesCodeStateAndOpenPort) {
    struct Case {
        Type type;
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {Type::MessageTypeVersion, "The device sent an unrecognized response.\n\n(Error code: CC/NR)",
         "Error; could not make any sense of the device"},
        {Type::MessageTypeStatus, "The device sent an unrecognized response.\n\n(Error code: VS/CC)",
         "Error; could not get a status from the device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakeQuorvellane device;
        device.start();
        S other;
        SignalRecorder seen(other);
        other.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
        // The probe must still find the device: the fault starts once connect is about to open.
        QObject::connect(&other, &S::connectionStateChanged, &other, [&](S::ConnectionStatus state) {
            if (state == S::ConnectionStatus::connecting)
                device.setFault(c.type, FakeFault::Unplug);
        });
        log.clear();
        std::atomic<int> result{-1};
        other.runInBackground([&] { result = other.connect() ? 1 : 0; });
        ASSERT_TRUE(waitUntil([&] { return result.load() != -1; }));
        other.mainQueue().drain();
        EXPECT_EQ(result.load(), 0);
        EXPECT_EQ(other.lastError().value_or(""), c.text);
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_EQ(other.connectionState(), S::ConnectionStatus::error);
        EXPECT_EQ(seen.valuesOf("connectionState"), (std::vector<std::string>{"connecting", "error"}));
        EXPECT_TRUE(other.hasSerialPort());
    }
}

// The version query's write comes back short: no object, CC/IC, and nothing is read. Between
// the probe and connect another program starts the device's stream and goes away, so readings wait
// on the line when connect opens it; the dongle is pulled out right after connect dropped them,
// before its first write.
TEST_F(DeviceConnect, ShortWriteOfTheVersionQueryGivesCcIc) {
    whenConnecting([&] {
        SerialPort other(fake.slavePath());
        other.openPort(true, true);
        const Bytes start = {'c', 'b', 't', 1, 2};
        ASSERT_EQ(other.writeData(start), static_cast<int>(start.size()));
        ASSERT_TRUE(fake.waitForFrames(2, 2s));
        const uint64_t streamed = fake.streamedFrames();
        ASSERT_TRUE(waitUntil([&] { return fake.streamedFrames() > streamed + 2; }));
    });
    const LogHook pullOut("Dropped ", [&] { fake.unplug(); });
    EXPECT_FALSE(connectNow());
    EXPECT_EQ(lastErrorText(), "The device sent an unrecognized response.\n\n(Error code: CC/IC)");
    EXPECT_TRUE(log.contains("Could not write my whole sequence."));
    EXPECT_TRUE(log.contains("Invalid response."));
    EXPECT_FALSE(log.containsPrefix("We made it this far"));
    EXPECT_EQ(recorder.valuesOf("connectionState"), (std::vector<std::string>{"connecting", "error"}));
    EXPECT_EQ(recorder.valuesOf("readWriteProgress"), (std::vector<std::string>{"0.0", "1.0"}));
    EXPECT_TRUE(pullOut.fired());
    EXPECT_TRUE(sw.hasSerialPort()) << "the port stays open";
    EXPECT_EQ(typesOf(fake.receivedFrames()), "vt"); // the probe's, then the other program's
}

// The status query's write comes back short (the dongle pulled out right after the version
// answer): no object, VS/IC, and the status is never read.
TEST_F(DeviceConnect, ShortWriteOfTheStatusQueryGivesVsIc) {
    const LogHook pullOut("We made it this far... version code is ", [&] { fake.unplug(); });
    EXPECT_FALSE(connectNow());
    EXPECT_TRUE(pullOut.fired());
    EXPECT_EQ(lastErrorText(), "The device sent an unrecognized response.\n\n(Error code: VS/IC)");
    EXPECT_TRUE(log.contains("Could not write my whole sequence."));
    EXPECT_TRUE(log.contains("Invalid status."));
    EXPECT_FALSE(log.containsPrefix("Have a status: "));
    EXPECT_EQ(recorder.valuesOf("connectionState"), (std::vector<std::string>{"connecting", "error"}));
    EXPECT_EQ(recorder.valuesOf("readWriteProgress"), (std::vector<std::string>{"0.0", "1.0"}));
    EXPECT_TRUE(sw.hasSerialPort()) << "the port stays open";
    EXPECT_EQ(typesOf(fake.receivedFrames()), "vv");
}

TEST_F(DeviceConnect, SilentDeviceFailsWithCcNrAfterTheTimeout) {
    whenConnecting([&] { fake.setSilent(true); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(connectNow());
    EXPECT_GT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_EQ(lastErrorText(), "The device sent an unrecognized response.\n\n(Error code: CC/NR)");
    EXPECT_TRUE(sw.hasSerialPort());
    EXPECT_EQ(recorder.valuesOf("readWriteProgress"), (std::vector<std::string>{"0.0", "1.0"}));
}

TEST_F(DeviceConnect, VersionErrorFrameStillPasses) {
    whenConnecting([&] { fake.setFault(Type::MessageTypeVersion, FakeFault::ErrorFrame); });
    EXPECT_TRUE(connectNow()) << lastErrorText();
    EXPECT_TRUE(log.contains("We made it this far... version code is "));
}

// Link state 0, whether reported or from an error frame of type 's': observers see connecting,
// disconnected, error; the port stays open, so a second connect stops at once.
TEST_F(DeviceConnect, LinkDownPassesThroughDisconnectedToError) {
    for (bool errorFrame : {false, true}) {
        SCOPED_TRACE(errorFrame ? "error frame" : "link state 0");
        FakeQuorvellane device;
        device.start();
        if (errorFrame)
            device.setFault(Type::MessageTypeStatus, FakeFault::ErrorFrame);
        else
            device.setLinkDown(true);
        S other;
        SignalRecorder seen(other);
        other.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
        log.clear();
        std::atomic<int> result{-1};
        other.runInBackground([&] { result = other.connect() ? 1 : 0; });
        ASSERT_TRUE(waitUntil([&] { return result.load() != -1; }));
        other.mainQueue().drain();
        EXPECT_EQ(result.load(), 0);
        EXPECT_EQ(other.lastError().value_or(""), linkDownText);
        EXPECT_TRUE(log.contains("Have a status: 0"));
        EXPECT_EQ(seen.valuesOf("connectionState"),
                  (std::vector<std::string>{"connecting", "disconnected", "error"}));
        EXPECT_EQ(seen.valuesOf("readWriteProgress"), (std::vector<std::string>{"0.0", "1.0"}));
        EXPECT_TRUE(other.hasSerialPort());
        EXPECT_EQ(typesOf(device.receivedFrames()), "vvs");

        seen.clear();
        log.clear();
        result = -1;
        other.runInBackground([&] { result = other.connect() ? 1 : 0; });
        ASSERT_TRUE(waitUntil([&] { return result.load() != -1; }));
        other.mainQueue().drain();
        EXPECT_EQ(result.load(), 0);
        EXPECT_EQ(other.lastError().value_or(""), "Already connected to the Quorvellane Device.");
        EXPECT_TRUE(log.contains("Attempting re-connection"));
        EXPECT_EQ(seen.events(), std::vector<std::string>{"readWriteProgress=0.0"});
        EXPECT_EQ(other.connectionState(), S::ConnectionStatus::error);
    }
}

TEST_F(DeviceConnect, FailedSettingsReadEndsInErrorWithItsText) {
    fake.setFault(Type::MessageTypeKeyboardConfig, FakeFault::ErrorFrame);
    EXPECT_FALSE(connectNow());
    EXPECT_EQ(lastErrorText(), "Invalid response from dongle (Error code: QCKC/IV)");
    EXPECT_TRUE(log.contains("Failed to read settings."));
    EXPECT_EQ(recorder.valuesOf("connectionState"), (std::vector<std::string>{"connecting", "error"}));
    EXPECT_EQ(recorder.events().back(), "connectionState=error");
    EXPECT_TRUE(sw.hasSerialPort());
    EXPECT_FALSE(sw.isValid());
}

TEST_F(DeviceConnect, SecondConnectAfterSuccessSaysAlreadyConnected) {
    ASSERT_TRUE(connectNow());
    recorder.clear();
    fake.clearReceived();
    EXPECT_FALSE(connectNow());
    EXPECT_EQ(lastErrorText(), "Already connected to the Quorvellane Device.");
    EXPECT_EQ(sw.connectionState(), S::ConnectionStatus::connected);
    EXPECT_EQ(recorder.events(), std::vector<std::string>{"readWriteProgress=0.0"});
    EXPECT_EQ(typesOf(fake.receivedFrames()), ""); // the probe finds the node locked by our own port
}

TEST_F(DeviceConnect, DisconnectClosesThePortAndKeepsEverythingElse) {
    // Without a port: only the state changes.
    sw.disconnect(false);
    EXPECT_EQ(recorder.events(), std::vector<std::string>{"connectionState=disconnected"});
    EXPECT_TRUE(log.lines().empty());

    S connected;
    connected.setDiscoveryDirectory(fake.directory(), FakeQuorvellane::defaultPrefix());
    std::atomic<int> result{-1};
    connected.runInBackground([&] { result = connected.connect() ? 1 : 0; });
    ASSERT_TRUE(waitUntil([&] { return result.load() != -1; }));
    connected.mainQueue().drain();
    ASSERT_EQ(result.load(), 1);
    log.clear();
    connected.disconnect(false);
    EXPECT_FALSE(connected.hasSerialPort());
    EXPECT_EQ(connected.connectionState(), S::ConnectionStatus::disconnected);
    EXPECT_TRUE(connected.isValid());
    EXPECT_EQ(connected.readWriteProgress(), 6.0);
    EXPECT_TRUE(log.lines().empty());
    // The node is free again.
    SerialPort again(fake.linkPath());
    EXPECT_NO_THROW(again.openPort(true, true));
    again.closePort();
}

TEST_F(DeviceConnect, FlushingDisconnectReadsUntilTheTimeoutThenCloses) {
    sw.disconnect(true);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"flush attempted."});

    ASSERT_TRUE(connectNow());
    log.clear();
    const auto start = std::chrono::steady_clock::now();
    sw.disconnect(true);
    EXPECT_GT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"flush attempted."});
    EXPECT_FALSE(sw.hasSerialPort());
    EXPECT_EQ(sw.connectionState(), S::ConnectionStatus::disconnected);
}

TEST_F(DeviceConnect, FlushingDisconnectOfALostLineSaysBufferFlushed) {
    ASSERT_TRUE(connectNow());
    fake.unplug();
    log.clear();
    sw.disconnect(true);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Buffer flushed."});
    EXPECT_FALSE(sw.hasSerialPort());
}

// A --port that names something other than a serial device is never written to; connect says what
// it is instead of advising to plug the dongle in.
TEST_F(DeviceConnect, OnlyPortThatIsNotASerialDeviceIsNamedAndLeftAlone) {
    ScratchDirectory directory;
    const std::string path = directory.path() + "/anna.xml";
    const std::string contents = "<?xml version=\"1.0\"?><VibrationSwitch/>\n";
    {
        std::ofstream file(path, std::ios::binary);
        file << contents;
    }
    sw.setOnlyPort(path);
    EXPECT_FALSE(connectNow());
    EXPECT_EQ(lastErrorText(),
              path + " is not a serial device. Name the dongle's node instead, for example /dev/" +
                  FakeQuorvellane::defaultPrefix() + "0.");
    EXPECT_EQ(sw.connectionState(), S::ConnectionStatus::error);
    EXPECT_FALSE(sw.hasSerialPort());
    std::ifstream file(path, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, contents);
}

// A program that died while the device streamed leaves it streaming: the next connect still finds
// it, reads its settings and switches the stream off.
TEST_F(DeviceConnect, DeviceLeftStreamingIsFoundReadAndStopped) {
    {
        SerialPort previous(fake.slavePath());
        previous.openPort(true, true);
        const Bytes start = {'c', 'b', 't', 1, 2};
        ASSERT_EQ(previous.writeData(start), static_cast<int>(start.size()));
        ASSERT_TRUE(fake.waitForFrames(1, 2s));
        // closed here without switching the stream off
    }
    ASSERT_TRUE(waitUntil([&] { return fake.streamedFrames() > 20; }));
    ASSERT_TRUE(fake.isStreaming());

    ASSERT_TRUE(connectNow()) << lastErrorText();
    EXPECT_EQ(sw.connectionState(), S::ConnectionStatus::connected);
    EXPECT_TRUE(waitUntil([&] { return !fake.isStreaming(); }, 2s)) << "the stream was not switched off";
    EXPECT_EQ(typesOf(fake.receivedFrames()), "tvvsxpdhkt");
    EXPECT_EQ(fake.receivedFrames().back(), (Bytes{'c', 'b', 't', 1, 0}));
    EXPECT_TRUE(log.contains("The device was still sending clarity readings; switching them off."));
    EXPECT_EQ(sw.outputPath(), S::OutputPath::USBKeyboard);
    EXPECT_EQ(sw.clarity(), fake.settings().apThreshold);
}
