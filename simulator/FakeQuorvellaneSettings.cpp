// The accessors and knobs of FakeQuorvellane: every one takes the lock, since the server thread
// reads all of this while it answers.

#include "FakeQuorvellane.h"

#include <algorithm>

// --- Settings and knobs ----------------------------------------------------------------------

std::string FakeQuorvellane::slavePath() const {
    // The node's path is copied under the lock because a replug puts a new slave node behind the
    // same link.
    return locked([&] { return slavePath_; });
}
std::string FakeQuorvellane::linkPath() const {
    return link_.path();
}
std::string FakeQuorvellane::directory() const {
    return link_.directory();
}

DeviceSettings FakeQuorvellane::settings() const {
    return locked([&] { return state_.settings; });
}
DeviceSettings FakeQuorvellane::storedSettings() const {
    return locked([&] { return state_.stored; });
}
int FakeQuorvellane::writeCount() const {
    return locked([&] { return state_.writeCount; });
}

void FakeQuorvellane::setSettings(const DeviceSettings& settings) {
    // Both copies change under one lock, so the server thread never sees new working settings
    // beside old stored ones. The count of 'w' commands stays as it is.
    locked([&] { state_.settings = state_.stored = settings; });
}

void FakeQuorvellane::setBluetooth(bool on) {
    locked([&] { state_.settings.proto = state_.stored.proto = on ? 1 : 0; });
}

void FakeQuorvellane::setLinkState(uint8_t state) {
    locked([&] { state_.linkState = state; });
}
void FakeQuorvellane::setLinkDown(bool down) {
    // Takes no lock of its own: setLinkState() locks the same non-recursive mutex, so wrapping
    // this call in locked() would deadlock.
    setLinkState(down ? 0 : 1);
}
uint8_t FakeQuorvellane::linkState() const {
    return locked([&] { return state_.linkState; });
}
void FakeQuorvellane::setVersionText(std::string text) {
    // The text is kept whole here, and versionText() returns it uncut even when it is longer than
    // 255 bytes.
    locked([&] { state_.version = std::move(text); });
}
std::string FakeQuorvellane::versionText() const {
    return locked([&] { return state_.version; });
}

void FakeQuorvellane::setClarity(float clarity) {
    locked([&] {
        state_.clarityMode = FakeDeviceState::ClarityMode::Fixed;
        state_.fixedClarity = clarity;
    });
}

void FakeQuorvellane::setClaritySequence(std::vector<float> readings) {
    locked([&] {
        state_.clarityMode = FakeDeviceState::ClarityMode::Sequence;
        state_.claritySequence = std::move(readings);
        // A new list starts at its first reading, wherever the old one had got to.
        state_.clarityIndex = 0;
    });
}

void FakeQuorvellane::setGeneratedClarity() {
    locked([&] { state_.clarityMode = FakeDeviceState::ClarityMode::Generated; });
}

void FakeQuorvellane::setStreamRate(double framesPerSecond) {
    locked([&] {
        // A rate outside the range becomes 1 frame per second and is not clamped to the nearest
        // limit: 0, -5 and 2e6 all give 1.0. NaN fails both comparisons and ends there too.
        streamRate_ = framesPerSecond > 0.0 && framesPerSecond <= 1e6 ? framesPerSecond : 1.0;
        // The server may be sleeping until a time worked out from the old rate. The mutex is held
        // here, so wake() must not lock it.
        wake();
    });
}

void FakeQuorvellane::setFlood(bool on) {
    locked([&] {
        flood_ = on;
        wake();
    });
}

bool FakeQuorvellane::isStreaming() const {
    return locked([&] { return state_.streaming; });
}
uint64_t FakeQuorvellane::streamedFrames() const {
    // The counter is atomic, so it is read without the lock. Relaxed order gives the number only
    // and says nothing about other state.
    return streamedFrames_.load(std::memory_order_relaxed);
}

void FakeQuorvellane::setHumLengths(std::vector<HumLength> lengths, bool cycle) {
    locked([&] {
        state_.humLengths = std::move(lengths);
        state_.cycleHumLengths = cycle;
        state_.humIndex = 0;
    });
}

void FakeQuorvellane::setFault(QuorvellaneMessageType type, FakeFault fault, size_t keepBytes) {
    // The cast yields 0 to 255 and the table has 256 entries, so even a value without an
    // enumerator stays in bounds.
    locked([&] { faults_[static_cast<uint8_t>(type)] = FaultSetting{fault, keepBytes}; });
}

void FakeQuorvellane::setFaultForAll(FakeFault fault, size_t keepBytes) {
    locked([&] { faultForAll_ = FaultSetting{fault, keepBytes}; });
}

void FakeQuorvellane::clearFaults() {
    locked([&] {
        faults_.fill(FaultSetting{});
        faultForAll_ = FaultSetting{};
        foreignFrames_ = 0;
        answerDelay_ = std::chrono::nanoseconds{0};
        // A byte time of zero is what turns pacing off in LineWriter::pump().
        writer_.setByteTime(std::chrono::nanoseconds{0});
        unplugCountdown_ = 0;
        streamCut_.reset();
    });
}

void FakeQuorvellane::setSilent(bool silent) {
    setFaultForAll(silent ? FakeFault::Silent : FakeFault::None);
}
void FakeQuorvellane::setForeignFrames(int count) {
    // A negative count is stored as 0, which means no foreign frames.
    locked([&] { foreignFrames_ = std::max(count, 0); });
}

void FakeQuorvellane::setAnswerDelay(std::chrono::nanoseconds delay) {
    locked([&] { answerDelay_ = std::max(delay, std::chrono::nanoseconds{0}); });
}

void FakeQuorvellane::setBaudPacing(bool on) {
    locked([&] {
        writer_.setByteTime(on ? ByteTime115200 : std::chrono::nanoseconds{0});
        wake();
    });
}

void FakeQuorvellane::unplugAfterFrames(size_t count) {
    locked([&] { unplugCountdown_ = count; });
}
void FakeQuorvellane::cutNextStreamFrame(size_t offset, size_t count) {
    locked([&] { streamCut_ = StreamCut{offset, count}; });
}
void FakeQuorvellane::unplug() {
    // The request goes through runOnServer() instead of changing the line and the link from the
    // caller's thread.
    runOnServer(Action::Unplug);
}
void FakeQuorvellane::replug() {
    runOnServer(Action::Replug);
}
bool FakeQuorvellane::isUnplugged() const {
    return locked([&] { return unplugged_; });
}

// --- Recording -------------------------------------------------------------------------------

std::vector<FakeQuorvellane::Frame> FakeQuorvellane::receivedFrames() const {
    return locked([&] { return received_; });
}
size_t FakeQuorvellane::receivedCount() const {
    return locked([&] { return received_.size(); });
}
std::vector<uint8_t> FakeQuorvellane::partialInput() const {
    // partial() returns a reference, but the lambda and locked() both return by value, so the
    // caller gets a copy made under the lock. Returning the reference would let the server thread
    // change the vector while it is being read.
    return locked([&] { return splitter_.partial(); });
}
std::vector<uint8_t> FakeQuorvellane::droppedInput() const {
    return locked([&] { return splitter_.dropped(); });
}

void FakeQuorvellane::clearReceived() {
    locked([&] {
        received_.clear();
        // This also empties what partialInput() and droppedInput() report. The rest of a frame
        // that was half received is then parsed as new input.
        splitter_.clear();
    });
}

bool FakeQuorvellane::waitForFrames(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The wait needs its own unique_lock, because it must release the mutex for the server thread
    // to add frames. The condition is checked first, so a count of 0 returns true at once, and on
    // timeout its last value is the result.
    return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

void FakeQuorvellane::discardPendingOutput() {
    locked([&] {
        // One lock covers both steps, so no new frame can be queued between emptying the writer
        // and flushing the line.
        writer_.clear();
        line_.flush();
    });
}
