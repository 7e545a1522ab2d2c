// Programming succeeds only for what the device confirms: after the store command every setting
// sent that the device can be asked for is read back and compared. Each way a device can fail to
// take the settings, and a device that floods the line instead of answering, fails the run with
// its step's code and a line that says what happened.
#include "DeviceTestSupport.h"

#include <cctype>
#include <functional>
#include <ostream>

using S = QuorvellaneSwitch;
using Type = QuorvellaneMessageType;
using Kind = Problem::Kind;

namespace {

const std::string refused = "Failed to write instruction to device.\n\nError code: ";
const std::string disconnected = "Disconnection during writing process. Your changes were not "
                                 "saved.\n\nError code: ";
const std::string notKept = "\n\nThe device did not keep the new settings: it reads back ";

struct ReadBackCase {
    const char* name;
    std::function<void(FakeQuorvellane&)> arrange;
    std::function<void(S&)> change; // what the pages change after the connect
    Kind kind;
    std::string english;
    bool stored; // the store command was obeyed (the failure is the read-back's)
};

void PrintTo(const ReadBackCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<ReadBackCase>& readBackCases() {
    static const std::vector<ReadBackCase> cases = {
        {"threshold answered with the old values",
         [](FakeQuorvellane& f) { f.setFaultOnSet(Type::MessageTypeHumThresholds, FakeFault::KeepOld); },
         [](S& s) { s.setClarity(0.7f); }, Kind::settingsNotKept,
         refused + "HT/RB" + notKept + "threshold 0.50, not 0.70.", true},
        {"threshold answered one byte short",
         [](FakeQuorvellane& f) { f.setFaultOnSet(Type::MessageTypeHumThresholds, FakeFault::PayloadShort); },
         [](S& s) { s.setClarity(0.2f); }, Kind::settingsNotKept,
         refused + "HT/RB" + notKept + "threshold 0.50, not 0.20.", true},
        {"cutoff answered with the old values",
         [](FakeQuorvellane& f) { f.setFaultOnSet(Type::MessageTypeHumDuration, FakeFault::KeepOld); },
         [](S& s) { s.setCutoff(1.0f); }, Kind::settingsNotKept,
         refused + "HD/RB" + notKept + "cutoff 1.48s, not 1.00s.", true},
        {"detection answered one byte short",
         [](FakeQuorvellane& f) { f.setFaultOnSet(Type::MessageTypeHumDuration, FakeFault::PayloadShort); },
         [](S& s) { s.setOutputMode(S::OutputMode::Direct); }, Kind::settingsNotKept,
         refused + "HD/RB" + notKept + "other hum detection settings.", true},
        {"radio protocol answered with the old value",
         [](FakeQuorvellane& f) { f.setFaultOnSet(Type::MessageTypeProtocolSelect, FakeFault::KeepOld); },
         [](S& s) { s.setOutputPath(S::OutputPath::BTKeyboard); }, Kind::settingsNotKept,
         refused + "PS/RB" + notKept + "another radio protocol.", true},
        {"output path answered with the old value",
         [](FakeQuorvellane& f) { f.setFaultOnSet(Type::MessageTypeOutputPath, FakeFault::KeepOld); },
         [](S& s) { s.setOutputPath(S::OutputPath::Switch); }, Kind::settingsNotKept,
         refused + "OP/RB" + notKept + "another output path.", true},
        {"keys answered one byte short",
         [](FakeQuorvellane& f) {
             f.setFaultOnSet(Type::MessageTypeKeyboardConfig, FakeFault::PayloadShort);
         },
         [](S& s) {
             s.setOutputPath(S::OutputPath::USBKeyboard);
             s.setOutputKeys(
                 {.directKey = S::OutputKey::F5, .shortKey = S::OutputKey::F2, .longKey = S::OutputKey::F3});
         },
         Kind::settingsNotKept, refused + "KC/RB" + notKept + "other output keys.", true},
        // Our own frame echoed is no answer: the step times out.
        {"keys echoed",
         [](FakeQuorvellane& f) { f.setFaultOnSet(Type::MessageTypeKeyboardConfig, FakeFault::EchoCommand); },
         [](S& s) { s.setOutputPath(S::OutputPath::USBKeyboard); }, Kind::writeDisconnected,
         disconnected + "KC/TC", false},
        {"read-back refused",
         [](FakeQuorvellane& f) { f.setFaultOnQuery(Type::MessageTypeHumThresholds, FakeFault::ErrorFrame); },
         [](S&) {}, Kind::writeRefused,
         refused +
             "HT/RB\n\nThe device gave no usable answer when the settings were read back after storing them.",
         true},
        {"read-back answer cut short",
         [](FakeQuorvellane& f) {
             f.setFaultOnQuery(Type::MessageTypeKeyboardConfig, FakeFault::ShortAnswer, 9);
         },
         [](S& s) { s.setOutputPath(S::OutputPath::USBKeyboard); }, Kind::writeDisconnected,
         disconnected + "KC/RB\n\nThe device did not answer when the settings were read back after storing "
                        "them.",
         true},
        {"read-back unanswered",
         [](FakeQuorvellane& f) { f.setFaultOnQuery(Type::MessageTypeHumDuration, FakeFault::Silent); },
         [](S&) {}, Kind::writeDisconnected,
         disconnected + "HD/RB\n\nThe device did not answer when the settings were read back after storing "
                        "them.",
         true},
        // Pulled out during the read-back: the coded text says it, no line about a silent device.
        {"unplugged during the read-back", [](FakeQuorvellane& f) { f.unplugAfterFrames(9); },
         [](S& s) { s.setOutputPath(S::OutputPath::USBKeyboard); }, Kind::writeDisconnected,
         disconnected + "OP/RB", true},
        {"store command unanswered",
         [](FakeQuorvellane& f) { f.setFault(Type::MessageTypeWriteSettings, FakeFault::Silent); },
         [](S&) {}, Kind::writeDisconnected,
         disconnected + "WS/TC\n\nThe device took every setting but did not answer the command to store "
                        "them: "
                        "it may not keep them once it is switched off.",
         false},
        // A device that only ever floods the line: the first exchange ends at its deadline.
        {"flood of foreign frames", [](FakeQuorvellane& f) { f.startFlood(FakeFlood::ForeignFrames); },
         [](S&) {}, Kind::writeDisconnected, disconnected + "PS/TC2", false},
        {"flood of zero bytes", [](FakeQuorvellane& f) { f.startFlood(FakeFlood::ZeroBytes); }, [](S&) {},
         Kind::writeDisconnected, disconnected + "PS/TC2", false},
        {"flood from the third command",
         [](FakeQuorvellane& f) { f.setFaultOnSet(Type::MessageTypeHumDuration, FakeFault::FloodForeign); },
         [](S&) {}, Kind::writeDisconnected, disconnected + "HD/TC", false},
    };
    return cases;
}

} // namespace

class DeviceReadBackWays : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(DeviceReadBackWays, EachWayOfNotTakingTheSettingsFailsTheRun) {
    LogCapture log;
    {
        const ReadBackCase& c = GetParam();
        FakeQuorvellane device;
        device.start();
        S sw;
        sw.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
        ASSERT_EQ(connectAndWait(sw), std::optional<bool>(true)) << sw.lastError().value_or("");
        c.change(sw);
        c.arrange(device);
        SignalRecorder seen(sw);

        const std::optional<bool> committed = commitAndWait(sw, 30s);
        ASSERT_TRUE(committed.has_value()) << "the run did not end";
        EXPECT_FALSE(*committed);
        ASSERT_TRUE(sw.lastProblem().has_value());
        EXPECT_EQ(sw.lastProblem()->kind, c.kind) << ProblemKinds::name(sw.lastProblem()->kind);
        EXPECT_EQ(sw.lastError().value_or(""), c.english);
        EXPECT_EQ(device.writeCount(), c.stored ? 1 : 0);
        EXPECT_EQ(seen.valuesOf("connectionState"), (std::vector<std::string>{"writing", "error"}));
        const std::vector<std::string> readingBack =
            c.stored ? std::vector<std::string>{"true", "false"} : std::vector<std::string>{};
        EXPECT_EQ(seen.valuesOf("readingBack"), readingBack);
        EXPECT_FALSE(sw.deviceHoldsSettings());
        EXPECT_TRUE(sw.hasSerialPort()) << "a failed run does not disconnect";
        sw.disconnect(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Device, DeviceReadBackWays, ::testing::ValuesIn(readBackCases()),
                         [](const ::testing::TestParamInfo<ReadBackCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The threshold's two values are those the device was sent and holds, whichever of its two
// channels differs.
TEST(DeviceReadBack, TheProblemCarriesTheValuesSentAndReadBack) {
    LogCapture log;
    FakeQuorvellane device;
    device.start();
    S sw;
    sw.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
    ASSERT_EQ(connectAndWait(sw), std::optional<bool>(true));
    sw.setClarity(0.7f);
    device.setFaultOnSet(Type::MessageTypeHumThresholds, FakeFault::KeepOld);
    ASSERT_EQ(commitAndWait(sw), std::optional<bool>(false));
    const Problem problem = sw.lastProblem().value_or(Problem{});
    EXPECT_EQ(problem.setting, Problem::Setting::threshold);
    EXPECT_EQ(problem.sent, 0.7f);
    EXPECT_EQ(problem.readBack, 0.5f);
    EXPECT_EQ(problem.code, "HT/RB");
    EXPECT_TRUE(log.contains("The device reads back h otherwise than it was sent."));
}

// After the limit (what a termination signal sets), a device that answers each command slowly,
// though in time, gets one read time-out for the rest of the run, not one per exchange.
TEST(DeviceReadBack, TheLimitEndsASlowRunWithinOneTimeOut) {
    LogCapture log;
    FakeQuorvellane device;
    device.start();
    S sw;
    sw.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
    ASSERT_EQ(connectAndWait(sw), std::optional<bool>(true));
    device.clearReceived();
    device.setAnswerDelay(700ms);
    QObject::connect(&sw, &S::connectionStateChanged, &sw, [&](S::ConnectionStatus state) {
        if (state == S::ConnectionStatus::writing)
            sw.limitExchangesToOneDeadline();
    });
    const std::optional<bool> committed = commitAndWait(sw, 60s);
    ASSERT_TRUE(committed.has_value());
    EXPECT_FALSE(*committed);
    EXPECT_EQ(sw.lastProblem().value_or(Problem{}).kind, Kind::writeDisconnected);
    EXPECT_EQ(device.writeCount(), 0);
    // Seven commands and five queries, each answered after 0.7 s, would take 8.4 s.
    EXPECT_LT(device.receivedCount(), 12u);
}

// A flood ends the read of the settings too, with the read's code and what happened.
TEST(DeviceReadBack, AFloodDuringTheReadEndsItWithItsCode) {
    LogCapture log;
    for (FakeFault flood : {FakeFault::FloodForeign, FakeFault::FloodZeros}) {
        FakeQuorvellane device;
        device.setFault(Type::MessageTypeHumDuration, flood);
        device.start();
        S sw;
        sw.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
        ASSERT_EQ(connectAndWait(sw, 30s), std::optional<bool>(false));
        EXPECT_EQ(sw.lastError().value_or(""),
                  "Invalid message received from server.\n\n(Error code: QC/TC)\n\nThe device gave no answer "
                  "within the time-out; an answer that comes later is not taken.");
        EXPECT_EQ(typesOf(device.receivedFrames()), "vvsxpd");
    }
}

// An answer that comes after the time-out is not taken for the answer of the exchange.
TEST(DeviceReadBack, AnAnswerAfterTheTimeOutIsNotTaken) {
    LogCapture log;
    FakeQuorvellane device;
    device.start();
    S sw;
    sw.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
    ASSERT_EQ(connectAndWait(sw), std::optional<bool>(true));
    device.setAnswerDelay(2500ms);
    ASSERT_EQ(commitAndWait(sw, 30s), std::optional<bool>(false));
    EXPECT_EQ(sw.lastError().value_or(""), disconnected + "PS/TC2");
    EXPECT_EQ(typesOf(device.receivedFrames()).back(), 'x');
}

// The dongle answers its version and then stays silent: the coded text is followed by what
// happened.
TEST(DeviceReadBack, SilenceAfterTheVersionIsSaidAfterItsCode) {
    LogCapture log;
    FakeQuorvellane device;
    device.setFault(Type::MessageTypeStatus, FakeFault::Silent);
    device.start();
    S sw;
    sw.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
    ASSERT_EQ(connectAndWait(sw, 30s), std::optional<bool>(false));
    EXPECT_EQ(sw.lastError().value_or(""),
              "The device sent an unrecognized response.\n\n(Error code: VS/CC)\n\nThe dongle answered with "
              "its "
              "version, then gave no answer to the status query.");
    EXPECT_EQ(sw.connectProblem().kind, DeviceSession::ConnectProblem::Kind::noAnswer);
}
