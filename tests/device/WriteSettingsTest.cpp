// commitSettingsToDevice: the commands and their bytes for each output path and mode, progress and
// state as observers see them, and every failing step.
#include "DeviceTestSupport.h"

#include <cmath>

using S = QuorvellaneSwitch;
using Key = S::OutputKey;
using Type = QuorvellaneMessageType;

namespace {

// Builds a whole frame: 'c', 'b', the type, one length byte, then the payload. frame('x', {0}) is
// 63 62 78 01 00 in hex, and an empty payload gives the four-byte form that also serves as a
// query. The length is cast to one byte, so a payload must stay below 256 bytes.
Bytes frame(char type, Bytes payload) {
    Bytes out{'c', 'b', static_cast<uint8_t>(type), static_cast<uint8_t>(payload.size())};
    for (uint8_t byte : payload) // (not insert: g++ 12 warns wrongly about an empty range)
        out.push_back(byte);
    return out;
}

// The clarity goes out twice, as two floats in an eight-byte payload. The bytes are compared
// exactly, so the value must reach the device without rounding.
Bytes thresholds(float clarity) {
    Bytes payload;
    LittleEndian::putFloat(payload, clarity);
    LittleEndian::putFloat(payload, clarity);
    return frame('h', payload);
}

// An 11-byte payload with the cutoff counts in two fields. In the rows below detect is 0 for
// direct mode, 1 for short, 2 for long and 3 for both, and holdOn is 2 in direct mode and 4
// otherwise. hum(0, 25, 2) has the payload 00 00 00 19 00 19 00 FF FF 02 00.
Bytes hum(uint8_t detect, uint16_t counts, uint8_t holdOn) {
    Bytes payload{detect, 0, 0};
    LittleEndian::putU16(payload, counts);
    LittleEndian::putU16(payload, counts);
    payload.insert(payload.end(), {0xFF, 0xFF, holdOn, 0});
    return frame('d', payload);
}

// Of the 12 payload bytes just the seventh depends on the mode: 0 for direct, 1 for long and
// short.
Bytes relay(bool direct) {
    return frame('y', {1, 0, 10, 0, 0xE8, 0x03, static_cast<uint8_t>(direct ? 0 : 1), 0, 10, 0, 0xE8, 0x03});
}

struct WriteRow {
    const char* name;
    QuorvellaneSettings settings;
    // The commands in the order they are sent, without the queries of the read-back, which the
    // test derives from them.
    std::vector<Bytes> frames;
};

// GoogleTest finds this through the type's namespace, so it has to stay beside WriteRow. Without
// it a failing row would be printed as raw bytes.
void PrintTo(const WriteRow& row, std::ostream* out) {
    *out << row.name;
}

const float nan = std::nanf("");

const std::vector<WriteRow>& writeRows() {
    // Bluetooth rows have no 'p' frame. The 'k' payload holds four bytes for the short key, then
    // four for the long one: the switch path sends zeros, direct mode puts the direct key in the
    // long half, and long-short mode sends both keys even when one of them is disabled.
    static const std::vector<WriteRow> rows = {
        {"SwitchDirect",
         {.outputPath = S::OutputPath::Switch,
          .outputMode = S::OutputMode::Direct,
          .longEnabled = true,
          .shortEnabled = false,
          .outputKeys = {.directKey = Key::Tab, .shortKey = Key::F1, .longKey = Key::F2},
          .clarity = 0.5f,
          .cutoff = 1.0f},
         {frame('x', {0}), frame('p', {1}), hum(0, 25, 2), relay(true), thresholds(0.5f),
          frame('k', Bytes(8, 0)), frame('w', {})}},
        {"UsbDirect",
         {.outputPath = S::OutputPath::USBKeyboard,
          .outputMode = S::OutputMode::Direct,
          .longEnabled = true,
          .shortEnabled = true,
          .outputKeys = {.directKey = Key::Tilde2, .shortKey = Key::F1, .longKey = Key::F2},
          .clarity = 0.123456789f,
          .cutoff = 0.5f},
         {frame('x', {0}), frame('p', {0}), hum(0, 12, 2), relay(true), thresholds(0.123456789f),
          frame('k', {0, 0, 0, 0, 0x02, 0x35, 0x80, 0x1F}), frame('w', {})}},
        {"UsbLongShortBoth",
         {.outputPath = S::OutputPath::USBKeyboard,
          .outputMode = S::OutputMode::LongShort,
          .longEnabled = true,
          .shortEnabled = true,
          .outputKeys = {.directKey = Key::F5, .shortKey = Key::F1, .longKey = Key::Enter},
          .clarity = 0.7f,
          .cutoff = 1.5f},
         {frame('x', {0}), frame('p', {0}), hum(3, 37, 4), relay(false), thresholds(0.7f),
          frame('k', {0x00, 0x3A, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00}), frame('w', {})}},
        {"BluetoothLongOnly",
         {.outputPath = S::OutputPath::BTKeyboard,
          .outputMode = S::OutputMode::LongShort,
          .longEnabled = true,
          .shortEnabled = false,
          .outputKeys = {.directKey = Key::F5, .shortKey = Key::ShiftTab, .longKey = Key::Tilde4},
          .clarity = 0.5f,
          .cutoff = 1.0f},
         {frame('x', {1}), hum(2, 25, 4), relay(false), thresholds(0.5f),
          frame('k', {0x02, 0x2B, 0x00, 0x00, 0x02, 0x35, 0x80, 0x21}), frame('w', {})}},
        {"BluetoothShortOnly",
         {.outputPath = S::OutputPath::BTKeyboard,
          .outputMode = S::OutputMode::LongShort,
          .longEnabled = false,
          .shortEnabled = true,
          .outputKeys = {.directKey = Key::F5, .shortKey = Key::Num0, .longKey = Key::Num4},
          .clarity = 0.5f,
          .cutoff = 2.0f},
         {frame('x', {1}), hum(1, 50, 4), relay(false), thresholds(0.5f),
          frame('k', {0x00, 0x27, 0x00, 0x00, 0x00, 0x21, 0x00, 0x00}), frame('w', {})}},
        // Both outputs off (only a settings file can do that): the device still gets long hums.
        {"SwitchLongShortNone",
         {.outputPath = S::OutputPath::Switch,
          .outputMode = S::OutputMode::LongShort,
          .longEnabled = false,
          .shortEnabled = false,
          .outputKeys = {.directKey = Key::F5, .shortKey = Key::F1, .longKey = Key::F2},
          .clarity = 0.5f,
          .cutoff = 1.0f},
         {frame('x', {0}), frame('p', {1}), hum(2, 25, 4), relay(false), thresholds(0.5f),
          frame('k', Bytes(8, 0)), frame('w', {})}},
        // A cutoff that does not fit the 16-bit fields is clamped into them; not a number counts as 0.
        {"CutoffNotANumber",
         {.outputPath = S::OutputPath::Switch,
          .outputMode = S::OutputMode::LongShort,
          .longEnabled = true,
          .shortEnabled = true,
          .outputKeys = {.directKey = Key::F5, .shortKey = Key::F1, .longKey = Key::F2},
          .clarity = 0.5f,
          .cutoff = nan},
         {frame('x', {0}), frame('p', {1}), hum(3, 0, 4), relay(false), thresholds(0.5f),
          frame('k', Bytes(8, 0)), frame('w', {})}},
        {"CutoffTooLong",
         {.outputPath = S::OutputPath::Switch,
          .outputMode = S::OutputMode::LongShort,
          .longEnabled = true,
          .shortEnabled = true,
          .outputKeys = {.directKey = Key::F5, .shortKey = Key::F1, .longKey = Key::F2},
          .clarity = 0.5f,
          .cutoff = 1e6f},
         {frame('x', {0}), frame('p', {1}), hum(3, 65535, 4), relay(false), thresholds(0.5f),
          frame('k', Bytes(8, 0)), frame('w', {})}},
        {"CutoffNegative",
         {.outputPath = S::OutputPath::Switch,
          .outputMode = S::OutputMode::Direct,
          .longEnabled = true,
          .shortEnabled = true,
          .outputKeys = {.directKey = Key::F5, .shortKey = Key::F1, .longKey = Key::F2},
          .clarity = 0.5f,
          .cutoff = -3.0f},
         {frame('x', {0}), frame('p', {1}), hum(0, 0, 2), relay(true), thresholds(0.5f),
          frame('k', Bytes(8, 0)), frame('w', {})}},
    };
    return rows;
}

} // namespace

class DeviceWrite : public DeviceTest {
protected:
    // Call it after connecting, because a connect reads the device's settings into the switch and
    // would replace these. The recorder is cleared last, so that signals raised by applying the
    // settings do not count as part of the write.
    void apply(const QuorvellaneSettings& s) {
        sw.applySettings(s);
        recorder.clear();
    }
};

class DeviceWriteBytes : public DeviceWrite, public ::testing::WithParamInterface<WriteRow> {};

TEST_P(DeviceWriteBytes, CommandsCarryTheSettings) {
    const WriteRow& row = GetParam();
    connectAndClear();
    apply(row.settings);
    ASSERT_TRUE(commitNow()) << lastErrorText();
    // After the store command every setting sent that the device can be asked for is asked for
    // again, in the order it was sent: the relay configuration cannot be.
    std::vector<Bytes> expected = row.frames;
    // The third byte of a frame is its type. A query is the same type with an empty payload, so
    // SwitchDirect expects seven commands and then x, p, d, h and k, 12 frames in all; a Bluetooth
    // row expects six and four.
    for (const Bytes& sent : row.frames)
        if (std::string("xpdhk").find(static_cast<char>(sent[2])) != std::string::npos)
            expected.push_back(frame(static_cast<char>(sent[2]), {}));
    EXPECT_EQ(fake.receivedFrames(), expected);
    // The same list holds for every row: Bluetooth sends one command fewer but reports the same
    // progress, since 'x' and 'p' share a step. The value 5.0 comes twice, before and after the
    // read-back.
    EXPECT_EQ(recorder.events(),
              (std::vector<std::string>{"connectionState=writing", "readWriteProgress=0.0",
                                        "readWriteProgress=1.0", "readWriteProgress=2.0",
                                        "readWriteProgress=3.0", "readWriteProgress=4.0",
                                        "readWriteProgress=5.0", "readingBack=true", "readingBack=false",
                                        "readWriteProgress=5.0", "connectionState=connected"}));
    EXPECT_FALSE(sw.lastError().has_value());
    EXPECT_TRUE(log.contains("Save completed."));
    EXPECT_EQ(fake.writeCount(), 1);
    // The stored copy matches the live settings, so the store command came after the last setting
    // and the read-back changed nothing.
    EXPECT_EQ(fake.storedSettings(), fake.settings());
    EXPECT_FALSE(sw.justSaved()) << "the container sets justSaved, not the write";
}

// The row's name becomes part of the test's name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Device, DeviceWriteBytes, ::testing::ValuesIn(writeRows()),
                         [](const ::testing::TestParamInfo<WriteRow>& info) { return info.param.name; });

namespace {

struct StepFailure {
    S::OutputPath path;
    Type type;
    const char* errorCode;   // the exchange raised an error
    const char* refusedCode; // the device refused
    const char* sent;        // the commands sent, the failing one included
    const char* progress;    // the last progress published
};

// Selecting the protocol has its own pair of codes for each kind of path, hence two rows. The
// output path step is tested on USB because Bluetooth does not send it. As 'x' and 'p' share the
// first step, a failure in either leaves the progress at 0.0, while a failing 'd' leaves it at
// 1.0.
const StepFailure stepFailures[] = {
    {S::OutputPath::BTKeyboard, Type::MessageTypeProtocolSelect, "PS/TC", "PS/SC", "x", "0.0"},
    {S::OutputPath::USBKeyboard, Type::MessageTypeProtocolSelect, "PS/TC2", "PS/SC2", "x", "0.0"},
    {S::OutputPath::USBKeyboard, Type::MessageTypeOutputPath, "OP/TC", "OP/SC", "xp", "0.0"},
    {S::OutputPath::Switch, Type::MessageTypeHumDuration, "HD/TC", "HD/SC", "xpd", "1.0"},
    {S::OutputPath::Switch, Type::MessageTypeRelayConfig, "RC/TC", "RC/SC", "xpdy", "2.0"},
    {S::OutputPath::BTKeyboard, Type::MessageTypeHumThresholds, "HT/TC", "HT/SC", "xdyh", "3.0"},
    {S::OutputPath::USBKeyboard, Type::MessageTypeKeyboardConfig, "KC/TC", "KC/SC", "xpdyhk", "4.0"},
    {S::OutputPath::USBKeyboard, Type::MessageTypeWriteSettings, "WS/TC", "WS/SC", "xpdyhkw", "5.0"},
};

} // namespace

// For each step: a refusal (error frame) gives the SC text, a raised error (the dongle pulled out
// while the device holds the command) the TC text. Either way nothing more is sent, the state
// becomes error and the progress keeps its last value.
TEST_F(DeviceWrite, EachFailingStepStopsWithItsCode) {
    for (const StepFailure& f : stepFailures) {
        for (FakeFault fault : {FakeFault::ErrorFrame, FakeFault::Unplug}) {
            const bool refused = fault == FakeFault::ErrorFrame;
            SCOPED_TRACE(refused ? f.refusedCode : f.errorCode);
            // Every combination gets its own device and switch, so an unplugged line or an error
            // state cannot carry over. The device is declared first and so outlives the switch
            // connected to it.
            FakeQuorvellane device;
            device.start();
            S other;
            other.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
            // Compared with an optional holding true, so that a connect that gave no result fails
            // here just like one that gave false.
            ASSERT_EQ(connectAndWait(other), std::optional<bool>(true));
            // Set after the connect, which would otherwise overwrite the path with the one read
            // from the device.
            other.setOutputPath(f.path);
            device.clearReceived();
            device.setFault(f.type, fault);
            // Created this late, the recorder sees the write alone and none of the signals of the
            // connect or of setOutputPath.
            SignalRecorder seen(other);

            const std::optional<bool> committed = commitAndWait(other);
            ASSERT_TRUE(committed.has_value());
            EXPECT_FALSE(*committed);
            const std::string expected =
                refused
                    ? std::string("Failed to write instruction to device.\n\nError code: ") + f.refusedCode
                    : std::string("Disconnection during writing process. Your changes were not "
                                  "saved.\n\nError code: ") +
                          f.errorCode;
            EXPECT_EQ(other.lastError().value_or(""), expected);
            EXPECT_EQ(typesOf(device.receivedFrames()), f.sent);
            EXPECT_EQ(seen.valuesOf("connectionState"), (std::vector<std::string>{"writing", "error"}));
            EXPECT_EQ(seen.valuesOf("readWriteProgress").back(), f.progress);
            // This holds for the last row too: there the store command does reach the device, but
            // it is refused or cut off and stores nothing.
            EXPECT_EQ(device.writeCount(), 0);
            EXPECT_TRUE(other.hasSerialPort()) << "a failed write does not disconnect";
        }
    }
}

// The dongle stops answering during the keyboard configuration: KC/TC after the read time-out.
TEST_F(DeviceWrite, SilentKeyboardStepTimesOutWithKcTc) {
    connectAndClear();
    sw.setOutputPath(S::OutputPath::USBKeyboard);
    // Unlike an unplug, this leaves the line open, so no read error ends the wait early. The fault
    // concerns one message type, and the commands before it are answered as usual.
    fake.setFault(Type::MessageTypeKeyboardConfig, FakeFault::Silent);
    EXPECT_FALSE(commitNow());
    EXPECT_EQ(lastErrorText(),
              "Disconnection during writing process. Your changes were not saved.\n\nError code: KC/TC");
    EXPECT_EQ(sw.connectionState(), S::ConnectionStatus::error);
}

// The line is lost once the write has begun, before the first command: the write of the first
// command returns -1, which is a short write (SC), with its debug line.
TEST_F(DeviceWrite, LineLostBeforeTheFirstCommandIsAShortWrite) {
    // The first command has the same type on both paths, but its failure code differs: PS/SC on
    // Bluetooth, PS/SC2 on the switch path.
    for (S::OutputPath path : {S::OutputPath::BTKeyboard, S::OutputPath::Switch}) {
        FakeQuorvellane device;
        device.start();
        S other;
        other.setDiscoveryDirectory(device.directory(), FakeQuorvellane::defaultPrefix());
        ASSERT_EQ(connectAndWait(other), std::optional<bool>(true));
        other.setOutputPath(path);
        // The change to writing is the last signal before the first command, so pulling the dongle
        // here lands between the two. Doing it before the commit would test a line lost earlier.
        // The count of zero frames below confirms the timing.
        QObject::connect(&other, &S::connectionStateChanged, &other, [&](S::ConnectionStatus state) {
            if (state == S::ConnectionStatus::writing)
                device.unplug();
        });
        device.clearReceived();
        // Without this the second pass could find the log line left by the first.
        log.clear();
        const std::optional<bool> committed = commitAndWait(other);
        ASSERT_TRUE(committed.has_value());
        EXPECT_FALSE(*committed);
        EXPECT_EQ(other.lastError().value_or(""),
                  std::string("Failed to write instruction to device.\n\nError code: ") +
                      (path == S::OutputPath::BTKeyboard ? "PS/SC" : "PS/SC2"));
        EXPECT_TRUE(log.contains("Could not write my whole sequence."));
        EXPECT_EQ(device.receivedCount(), 0u);
        EXPECT_EQ(other.connectionState(), S::ConnectionStatus::error);
    }
}

// Without a successful read the write does nothing at all, not even clear lastError.
TEST_F(DeviceWrite, BeforeASuccessfulReadNothingHappens) {
    // Discovery looks in an empty folder, so the connect fails although the fixture's device is
    // running elsewhere.
    const TempDir empty("device-test");
    sw.setDiscoveryDirectory(empty.path(), FakeQuorvellane::defaultPrefix());
    EXPECT_FALSE(connectNow());
    // The text of the failed connect must survive the commit, which shows that lastError was
    // neither cleared nor replaced.
    const std::string before = lastErrorText();
    recorder.clear();
    EXPECT_FALSE(commitNow());
    EXPECT_EQ(lastErrorText(), before);
    EXPECT_TRUE(recorder.events().empty());
    EXPECT_EQ(fake.receivedCount(), 0u);
}

TEST_F(DeviceWrite, OutsideConnectedItFailsWithTheNotConnectedText) {
    connectAndClear();
    // A refused step is used to leave the connected state: the settings have been read
    // successfully and the port is still there, so the state alone can stop the second write.
    fake.setFault(Type::MessageTypeHumThresholds, FakeFault::ErrorFrame);
    EXPECT_FALSE(commitNow());
    ASSERT_EQ(sw.connectionState(), S::ConnectionStatus::error);
    // With the fault gone the device would accept the commands, so the second failure has to come
    // from the switch itself.
    fake.clearFaults();
    fake.clearReceived();
    recorder.clear();
    EXPECT_FALSE(commitNow());
    EXPECT_EQ(lastErrorText(),
              "The Quorvellane is not connected, or the connection has been lost.\n\nPlease ensure "
              "your device is connected and run this program again.");
    EXPECT_TRUE(recorder.events().empty());
    // Gives a command sent by mistake time to arrive before the frames are counted.
    spinFor(50ms);
    EXPECT_EQ(fake.receivedCount(), 0u);
}

// The commands come from the settings as they were when the write began: a change made on a page
// while the write runs does not end up half in the device.
TEST_F(DeviceWrite, SettingsAreTakenWhenTheWriteBegins) {
    connectAndClear();
    sw.setOutputPath(S::OutputPath::USBKeyboard);
    sw.setClarity(0.25f);
    // At progress 1.0 the 'x' and 'p' commands have been sent, while the thresholds and keys are
    // still to come. A write that looked at the live settings would pick up the new clarity and
    // path from here on.
    QObject::connect(&sw, &S::readWriteProgressChanged, &sw, [&](double progress) {
        if (progress == 1.0) {
            sw.setClarity(0.9f);
            sw.setOutputPath(S::OutputPath::Switch);
        }
    });
    ASSERT_TRUE(commitNow()) << lastErrorText();
    const auto frames = fake.receivedFrames();
    // An assertion, because the indices below rely on the order x, p, d, y, h, k, w: the
    // thresholds are at 4 and the keys at 5.
    ASSERT_EQ(frames.size(), 12u) << "seven commands, then five queries of the read-back";
    EXPECT_EQ(frames[4], thresholds(0.25f));
    // The keys read from the device (short Space, long F1) on the USB path, not the switch's zeros.
    EXPECT_EQ(frames[5], frame('k', {0x00, 0x2C, 0x00, 0x00, 0x00, 0x3A, 0x00, 0x00}));
}
