// The step before programming: the settings the device holds are read fresh from it, quietly,
// before the first programming command, and a problem of the step (or a failed read) stops the run
// with nothing sent.
#include "DeviceTestSupport.h"

#include <algorithm>

using S = QuorvellaneSwitch;
using Key = S::OutputKey;

namespace {

// What the device holds before the run: not what the pages show.
DeviceSettings heldOnTheDevice() {
    DeviceSettings held;
    held.output = 1;           // relay
    held.hum.detect_mode = 1;  // short hums only
    held.hum.max_short = 20;   // 0.8 s
    held.hum.min_long = 20;
    // Both thresholds differ from the 0.7 the pages show, so a mix-up of held and shown settings
    // fails the comparisons.
    held.apThreshold = 0.3f;
    held.siThreshold = 0.3f;
    return held;
}

QuorvellaneSettings shownOnThePages() {
    return {.outputPath = S::OutputPath::USBKeyboard,
            .outputMode = S::OutputMode::LongShort,
            .longEnabled = true,
            .shortEnabled = true,
            .outputKeys = {.directKey = Key::Enter, .shortKey = Key::F1, .longKey = Key::Enter},
            .clarity = 0.7f,
            .cutoff = 1.2f};
}

// The fourth byte is the payload length: the version query 63 62 76 00 carries nothing, while c b
// t 1 2 carries one byte. A frame shorter than four bytes is no query and so counts as a command
// below.
bool isQuery(const Bytes& frame) {
    return frame.size() >= 4 && frame[3] == 0;
}

// The index of the first frame that carries a value (a setting sent, or the store command 'w').
size_t firstCommand(const std::vector<Bytes>& frames) {
    // The store command needs its own test because it may carry no payload and would then pass for
    // a query. f[2] is read only after isQuery held, so the frame has at least four bytes. Without
    // a command the result is frames.size(), which the tests of stopped runs rely on.
    return static_cast<size_t>(std::find_if(frames.begin(), frames.end(),
                                            [](const Bytes& f) { return !isQuery(f) || f[2] == 'w'; }) -
                               frames.begin());
}

} // namespace

// Each test starts connected, with the pages edited away from what the device holds and the
// recorder emptied, so that what it observes belongs to the programming run.
class BeforeProgramming : public DeviceTest {
protected:
    void SetUp() override {
        fake.setSettings(heldOnTheDevice());
        connectAndClear();
        // What connecting read is what the device held; the pages then change it.
        expectedHeld = sw.settings();
        // Must come after expectedHeld is taken, since from here on settings() gives the pages'
        // values.
        sw.applySettings(shownOnThePages());
        recorder.clear();
    }
    QuorvellaneSettings expectedHeld;
};

TEST_F(BeforeProgramming, TheStepSeesTheDeviceSettingsReadBeforeTheFirstCommand) {
    std::optional<HeldSettings> seen;
    size_t framesWhenCalled = 0;
    sw.setBeforeProgramming([&](const HeldSettings& held) -> std::optional<Problem> {
        seen = held;
        // Counted inside the step, to be compared later with the index of the first command: after
        // the five queries x, p, d, h and k both must be 5.
        framesWhenCalled = fake.receivedCount();
        return std::nullopt;
    });
    ASSERT_TRUE(commitNow()) << lastErrorText();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->settings, expectedHeld);
    EXPECT_TRUE(seen->adjustments.empty());
    ASSERT_TRUE(seen->device.has_value());
    EXPECT_EQ(seen->device->path, sw.connectedDongle()->path);
    ASSERT_TRUE(sw.heldBeforeProgramming().has_value());
    EXPECT_EQ(sw.heldBeforeProgramming()->settings, expectedHeld);

    const std::vector<Bytes> frames = fake.receivedFrames();
    const size_t first = firstCommand(frames);
    // Guards the iterator arithmetic below and proves that a command was sent at all.
    ASSERT_LT(first, frames.size());
    EXPECT_EQ(framesWhenCalled, first) << "the step runs once the read is done, before any command";
    EXPECT_EQ(typesOf({frames.begin(), frames.begin() + static_cast<long>(first)}), "xpdhk");
    // The read published nothing: the pages still show their settings, the device now holds them.
    EXPECT_EQ(sw.settings(), shownOnThePages());
    EXPECT_TRUE(recorder.valuesOf("clarity").empty());
    EXPECT_TRUE(recorder.valuesOf("outputPath").empty());
    EXPECT_EQ(recorder.valuesOf("readWriteProgress"),
              (std::vector<std::string>{"0.0", "1.0", "2.0", "3.0", "4.0", "5.0", "5.0"}));
    EXPECT_EQ(fake.writeCount(), 1);
}

TEST_F(BeforeProgramming, AProblemOfTheStepStopsTheRunWithNothingSent) {
    const Problem refusal{.kind = Problem::Kind::fileNotSaved, .path = "/nowhere/backup.xml"};
    sw.setBeforeProgramming([&](const HeldSettings&) -> std::optional<Problem> { return refusal; });
    EXPECT_FALSE(commitNow());
    ASSERT_TRUE(sw.lastProblem().has_value());
    EXPECT_EQ(sw.lastProblem()->kind, refusal.kind);
    EXPECT_EQ(sw.lastProblem()->path, refusal.path);
    const std::vector<Bytes> frames = fake.receivedFrames();
    // An index equal to the frame count means that only queries reached the device.
    EXPECT_EQ(firstCommand(frames), frames.size()) << "no command after the refusal: " << typesOf(frames);
    EXPECT_EQ(fake.writeCount(), 0);
    EXPECT_EQ(sw.connectionState(), S::ConnectionStatus::connected);
    // The step was handed the held settings, yet a refused run does not keep them.
    EXPECT_FALSE(sw.heldBeforeProgramming().has_value());
}

TEST_F(BeforeProgramming, AReadThatFailsStopsTheRunBeforeTheStep) {
    bool called = false;
    sw.setBeforeProgramming([&](const HeldSettings&) -> std::optional<Problem> {
        called = true;
        return std::nullopt;
    });
    // Set after the connect of SetUp, so the fault strikes the read before programming and not the
    // one made while connecting.
    fake.setFaultOnQuery(QuorvellaneMessageType::MessageTypeHumThresholds, FakeFault::ErrorFrame);
    EXPECT_FALSE(commitNow());
    EXPECT_FALSE(called);
    EXPECT_TRUE(sw.lastProblem().has_value());
    const std::vector<Bytes> frames = fake.receivedFrames();
    EXPECT_EQ(firstCommand(frames), frames.size()) << typesOf(frames);
    EXPECT_EQ(fake.writeCount(), 0);
}

TEST_F(BeforeProgramming, WithoutAStepNothingIsReadFirst) {
    ASSERT_TRUE(commitNow()) << lastErrorText();
    const std::vector<Bytes> frames = fake.receivedFrames();
    // With no frames at all firstCommand would also give 0, and the next check would pass without
    // anything having been programmed.
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(firstCommand(frames), 0u) << typesOf(frames);
    EXPECT_FALSE(sw.heldBeforeProgramming().has_value());
}

TEST_F(BeforeProgramming, ValuesBroughtIntoRangeComeWithTheReadAndLeaveTheConnectsNotes) {
    DeviceSettings odd = heldOnTheDevice();
    odd.apThreshold = 7.0f; // beyond the threshold's range
    odd.siThreshold = 7.0f;
    fake.setSettings(odd);
    // The odd values reach the fake only after the connect, so this copy cannot mention them. It
    // must still match at the end, although the read before programming made a note of its own.
    const std::vector<std::string> connectNotes = sw.readAdjustments();
    std::vector<std::string> notes;
    sw.setBeforeProgramming([&](const HeldSettings& held) -> std::optional<Problem> {
        notes = held.adjustments;
        return std::nullopt;
    });
    ASSERT_TRUE(commitNow()) << lastErrorText();
    // Two thresholds of 7.0 give a single note, and the clarity handed on is the upper limit.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("7"), std::string::npos) << notes[0];
    EXPECT_EQ(sw.heldBeforeProgramming()->settings.clarity, S::maxClarity);
    EXPECT_EQ(sw.readAdjustments(), connectNotes);
}
