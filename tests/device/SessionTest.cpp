// The device session on its own, without the switch or an event loop: its operations run on the
// test's thread against the fake device, and what they report is recorded as it happens.
#include "DeviceSession.h"

#include "FakeQuorvellane.h"
#include "FakeSysfs.h"
#include "FoundDongle.h"
#include "LogCapture.h"
#include "QuorvellaneMessageType.h"
#include "SerialPort.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>

namespace {

using Status = QuorvellaneModelTypes::ConnectionStatus;
using Step = DeviceSession::ReadStep;
using Type = QuorvellaneMessageType;
using Types = QuorvellaneModelTypes;

// Gives each step the label that the expected event lists spell out. The switch has no default, so
// a compiler that checks enum switches can point out a step added later; without a case here it
// would be recorded as "?".
std::string stepName(Step step) {
    switch (step) {
    case Step::outputPath:
        return "outputPath";
    case Step::detection:
        return "detection";
    case Step::cutoff:
        return "cutoff";
    case Step::clarity:
        return "clarity";
    case Step::shortKey:
        return "shortKey";
    case Step::longKey:
        return "longKey";
    }
    return "?";
}

class DeviceSessionTest : public ::testing::Test {
protected:
    // Starts the device and points discovery at it, but opens nothing: each test calls open()
    // itself, so that the connect's own events can be checked or cleared.
    void SetUp() override {
        fake.start();
        session.setDiscoveryDirectory(fake.directory(), FakeQuorvellane::defaultPrefix());
    }

    // Builds callbacks that hold this and append to events and reads. It is called while the
    // fixture is still being constructed, which works because the lambdas are just stored then and
    // touch the two lists later.
    DeviceSession::Reporter recordingReporter() {
        // Progress is cut to a whole number for the label, so 3.0 becomes "progress 3"; a
        // fractional value would look like the step below it.
        return DeviceSession::Reporter{
            .progress = [this](double step) { events.push_back("progress " + std::to_string(int(step))); },
            .state =
                [this](Status state, bool wait) {
                    // The suffix keeps the wait flag visible, so a test can tell a state reported
                    // with it from the same state without it.
                    events.push_back(std::string("state ") + Types::name(state) + (wait ? " (waited)" : ""));
                },
            .settingRead =
                [this](Step step, const QuorvellaneSettings& read) {
                    // Each setting step adds one entry to both lists, while progress and states go
                    // to events alone. An index into reads therefore counts setting steps, not
                    // events.
                    events.push_back(stepName(step));
                    reads.push_back(read);
                },
            .readingBack = [this] { events.push_back("reading back"); },
        };
    }

    LogCapture log;
    FakeQuorvellane fake;
    std::vector<std::string> events;
    // The settings as they stood after each step: reads[2] belongs to the third step, the cutoff.
    std::vector<QuorvellaneSettings> reads;
    // Declared last on purpose. Members are built in order and destroyed in reverse, so the lists
    // the callbacks write to exist before the session and outlive it.
    DeviceSession session{recordingReporter()};
};

// Settings that differ from the defaults in every value the device stores.
QuorvellaneSettings unusualSettings() {
    QuorvellaneSettings settings;
    settings.outputPath = Types::OutputPath::USBKeyboard;
    settings.outputMode = Types::OutputMode::LongShort;
    settings.shortEnabled = true;
    settings.longEnabled = true;
    settings.outputKeys.shortKey = Types::OutputKey::F5;
    settings.outputKeys.longKey = Types::OutputKey::Tab;
    settings.outputKeys.directKey = settings.outputKeys.longKey; // the device holds one key for both
    settings.clarity = 0.7f;
    settings.cutoff = 2.0f; // 50 counts of 40 ms exactly
    return settings;
}

} // namespace

// What one session writes, a new session reads back whole, and each value is reported as soon as
// its answer has arrived, in the order of the questions.
TEST_F(DeviceSessionTest, SettingsWrittenAreReadBackStepByStep) {
    const QuorvellaneSettings written = unusualSettings();
    // Guards the test itself: if the written settings equalled the defaults, a read that changed
    // nothing could pass.
    ASSERT_NE(written, QuorvellaneSettings{});
    ASSERT_TRUE(session.open()) << session.lastError().value_or("");
    EXPECT_EQ(events, (std::vector<std::string>{"progress 0", "state connecting (waited)", "progress 1",
                                                "progress 2"}));
    events.clear();
    ASSERT_TRUE(session.writeSettings(written));
    // A successful write at this level reports neither progress 0 nor a state. The switch's
    // observers do see both, as the expected events in WriteSettingsTest.cpp show.
    EXPECT_EQ(events, (std::vector<std::string>{"progress 1", "progress 2", "progress 3", "progress 4",
                                                "progress 5", "reading back"}));
    // Closing between the write and the read makes the values come back over a newly opened
    // connection.
    session.close(false);

    events.clear();
    ASSERT_TRUE(session.open());
    // Drops the events of the second open, so the list below starts with the read, whose progress
    // carries on at 3.
    events.clear();
    // The status passed in decides whether the read may run: with connected instead of connecting
    // it is refused, as ReadOutsideAConnectAsksNothing shows.
    const DeviceSession::ReadOutcome read = session.readSettings(Status::connecting);
    ASSERT_TRUE(read) << read.failure();
    // Exact equality needs values that survive the device's units. A cutoff of 0.5 would be sent
    // as 12 counts of 40 ms, which is 0.48, and would not match.
    EXPECT_EQ(read.settings, written);
    EXPECT_EQ(events, (std::vector<std::string>{"progress 3", "outputPath", "progress 4", "detection",
                                                "cutoff", "progress 5", "clarity", "shortKey", "longKey"}));
    // Progress 3 is followed by one setting, 4 by two and 5 by three, which makes six. It is an
    // assertion because the lines below index into the list.
    ASSERT_EQ(reads.size(), 6u);
    EXPECT_EQ(reads[0].outputPath, written.outputPath);
    EXPECT_EQ(reads[1].outputMode, written.outputMode);
    EXPECT_EQ(reads[2].cutoff, written.cutoff);
    EXPECT_EQ(reads[3].clarity, written.clarity);
    EXPECT_EQ(reads[4].outputKeys.shortKey, written.outputKeys.shortKey);
    EXPECT_EQ(reads.back(), written);
    EXPECT_TRUE(session.isValid());
    EXPECT_FALSE(session.lastError().has_value());
}

// Every failure comes back as the outcome with the text that lastError holds; a refusal and a
// lost answer are told apart by their texts, and only a step that shows the error state says so.
TEST_F(DeviceSessionTest, AFailedStepReturnsTheTextLastErrorHolds) {
    // One failing exchange: which operation runs, which message type gets the fault, and what must
    // be left behind.
    struct Case {
        const char* name;
        bool write;
        Type type;
        FakeFault fault;
        std::string text;
        std::string lastEvent;
    };
    // The unplugged read reports the error state with the wait flag, the two failing writes
    // without it, and the refused read stops at its last progress event.
    const std::vector<Case> cases{
        {.name = "refused threshold query",
         .write = false,
         .type = Type::MessageTypeHumThresholds,
         .fault = FakeFault::ErrorFrame,
         .text = "Invalid response from dongle (Error code: QCHT/IV)",
         .lastEvent = "progress 5"},
        {.name = "unplugged during the key query",
         .write = false,
         .type = Type::MessageTypeKeyboardConfig,
         .fault = FakeFault::Unplug,
         .text = "Invalid message received from server.\n\n(Error code: QC/TC)",
         .lastEvent = "state error (waited)"},
        {.name = "refused relay command",
         .write = true,
         .type = Type::MessageTypeRelayConfig,
         .fault = FakeFault::ErrorFrame,
         .text = "Failed to write instruction to device.\n\nError code: RC/SC",
         .lastEvent = "state error"},
        {.name = "unplugged during the relay command",
         .write = true,
         .type = Type::MessageTypeRelayConfig,
         .fault = FakeFault::Unplug,
         .text = "Disconnection during writing process. Your changes were not saved.\n\nError code: RC/TC",
         .lastEvent = "state error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case leaves the device unplugged, so it has to be plugged in again before the
        // third can open it.
        if (fake.isUnplugged())
            fake.replug();
        // A refusal stays set for later exchanges. Left over from the first case, the threshold
        // fault would stop the second one at the clarity step, before its key query.
        fake.clearFaults();
        session.close(false);
        ASSERT_TRUE(session.open());
        // Set after open(), so that the connect runs undisturbed and the fault meets the operation
        // under test.
        fake.setFault(c.type, c.fault);
        events.clear();
        // Both operations are kept as the common Outcome, since just the success flag and the text
        // matter here; the settings a read carries are not looked at.
        const DeviceSession::Outcome outcome =
            c.write ? session.writeSettings(unusualSettings()) : session.readSettings(Status::connecting);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.failure(), c.text);
        EXPECT_EQ(session.lastError(), c.text);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), c.lastEvent);
    }
}

// A read outside a connect in progress asks the device nothing.
TEST_F(DeviceSessionTest, ReadOutsideAConnectAsksNothing) {
    ASSERT_TRUE(session.open());
    // Counted after open(), so that anything the connect sent is not blamed on the read.
    const size_t asked = fake.receivedCount();
    events.clear();
    const DeviceSession::ReadOutcome read = session.readSettings(Status::connected);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.failure(), DeviceSession::lostConnectionText);
    EXPECT_EQ(fake.receivedCount(), asked);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(session.isValid());
}

// Whether two dongles seen at different times are the same device: by the USB serial number when
// both have one, else by version text and node.
TEST(FoundDongleIdentity, SameDeviceRules) {
    using Serial = std::optional<std::string>;
    struct Case {
        const char* what;
        FoundDongle a;
        FoundDongle b;
        bool same;
    };
    // The rows also show that the relation does not carry over: a dongle without a serial matches
    // QV-1 and QV-2 at the same node and version, yet those two differ. It cannot serve as a key
    // for grouping.
    const std::vector<Case> cases = {
        {"same serial, other node and version",
         {"/dev/ttyACM0", "Quorvellane 1.1", Serial("QV-1"), {}},
         {"/dev/ttyACM3", "Quorvellane 1.2", Serial("QV-1"), {}},
         true},
        {"other serial, same node and version",
         {"/dev/ttyACM0", "Quorvellane 1.1", Serial("QV-1"), {}},
         {"/dev/ttyACM0", "Quorvellane 1.1", Serial("QV-2"), {}},
         false},
        {"no serials, same node and version",
         {"/dev/ttyACM0", "Quorvellane 1.1", {}, {}},
         {"/dev/ttyACM0", "Quorvellane 1.1", {}, {}},
         true},
        {"no serials, other version",
         {"/dev/ttyACM0", "Quorvellane 1.1", {}, {}},
         {"/dev/ttyACM0", "Quorvellane 2.0", {}, {}},
         false},
        {"no serials, other node",
         {"/dev/ttyACM0", "Quorvellane 1.1", {}, {}},
         {"/dev/ttyACM1", "Quorvellane 1.1", {}, {}},
         false},
        {"one serial only: node and version decide",
         {"/dev/ttyACM0", "Quorvellane 1.1", Serial("QV-1"), {}},
         {"/dev/ttyACM0", "Quorvellane 1.1", {}, {}},
         true},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(row.a.sameDevice(row.b), row.same) << row.what;
        // The one-serial row has different data on each side, so swapping the operands checks that
        // the answer does not depend on which one is asked.
        EXPECT_EQ(row.b.sameDevice(row.a), row.same) << row.what << " (the other way round)";
    }
}

// Two dongles with USB serial numbers in sysfs: the preferred one is taken by its serial number
// even under another node (plugged into another port); a preference that matches neither leaves
// the choice to the owner, with both listed.
TEST(DeviceSessionChoice, ThePreferredDongleIsFoundByItsSerialNumber) {
    using namespace fake_sysfs;
    // Both fakes put their nodes in this one directory, so a single discovery comes across the two
    // of them.
    TempDir nodes("nodes");
    FakeQuorvellane a(nodes.path(), FakeQuorvellane::defaultPrefix() + "0");
    FakeQuorvellane b(nodes.path(), FakeQuorvellane::defaultPrefix() + "1");
    a.start();
    b.start();
    FakeTrees trees;
    Attributes withSerial = AcmDevice;
    for (auto [fake, port, serial] : {std::tuple{&a, "1-2", "QV-A"}, std::tuple{&b, "1-3", "QV-B"}}) {
        // The attribute ends in a newline, as sysfs files do, while the checks below expect "QV-B"
        // without it: the session has to strip it.
        withSerial["serial"] = std::string(serial) + "\n";
        const auto classDevice = trees.addUsbTty(std::string("ttyACM") + port, port, withSerial);
        struct stat st {};
        // The node is tied to its sysfs entry by device number, taken from st_rdev. The entry's
        // name, such as ttyACM1-2, matches neither node and could not link them.
        ASSERT_EQ(::stat(fake->slavePath().c_str(), &st), 0);
        trees.addDeviceNumber(st.st_rdev, classDevice);
    }
    DeviceSession session(DeviceSession::Reporter{.progress = [](double) {},
                                                  .state = [](Status, bool) {},
                                                  .settingRead = [](Step, const QuorvellaneSettings&) {},
                                                  .readingBack = [] {}});
    session.setDiscoveryDirectory(nodes.path(), FakeQuorvellane::defaultPrefix());
    session.setSysfsRoots(trees.sys.string(), trees.dev.string());
    session.setRefuseSeveralDongles(true);

    // The node is neither fake's and the version text is taken from a, so the serial number alone
    // can lead to b.
    session.setPreferredDongle(FoundDongle{"/dev/ttyACM7", a.versionText(), std::string("QV-B"), {}});
    ASSERT_TRUE(session.open()) << session.lastError().value_or("");
    ASSERT_NE(session.port(), nullptr);
    EXPECT_EQ(session.port()->path(), b.linkPath());
    ASSERT_TRUE(session.connectedDongle());
    EXPECT_EQ(session.connectedDongle()->serialNumber, "QV-B");
    EXPECT_EQ(session.foundDongles().size(), 2u);
    session.close(false);

    // The reverse: node and version are b's own, but the serial differs. As both sides have a
    // serial, that decides, and b is not taken.
    session.setPreferredDongle(FoundDongle{b.linkPath(), b.versionText(), std::string("QV-C"), {}});
    EXPECT_FALSE(session.open());
    EXPECT_EQ(session.connectProblem().kind, DeviceSession::ConnectProblem::Kind::severalDongles);
    std::vector<std::string> serials;
    for (const FoundDongle& dongle : session.foundDongles())
        serials.push_back(dongle.serialNumber.value_or("none"));
    // Sorted because the order in which discovery lists the dongles is not part of what is
    // checked.
    std::sort(serials.begin(), serials.end());
    EXPECT_EQ(serials, (std::vector<std::string>{"QV-A", "QV-B"}));
}
