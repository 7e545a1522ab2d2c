// connect() and disconnect(flush:) against the fake device, with the order of the changes that
// observers see.
#include "DeviceTestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>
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

// A connect that fails: what is arranged before it, and everything it must leave behind.
class DeviceConnectFailure;
struct ConnectFailure {
    const char* name{};
    DeviceSession::ConnectProblem::Kind problem{}; // why connect failed, as the pages tell it
    // Sets the fault up on the fixture's fake and switch; what it returns lives until the checks end.
    std::function<std::shared_ptr<void>(DeviceConnectFailure&)> arrange{};
    std::string error{};                                // the switch's last error
    std::vector<std::string> logged{};                  // diagnostic lines written
    std::vector<std::string> notLoggedPrefixes{};       // no line begins with these
    std::vector<std::string> states{};                  // the values of connectionState, in order
    std::optional<std::vector<std::string>> events{};   // every change observers saw, when it matters
    std::optional<std::vector<std::string>> progress{}; // the values of readWriteProgress
    bool portOpen = false;                              // the port stays open
    std::optional<std::string> frames{};                // the types of the frames the device received
    // Further checks of this case alone.
    std::function<void(DeviceConnectFailure&)> alsoCheck{};
};

class DeviceConnectFailure : public DeviceConnect, public ::testing::WithParamInterface<ConnectFailure> {
public:
    // What the rows reach.
    FakeQuorvellane& device() { return fake; }
    S& theSwitch() { return sw; }
    LogCapture& diagnostics() { return log; }
    SignalRecorder& observed() { return recorder; }
    bool connectAgain() { return connectNow(); }
    void onConnecting(std::function<void()> action) { whenConnecting(std::move(action)); }
    // The dongle is pulled out when the first line beginning with `prefix` is written.
    std::shared_ptr<void> pullOutAt(const std::string& prefix) {
        auto hook = std::make_shared<LogHook>(prefix, [this] { fake.unplug(); });
        hooks.push_back(hook);
        return hook;
    }

protected:
    std::vector<std::shared_ptr<LogHook>> hooks;
};

namespace {

std::string caseName(const ::testing::TestParamInfo<ConnectFailure>& info) {
    return info.param.name;
}

} // namespace

void PrintTo(const ConnectFailure& c, std::ostream* out) {
    *out << c.name;
}

namespace {

const std::vector<std::string> connectingThenError{"connecting", "error"};
const std::vector<std::string> throughDisconnected{"connecting", "disconnected", "error"};
const std::vector<std::string> firstStepOnly{"0.0", "1.0"};

// The device answers one of connect's queries with nothing the switch can use. The probe must
// still find the device: the fault starts once connect is about to open.
std::function<std::shared_ptr<void>(DeviceConnectFailure&)> unplugOnQuery(Type type) {
    return [type](DeviceConnectFailure& t) {
        t.onConnecting([&t, type] { t.device().setFault(type, FakeFault::Unplug); });
        return std::shared_ptr<void>();
    };
}

// Link state 0, reported or from an error frame of type 's'.
std::function<std::shared_ptr<void>(DeviceConnectFailure&)> linkDown(bool errorFrame) {
    return [errorFrame](DeviceConnectFailure& t) {
        if (errorFrame)
            t.device().setFault(Type::MessageTypeStatus, FakeFault::ErrorFrame);
        else
            t.device().setLinkDown(true);
        return std::shared_ptr<void>();
    };
}

// After link state 0 the port stays open, so a second connect stops at once.
void secondConnectStopsAtOnce(DeviceConnectFailure& t) {
    t.observed().clear();
    t.diagnostics().clear();
    EXPECT_FALSE(t.connectAgain());
    EXPECT_EQ(t.theSwitch().lastError().value_or(""), "Already connected to the Quorvellane Device.");
    EXPECT_TRUE(t.diagnostics().contains("Attempting re-connection"));
    EXPECT_EQ(t.observed().events(), std::vector<std::string>{"readWriteProgress=0.0"});
    EXPECT_EQ(t.theSwitch().connectionState(), S::ConnectionStatus::error);
}

const ConnectFailure connectFailures[] = {
    {.name = "NoDongleGoesStraightToErrorAndOpensNothing",
     .problem = DeviceSession::ConnectProblem::Kind::noDongle,
     .arrange =
         [](DeviceConnectFailure& t) {
             auto empty = std::make_shared<TempDir>("device-test");
             t.theSwitch().setDiscoveryDirectory(empty->path(), FakeQuorvellane::defaultPrefix());
             return std::shared_ptr<void>(empty);
         },
     .error = noDongleText,
     .logged = {"No dongles found. Quitting."},
     .states = {"error"},
     .events = std::vector<std::string>{"readWriteProgress=0.0", "connectionState=error"},
     .alsoCheck = [](DeviceConnectFailure& t) { EXPECT_EQ(t.device().receivedCount(), 0u); }},
    {.name = "TwoDonglesAndALaterFailureReplaceTheWarning",
     .problem = DeviceSession::ConnectProblem::Kind::linkDown,
     .arrange =
         [](DeviceConnectFailure& t) {
             auto second = std::make_shared<FakeQuorvellane>(t.device().directory(),
                                                             FakeQuorvellane::defaultPrefix() + "-fake1");
             second->start();
             t.device().setLinkDown(true);
             second->setLinkDown(true);
             return std::shared_ptr<void>(second);
         },
     .error = linkDownText,
     .logged = {"This program has detected 2 dongles.\n\nOne will be chosen arbitrarily."},
     .states = throughDisconnected,
     .portOpen = true},
    {.name = "PortHeldByAnotherProgramFailsWithThePortText",
     .problem = DeviceSession::ConnectProblem::Kind::portFailed,
     .arrange =
         [](DeviceConnectFailure& t) {
             auto holder = std::make_shared<std::unique_ptr<SerialPort>>();
             t.onConnecting([&t, holder] {
                 *holder = std::make_unique<SerialPort>(t.device().linkPath());
                 (*holder)->openPort(true, true);
             });
             return std::shared_ptr<void>(holder);
         },
     .error = portText,
     .states = connectingThenError,
     .events = std::vector<std::string>{"readWriteProgress=0.0", "connectionState=connecting",
                                        "connectionState=error"},
     .frames = "v"}, // the probe only
    // Each query failure: the debug line, the coded text, the state error, the port left open.
    {.name = "FailedVersionQueryLeavesCodeStateAndOpenPort",
     .problem = DeviceSession::ConnectProblem::Kind::noAnswer,
     .arrange = unplugOnQuery(Type::MessageTypeVersion),
     .error = "The device sent an unrecognized response.\n\n(Error code: CC/NR)",
     .logged = {"Error; could not make any sense of the device"},
     .states = connectingThenError,
     .portOpen = true},
    {.name = "FailedStatusQueryLeavesCodeStateAndOpenPort",
     .problem = DeviceSession::ConnectProblem::Kind::noAnswer,
     .arrange = unplugOnQuery(Type::MessageTypeStatus),
     .error = "The device sent an unrecognized response.\n\n(Error code: VS/CC)",
     .logged = {"Error; could not get a status from the device"},
     .states = connectingThenError,
     .portOpen = true},
    // The version query's write comes back short: no object, CC/IC, and nothing is read. Between
    // the probe and connect another program starts the device's stream and goes away, so readings
    // wait on the line when connect opens it; the dongle is pulled out right after connect dropped
    // them, before its first write.
    {.name = "ShortWriteOfTheVersionQueryGivesCcIc",
     .problem = DeviceSession::ConnectProblem::Kind::noAnswer,
     .arrange =
         [](DeviceConnectFailure& t) {
             t.onConnecting([&t] {
                 FakeQuorvellane& fake = t.device();
                 SerialPort other(fake.slavePath());
                 other.openPort(true, true);
                 const Bytes start = {'c', 'b', 't', 1, 2};
                 ASSERT_EQ(other.writeData(start), static_cast<int>(start.size()));
                 ASSERT_TRUE(fake.waitForFrames(2, 2s));
                 const uint64_t streamed = fake.streamedFrames();
                 ASSERT_TRUE(waitUntil([&] { return fake.streamedFrames() > streamed + 2; }));
             });
             return t.pullOutAt("Dropped ");
         },
     .error = "The device sent an unrecognized response.\n\n(Error code: CC/IC)",
     .logged = {"Could not write my whole sequence.", "Invalid response."},
     .notLoggedPrefixes = {"We made it this far"},
     .states = connectingThenError,
     .progress = firstStepOnly,
     .portOpen = true,
     .frames = "vt"}, // the probe's, then the other program's
    // The status query's write comes back short (the dongle pulled out right after the version
    // answer): no object, VS/IC, and the status is never read.
    {.name = "ShortWriteOfTheStatusQueryGivesVsIc",
     .problem = DeviceSession::ConnectProblem::Kind::noAnswer,
     .arrange =
         [](DeviceConnectFailure& t) { return t.pullOutAt("We made it this far... version code is "); },
     .error = "The device sent an unrecognized response.\n\n(Error code: VS/IC)",
     .logged = {"Could not write my whole sequence.", "Invalid status."},
     .notLoggedPrefixes = {"Have a status: "},
     .states = connectingThenError,
     .progress = firstStepOnly,
     .portOpen = true,
     .frames = "vv"},
    // Link state 0, whether reported or from an error frame of type 's': observers see connecting,
    // disconnected, error; the port stays open.
    {.name = "LinkDownPassesThroughDisconnectedToError",
     .problem = DeviceSession::ConnectProblem::Kind::linkDown,
     .arrange = linkDown(false),
     .error = linkDownText,
     .logged = {"Have a status: 0"},
     .states = throughDisconnected,
     .progress = firstStepOnly,
     .portOpen = true,
     .frames = "vvs",
     .alsoCheck = secondConnectStopsAtOnce},
    {.name = "LinkDownFromAnErrorFramePassesThroughDisconnectedToError",
     .problem = DeviceSession::ConnectProblem::Kind::linkDown,
     .arrange = linkDown(true),
     .error = linkDownText,
     .logged = {"Have a status: 0"},
     .states = throughDisconnected,
     .progress = firstStepOnly,
     .portOpen = true,
     .frames = "vvs",
     .alsoCheck = secondConnectStopsAtOnce},
    {.name = "FailedSettingsReadEndsInErrorWithItsText",
     .problem = DeviceSession::ConnectProblem::Kind::readFailed,
     .arrange =
         [](DeviceConnectFailure& t) {
             t.device().setFault(Type::MessageTypeKeyboardConfig, FakeFault::ErrorFrame);
             return std::shared_ptr<void>();
         },
     .error = "Invalid response from dongle (Error code: QCKC/IV)",
     .logged = {"Failed to read settings."},
     .states = connectingThenError,
     .portOpen = true,
     .alsoCheck =
         [](DeviceConnectFailure& t) {
             EXPECT_EQ(t.observed().events().back(), "connectionState=error");
             EXPECT_FALSE(t.theSwitch().isValid());
         }},
};

} // namespace

TEST_P(DeviceConnectFailure, EndsInErrorWithItsTextAndTrace) {
    const ConnectFailure& c = GetParam();
    const std::shared_ptr<void> keep = c.arrange(*this);
    EXPECT_FALSE(connectNow());
    EXPECT_EQ(lastErrorText(), c.error);
    for (const std::string& line : c.logged)
        EXPECT_TRUE(log.contains(line)) << line;
    for (const std::string& prefix : c.notLoggedPrefixes)
        EXPECT_FALSE(log.containsPrefix(prefix)) << prefix;
    EXPECT_EQ(recorder.valuesOf("connectionState"), c.states);
    EXPECT_EQ(sw.connectionState(), S::ConnectionStatus::error);
    if (c.events) {
        EXPECT_EQ(recorder.events(), *c.events);
    }
    if (c.progress) {
        EXPECT_EQ(recorder.valuesOf("readWriteProgress"), *c.progress);
    }
    EXPECT_EQ(sw.hasSerialPort(), c.portOpen) << (c.portOpen ? "the port stays open" : "no port is left");
    if (c.frames) {
        EXPECT_EQ(typesOf(fake.receivedFrames()), *c.frames);
    }
    for (const auto& hook : hooks)
        EXPECT_TRUE(hook->fired()) << "the dongle was never pulled out";
    EXPECT_EQ(sw.connectProblem().kind, c.problem);
    if (c.alsoCheck)
        c.alsoCheck(*this);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceConnectFailure, ::testing::ValuesIn(connectFailures), caseName);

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

// After the dongle was pulled out and put back, reconnect finds it again and checks version and
// status, but reads no stored setting over what the pages show; programming works again.
TEST_F(DeviceConnect, ReconnectKeepsTheSettingsShownAndProgrammingWorksAgain) {
    ASSERT_TRUE(connectNow());
    sw.setClarity(sw.clarity() == S::maxClarity ? S::minClarity : S::maxClarity); // an edit
    const QuorvellaneSettings edited = sw.settings();
    fake.unplug();
    fake.replug();
    fake.clearReceived();
    recorder.clear();

    EXPECT_TRUE(runInBackground([this] { return sw.reconnect(); }));
    EXPECT_EQ(sw.connectionState(), S::ConnectionStatus::connected);
    EXPECT_EQ(sw.settings(), edited);
    EXPECT_TRUE(recorder.valuesOf("clarity").empty()) << "no setting was published";
    EXPECT_EQ(typesOf(fake.receivedFrames()), "vvs"); // the probe, then version and status
    EXPECT_TRUE(log.contains("Connected again."));

    ASSERT_TRUE(commitNow());
    EXPECT_EQ(fake.writeCount(), 1);
    EXPECT_FLOAT_EQ(fake.storedSettings().apThreshold, edited.clarity);
}

// The dongle pulled out, and perhaps put back at once under the same name: the open line is
// dead either way, and asking says so without a byte on the line.
TEST_F(DeviceConnect, ADeadLineIsToldWithoutTalkingToTheDevice) {
    struct Case {
        const char* what;
        bool replug;
    };
    for (const Case c : {Case{"pulled out", false}, Case{"pulled out and put back", true}}) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(sw.lineIsDead()); // no port
        ASSERT_TRUE(connectNow());
        fake.clearReceived();
        EXPECT_FALSE(sw.lineIsDead());
        fake.unplug();
        if (c.replug)
            fake.replug();
        EXPECT_TRUE(sw.lineIsDead());
        EXPECT_TRUE(sw.lineIsDead());
        EXPECT_TRUE(fake.receivedFrames().empty());
        sw.disconnect(false);
        EXPECT_FALSE(sw.lineIsDead());
        if (!c.replug)
            fake.replug();
        ASSERT_TRUE(runInBackground([this] { return sw.reconnect(); }));
        EXPECT_FALSE(sw.lineIsDead());
        sw.disconnect(false);
    }
}

// The device's version text reaches the diagnostic log (the CLI's --verbose output on a
// terminal) with its control characters escaped, in discovery's line and in the connect's.
TEST_F(DeviceConnect, TheVersionTextIsLoggedWithItsControlCharactersEscaped) {
    fake.setVersionText("Quorvellane 1.1M\x1B[2J\x07\n\xC2\x9B" "0m");
    ASSERT_TRUE(connectNow()) << lastErrorText();
    const std::string shown = "Quorvellane 1.1M\\x1B[2J\\x07\\x0A\\u009B0m";
    EXPECT_TRUE(log.contains("Got version string: " + shown));
    EXPECT_TRUE(log.contains("We made it this far... version code is " + shown));
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find('\x1B'), std::string::npos) << line;
}

TEST_F(DeviceConnect, DisconnectClosesThePortAndKeepsEverythingElse) {
    // Without a port: only the state changes.
    sw.disconnect(false);
    EXPECT_EQ(recorder.events(), std::vector<std::string>{"connectionState=disconnected"});
    EXPECT_TRUE(log.lines().empty());

    S connected;
    connected.setDiscoveryDirectory(fake.directory(), FakeQuorvellane::defaultPrefix());
    ASSERT_EQ(connectAndWait(connected), std::optional<bool>(true));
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
    TempDir directory("device-test");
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

// What a discovery that found no dongle means for the user: what the user named and is not there
// first (a node, a link to nothing, a folder), then what stopped a dongle from being asked, then a
// node that stayed silent.
TEST(ConnectProblemOf, NamesWhatWasNamedFirst) {
    using Fate = Problem::Node::Fate;
    using Meaning = DeviceSession::ConnectProblem::Kind;
    const struct {
        const char* name;
        std::vector<Problem::Node> nodes;
        Meaning meaning;
        std::string path;
    } rows[] = {
        {"nothing found", {}, Meaning::noDongle, ""},
        {"a silent node", {{"/dev/ttyACM0", Fate::silent}}, Meaning::silentDongle, "/dev/ttyACM0"},
        {"in use before silent", {{"/dev/ttyACM0", Fate::silent}, {"/dev/ttyACM1", Fate::busy}}, Meaning::busy,
         "/dev/ttyACM1"},
        {"denied", {{"/dev/ttyACM2", Fate::permissionDenied}}, Meaning::permission, "/dev/ttyACM2"},
        {"--port names nothing", {{"/dev/ttyACM1", Fate::busy}, {"/dev/gone", Fate::missing}}, Meaning::noSuchPath,
         "/dev/gone"},
        {"--port names a link to nothing", {{"/dev/link", Fate::danglingLink}}, Meaning::noSuchPath, "/dev/link"},
        {"--port names a link loop", {{"/dev/loop", Fate::linkLoop}}, Meaning::noSuchPath, "/dev/loop"},
        {"--dev-dir names no folder", {{"/no/such/dir", Fate::noFolder}}, Meaning::noFolder, "/no/such/dir"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const DeviceSession::ConnectProblem meaning =
            DeviceSession::connectProblemOf(Problem{.kind = Problem::Kind::noDongle, .nodes = row.nodes});
        EXPECT_EQ(meaning.kind, row.meaning);
        EXPECT_EQ(meaning.path, row.path);
    }
}
