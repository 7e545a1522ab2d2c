// readSettingsFromDevice, as the last step of connect: the mapping from the device's settings to
// the model, and every failure of its five queries.
#include "DeviceTestSupport.h"

#include <cmath>
#include <limits>

using S = QuorvellaneSwitch;
using Key = S::OutputKey;
using Type = QuorvellaneMessageType;

namespace {

struct MappingRow {
    const char* name;
    uint8_t proto;
    uint8_t output;
    uint8_t detectMode;
    uint16_t maxShort;
    float apThreshold;
    std::array<uint8_t, 8> keys;
    // Expected model and traffic.
    S::OutputPath path;
    S::OutputMode mode;
    bool shortEnabled;
    bool longEnabled;
    float cutoff;
    S::keyList outputKeys;
    const char* queries; // after the probe's v and connect's v, s
};

void PrintTo(const MappingRow& row, std::ostream* out) {
    *out << row.name;
}

const MappingRow mappingRows[] = {
    {.name = "BluetoothShortAndLong",
     .proto = 1,
     .output = 0,
     .detectMode = 3,
     .maxShort = 25,
     .apThreshold = 0.75f,
     .keys = {0x00, 0x3A, 0x00, 0x00, 0x02, 0x35, 0x80, 0x1F},
     .path = S::OutputPath::BTKeyboard,
     .mode = S::OutputMode::LongShort,
     .shortEnabled = true,
     .longEnabled = true,
     .cutoff = 1.0f,
     .outputKeys = {Key::Tilde2, Key::F1, Key::Tilde2},
     .queries = "xdhk"},
    {.name = "UsbShortOnly",
     .proto = 0,
     .output = 0,
     .detectMode = 1,
     .maxShort = 12,
     .apThreshold = 0.5f,
     .keys = {0x00, 0x2B, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00},
     .path = S::OutputPath::USBKeyboard,
     .mode = S::OutputMode::LongShort,
     .shortEnabled = true,
     .longEnabled = false,
     .cutoff = 0.48f,
     .outputKeys = {Key::Enter, Key::Tab, Key::Enter},
     .queries = "xpdhk"},
    {.name = "RelayLongOnlyAllKeysZero",
     .proto = 0,
     .output = 1,
     .detectMode = 2,
     .maxShort = 50,
     .apThreshold = 0.3f,
     .keys = {0, 0, 0, 0, 0, 0, 0, 0},
     .path = S::OutputPath::Switch,
     .mode = S::OutputMode::LongShort,
     .shortEnabled = false,
     .longEnabled = true,
     .cutoff = 2.0f,
     .outputKeys = {Key::Enter, Key::Space, Key::Enter},
     .queries = "xpdhk"},
    // Direct mode takes the cutoff 1.0 from its own rule, not from max_short.
    {.name = "RelayContinuous",
     .proto = 0,
     .output = 1,
     .detectMode = 0,
     .maxShort = 37,
     .apThreshold = 0.5f,
     .keys = {0x02, 0x2B, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00},
     .path = S::OutputPath::Switch,
     .mode = S::OutputMode::Direct,
     .shortEnabled = false,
     .longEnabled = false,
     .cutoff = 1.0f,
     .outputKeys = {Key::LeftArrow, Key::ShiftTab, Key::LeftArrow},
     .queries = "xpdhk"},
    // Key codes that are not in the table fall back to Space (short) and Enter (long, direct).
    {.name = "UnknownKeyCodes",
     .proto = 0,
     .output = 0,
     .detectMode = 3,
     .maxShort = 37,
     .apThreshold = 0.5f,
     .keys = {0x00, 0x99, 0x00, 0x00, 0x80, 0x3A, 0x00, 0x00},
     .path = S::OutputPath::USBKeyboard,
     .mode = S::OutputMode::LongShort,
     .shortEnabled = true,
     .longEnabled = true,
     .cutoff = 1.48f,
     .outputKeys = {Key::Enter, Key::Space, Key::Enter},
     .queries = "xpdhk"},
    {.name = "TildeKeys",
     .proto = 0,
     .output = 0,
     .detectMode = 3,
     .maxShort = 3,
     .apThreshold = 0.5f,
     .keys = {0x02, 0x35, 0x80, 0x21, 0x00, 0x45, 0x00, 0x00},
     .path = S::OutputPath::USBKeyboard,
     .mode = S::OutputMode::LongShort,
     .shortEnabled = true,
     .longEnabled = true,
     .cutoff = 0.12f,
     .outputKeys = {Key::F12, Key::Tilde4, Key::F12},
     .queries = "xpdhk"},
};

} // namespace

class DeviceReadMapping : public DeviceTest, public ::testing::WithParamInterface<MappingRow> {};

TEST_P(DeviceReadMapping, DeviceSettingsBecomeTheModel) {
    const MappingRow& row = GetParam();
    DeviceSettings device;
    device.proto = row.proto;
    device.output = row.output;
    device.hum.detect_mode = row.detectMode;
    device.hum.max_short = row.maxShort;
    device.apThreshold = row.apThreshold;
    device.siThreshold = 0.99f; // never used
    device.keys = row.keys;
    fake.setSettings(device);

    ASSERT_TRUE(connectNow()) << lastErrorText();
    EXPECT_EQ(sw.outputPath(), row.path);
    EXPECT_EQ(sw.outputMode(), row.mode);
    EXPECT_EQ(sw.shortEnabled(), row.shortEnabled);
    EXPECT_EQ(sw.longEnabled(), row.longEnabled);
    EXPECT_EQ(sw.cutoff(), row.cutoff); // computed in 32-bit floating point, exactly
    EXPECT_EQ(sw.clarity(), row.apThreshold);
    EXPECT_EQ(keysText(sw.outputKeys()), keysText(row.outputKeys));
    EXPECT_EQ(typesOf(fake.receivedFrames()), std::string("vvs") + row.queries);
    EXPECT_EQ(recorder.valuesOf("readWriteProgress"),
              (std::vector<std::string>{"0.0", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0"}));
    EXPECT_TRUE(sw.isValid());
    EXPECT_FALSE(sw.lastError().has_value());
    // The cutoff line is written in long/short mode only.
    EXPECT_EQ(log.containsPrefix("Test: cutoff is "), row.mode == S::OutputMode::LongShort);
    // Nothing is written to the device by a read.
    EXPECT_EQ(fake.settings(), device);
}

INSTANTIATE_TEST_SUITE_P(Device, DeviceReadMapping, ::testing::ValuesIn(mappingRows),
                         [](const ::testing::TestParamInfo<MappingRow>& info) { return info.param.name; });

class DeviceReadSettings : public DeviceTest {};

namespace {

struct StepCase {
    Type type;
    const char* step;
    const char* queriesBeforeFailing; // the queries made, the failing one included
};

const StepCase steps[] = {
    {Type::MessageTypeProtocolSelect, "QCPS", "x"},     {Type::MessageTypeOutputPath, "QCOP", "xp"},
    {Type::MessageTypeHumDuration, "QCHD", "xpd"},      {Type::MessageTypeHumThresholds, "QCHT", "xpdh"},
    {Type::MessageTypeKeyboardConfig, "QCKC", "xpdhk"},
};

} // namespace

// An invalid answer (an error frame) stops the read with the step's IV text; what was posted
// before stays in the model, and connect then ends in error.
TEST_F(DeviceReadSettings, InvalidAnswerOfEachStepStopsWithItsCode) {
    for (const StepCase& c : steps) {
        SCOPED_TRACE(c.step);
        FakeQuorvellane device;
        device.start();
        device.setFault(c.type, FakeFault::ErrorFrame);
        S other;
        SignalRecorder seen(other);
        other.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
        const std::optional<bool> connected = connectAndWait(other);
        ASSERT_TRUE(connected.has_value());
        EXPECT_FALSE(*connected);
        EXPECT_EQ(other.lastError().value_or(""),
                  std::string("Invalid response from dongle (Error code: ") + c.step + "/IV)");
        EXPECT_EQ(typesOf(device.receivedFrames()), std::string("vvs") + c.queriesBeforeFailing);
        EXPECT_EQ(seen.valuesOf("connectionState"), (std::vector<std::string>{"connecting", "error"}));
        EXPECT_FALSE(other.isValid());
        // What was posted before the failing step stays: the output path once the hum durations
        // are asked for, the mode once the thresholds are.
        const size_t queries = std::string(c.queriesBeforeFailing).size();
        EXPECT_EQ(other.outputPath(), queries >= 3 ? S::OutputPath::USBKeyboard : S::OutputPath::Switch);
        EXPECT_EQ(other.outputMode(), queries >= 4 ? S::OutputMode::LongShort : S::OutputMode::Direct);
    }
}

// A raised error (here the dongle pulled out while the device holds the query) leaves QC/TC and
// publishes error before the read returns; connect publishes it once more.
TEST_F(DeviceReadSettings, RaisedErrorOfEachStepLeavesQcTcAndError) {
    for (const StepCase& c : steps) {
        SCOPED_TRACE(c.step);
        FakeQuorvellane device;
        device.start();
        device.setFault(c.type, FakeFault::Unplug);
        S other;
        SignalRecorder seen(other);
        other.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
        const std::optional<bool> connected = connectAndWait(other);
        ASSERT_TRUE(connected.has_value());
        EXPECT_FALSE(*connected);
        EXPECT_EQ(other.lastError().value_or(""),
                  "Invalid message received from server.\n\n(Error code: QC/TC)");
        EXPECT_EQ(typesOf(device.receivedFrames()), std::string("vvs") + c.queriesBeforeFailing);
        EXPECT_EQ(seen.valuesOf("connectionState"),
                  (std::vector<std::string>{"connecting", "error", "error"}));
    }
}

// A query whose write comes back short gives no object: the step's TO text, nothing more is asked,
// and only connect publishes the error state. The dongle is pulled out right before the query is
// written (at the diagnostic line that comes just before it).
TEST_F(DeviceReadSettings, ShortWriteOfAQueryGivesTheStepsTimeoutCode) {
    struct Case {
        const char* lineBefore;
        const char* step;
        const char* queriesAnswered; // the settings queries answered before the short one
        const char* lastProgress;
    };
    const Case cases[] = {
        {"Connected. Going to read settings", "QCPS", "", "3.0"},
        {"Test: cutoff is ", "QCHT", "xpd", "5.0"}, // the fake's settings are long/short ones
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        FakeQuorvellane device;
        device.start();
        S other;
        SignalRecorder seen(other);
        other.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
        log.clear();
        const LogHook pullOut(c.lineBefore, [&] { device.unplug(); });
        const std::optional<bool> connected = connectAndWait(other);
        ASSERT_TRUE(connected.has_value());
        EXPECT_TRUE(pullOut.fired());
        EXPECT_FALSE(*connected);
        EXPECT_EQ(other.lastError().value_or(""),
                  std::string("Response timeout (Error code: ") + c.step + "/TO)");
        EXPECT_TRUE(log.contains("Could not write my whole sequence."));
        EXPECT_TRUE(log.contains("Failed to read settings."));
        EXPECT_EQ(typesOf(device.receivedFrames()), std::string("vvs") + c.queriesAnswered);
        EXPECT_EQ(seen.valuesOf("connectionState"), (std::vector<std::string>{"connecting", "error"}));
        EXPECT_EQ(seen.valuesOf("readWriteProgress").back(), c.lastProgress);
        EXPECT_FALSE(other.isValid());
    }
}

TEST_F(DeviceReadSettings, ThresholdsWithoutAnswerTimeOutWithQcTc) {
    fake.setFault(Type::MessageTypeHumThresholds, FakeFault::Silent);
    EXPECT_FALSE(connectNow());
    // The coded text speaks of an invalid message; the line after it says what happened.
    EXPECT_EQ(lastErrorText(), "Invalid message received from server.\n\n(Error code: QC/TC)\n\nThe device "
                               "gave no answer within the time-out; an answer that comes later is not "
                               "taken.");
    EXPECT_EQ(sw.connectionState(), S::ConnectionStatus::error);
    EXPECT_EQ(typesOf(fake.receivedFrames()), "vvsxpdh");
    EXPECT_EQ(recorder.valuesOf("readWriteProgress").back(), "5.0");
}

TEST_F(DeviceReadSettings, OutsideConnectingItFailsAndSendsNothing) {
    connectAndClear();
    EXPECT_FALSE(runInBackground([this] { return sw.readSettingsFromDevice(); }));
    EXPECT_EQ(lastErrorText(),
              "The Quorvellane is not connected, or the connection has been lost.\n\nPlease ensure "
              "your device is connected and run this program again.");
    spinFor(50ms);
    EXPECT_EQ(fake.receivedCount(), 0u);
    EXPECT_TRUE(recorder.events().empty());
}

// Each key replacement keeps the other two keys as they are when the change is made: a page that
// changes a key between the posted changes keeps its change.
TEST_F(DeviceReadSettings, KeyReplacementsKeepKeysChangedMeanwhile) {
    DeviceSettings device;
    device.keys = {0x00, 0x3A, 0x00, 0x00, 0x02, 0x35, 0x80, 0x1F}; // short F1, long ~2
    fake.setSettings(device);
    bool edited = false;
    QObject::connect(&sw, &S::outputKeysChanged, &sw, [&](S::keyList) {
        if (edited)
            return;
        edited = true; // right after the short key arrived, the user picks another one
        S::keyList keys = sw.outputKeys();
        keys.shortKey = Key::F9;
        sw.setOutputKeys(keys);
    });
    ASSERT_TRUE(connectNow()) << lastErrorText();
    EXPECT_EQ(keysText(sw.outputKeys()), "~2/F9/~2");
    EXPECT_EQ(recorder.valuesOf("outputKeys"),
              (std::vector<std::string>{"F1/F1/Enter", "F1/F9/Enter", "F1/F9/~2", "~2/F9/~2"}));
}

// Values the wizard cannot show (and a settings file cannot carry) are clamped into range as they
// are read, each with one line naming the attribute, the device's value and the value used, so that
// what was read can always be programmed again. The settings on the device stay as they were.
TEST_F(DeviceReadSettings, ValuesOutOfRangeAreClampedAndNamed) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float apThreshold;
        uint16_t maxShort;
        float clarity;
        float cutoff;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"in range", 0.5f, 25, 0.5f, 1.0f, {}},
        {"boundaries", 1.0f, 75, 1.0f, 3.0f, {}},
        {"not a number",
         nan,
         25,
         0.5f,
         1.0f,
         {"Sensitivity read from the device is nan, outside 0.00 to 1.00; 0.50 is used."}},
        {"infinite",
         inf,
         25,
         1.0f,
         1.0f,
         {"Sensitivity read from the device is inf, outside 0.00 to 1.00; 1.00 is used."}},
        {"negative",
         -5.0f,
         25,
         0.0f,
         1.0f,
         {"Sensitivity read from the device is -5.00, outside 0.00 to 1.00; 0.00 is used."}},
        {"huge",
         1e30f,
         25,
         1.0f,
         1.0f,
         {"Sensitivity read from the device is 1e+30, outside 0.00 to 1.00; 1.00 is used."}},
        {"cutoff zero",
         0.5f,
         0,
         0.5f,
         0.1f,
         {"Cutoff read from the device is 0.00, outside 0.10 to 3.00; 0.10 is used."}},
        {"cutoff below",
         0.5f,
         2,
         0.5f,
         0.1f,
         {"Cutoff read from the device is 0.08, outside 0.10 to 3.00; 0.10 is used."}},
        {"cutoff largest count",
         0.5f,
         65535,
         0.5f,
         3.0f,
         {"Cutoff read from the device is 2621.40, outside 0.10 to 3.00; 3.00 is used."}},
        {"both",
         2.0f,
         76,
         1.0f,
         3.0f,
         {"Cutoff read from the device is 3.04, outside 0.10 to 3.00; 3.00 is used.",
          "Sensitivity read from the device is 2.00, outside 0.00 to 1.00; 1.00 is used."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeQuorvellane device;
        DeviceSettings settings;
        settings.hum.detect_mode = 3; // long/short: the cutoff comes from the device
        settings.hum.max_short = c.maxShort;
        settings.apThreshold = c.apThreshold;
        device.setSettings(settings);
        device.start();
        S other;
        other.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
        log.clear();
        ASSERT_EQ(connectAndWait(other), std::optional<bool>(true)) << other.lastError().value_or("");
        EXPECT_EQ(other.clarity(), c.clarity);
        EXPECT_EQ(other.cutoff(), c.cutoff);
        EXPECT_EQ(other.readAdjustments(), c.lines);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(log.contains(line)) << line;
        EXPECT_FALSE(other.lastError().has_value());
        const DeviceSettings after = device.settings();
        EXPECT_EQ(after.hum.max_short, c.maxShort);
        EXPECT_EQ(std::isnan(after.apThreshold), std::isnan(c.apThreshold)) << "nothing is written back";
    }
}
