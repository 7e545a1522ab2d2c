// The accessors and knobs of FakeQuorvellane: every one takes the lock, since the server thread
// reads all of this while it answers.

#include "FakeQuorvellane.h"

#include <algorithm>
#include <utility>

// --- Settings and knobs ----------------------------------------------------------------------

std::string FakeQuorvellane::slavePath() const {
    // The return type of `locked` is a plain `auto`, so what comes back is a copy made under the
    // lock; the caller can keep it while the server thread goes on changing the original.
    return locked([&] { return _slavePath; });
}
std::string FakeQuorvellane::linkPath() const {
    return _link.path();
}
std::string FakeQuorvellane::directory() const {
    return _link.directory();
}

DeviceSettings FakeQuorvellane::settings() const {
    return locked([&] { return _state.settings; });
}
DeviceSettings FakeQuorvellane::storedSettings() const {
    return locked([&] { return _state.stored; });
}
int FakeQuorvellane::writeCount() const {
    return locked([&] { return _state.writeCount; });
}

void FakeQuorvellane::setSettings(const DeviceSettings& settings) {
    // Working and stored settings change in one hold of the lock, so no reader finds them half
    // updated. The count of 'w' commands stays as it was.
    locked([&] { _state.settings = _state.stored = settings; });
}

void FakeQuorvellane::setBluetooth(bool on) {
    locked([&] { _state.settings.proto = _state.stored.proto = on ? 1 : 0; });
}

void FakeQuorvellane::setLinkState(uint8_t state) {
    locked([&] { _state.linkState = state; });
}
void FakeQuorvellane::setLinkDown(bool down) {
    // Going back up gives 1 even if setLinkState had chosen another value before; that value is
    // not remembered.
    setLinkState(down ? 0 : 1);
}
uint8_t FakeQuorvellane::linkState() const {
    return locked([&] { return _state.linkState; });
}
void FakeQuorvellane::setVersionText(std::string text) {
    locked([&] { _state.version = std::move(text); });
}
std::string FakeQuorvellane::versionText() const {
    return locked([&] { return _state.version; });
}

void FakeQuorvellane::setClarity(float clarity) {
    // Mode and value change together, so no reading can combine the new mode with the previous
    // constant.
    locked([&] {
        _state.clarityMode = FakeDeviceState::ClarityMode::Fixed;
        _state.fixedClarity = clarity;
    });
}

void FakeQuorvellane::setClaritySequence(std::vector<float> readings) {
    locked([&] {
        _state.clarityMode = FakeDeviceState::ClarityMode::Sequence;
        _state.claritySequence = std::move(readings);
        // Without this reset a new list would be entered at the position reached in the previous
        // one.
        _state.clarityIndex = 0;
    });
}

void FakeQuorvellane::setGeneratedClarity() {
    locked([&] { _state.clarityMode = FakeDeviceState::ClarityMode::Generated; });
}

void FakeQuorvellane::setStreamRate(double framesPerSecond) {
    locked([&] {
        // Zero, negative and NaN rates, and those above 1e6, fall back to one frame per second;
        // NaN gets there because it fails both comparisons.
        _streamRate = framesPerSecond > 0.0 && framesPerSecond <= 1e6 ? framesPerSecond : 1.0;
        // Wakes the server thread so that the new rate need not wait for a due time worked out
        // from the old one.
        wake();
    });
}

void FakeQuorvellane::setFlood(bool on) {
    locked([&] {
        _flood = on;
        wake();
    });
}

bool FakeQuorvellane::isStreaming() const {
    return locked([&] { return _state.streaming; });
}
uint64_t FakeQuorvellane::streamedFrames() const {
    // The counter is atomic and read without the lock. Relaxed order is enough for a bare count,
    // but it says nothing about the state of other members.
    return _streamedFrames.load(std::memory_order_relaxed);
}

void FakeQuorvellane::setHumLengths(std::vector<HumLength> lengths, bool cycle) {
    locked([&] { _state.setHumLengths(std::move(lengths), cycle); });
}

std::vector<HumLength> FakeQuorvellane::demoHumLengths() {
    // A run of no hum, then hums of 0.8 s, 2.2 s and 1.2 s, each answering 75 queries in a row.
    std::vector<HumLength> hums;
    // Pairs of length in counts and number of queries: 25 + 75 + 75 + 75 gives a list of 250
    // entries.
    const std::pair<uint16_t, int> pattern[] = {{0, 25}, {20, 75}, {55, 75}, {30, 75}};
    for (const auto& [counts, repeats] : pattern)
        for (int i = 0; i < repeats; ++i)
            hums.push_back(HumLength{counts, false});
    return hums;
}

// --- Hums on cue -------------------------------------------------------------------------------

void FakeQuorvellane::setQuietClarity() {
    locked([&] { _state.clarityMode = FakeDeviceState::ClarityMode::Quiet; });
}

void FakeQuorvellane::startHum() {
    // The clock is read inside the lock, so calls from several threads hand the cues times that do
    // not run backwards. The AP threshold goes along because the cues first measure everything up
    // to now against it.
    locked([&] { _state.cues.hold(true, Clock::now(), _state.settings.apThreshold); });
}
void FakeQuorvellane::stopHum() {
    // A hum being measured ends here at once, unless a queued hum cue is playing at this moment
    // and its level is above the threshold: then the same measurement runs on.
    locked([&] { _state.cues.hold(false, Clock::now(), _state.settings.apThreshold); });
}
void FakeQuorvellane::humFor(double seconds) {
    cue(Cue{Cue::Kind::hum, seconds});
}
void FakeQuorvellane::cue(Cue cue) {
    locked([&] { _state.cues.push(cue, Clock::now(), _state.settings.apThreshold); });
}
void FakeQuorvellane::clearCues() {
    // Time up to now is measured before the queue is emptied, so a hum cut short here still counts
    // if it lasted at least one whole count.
    locked([&] { _state.cues.clear(Clock::now(), _state.settings.apThreshold); });
}

bool FakeQuorvellane::isHumming() const {
    return locked([&] { return _state.cues.kindAt(Clock::now()) == Cue::Kind::hum; });
}
bool FakeQuorvellane::cuesPlaying() const {
    return locked([&] { return _state.cues.kindAt(Clock::now()).has_value(); });
}
uint64_t FakeQuorvellane::measuredHums() {
    return locked([&] {
        // Hums are measured only when the cues are advanced, so catch up first; otherwise one that
        // has just ended would be missing. This is why the method is not const.
        _state.advanceCues(Clock::now());
        return _state.cues.humCount();
    });
}

void FakeQuorvellane::setFault(QuorvellaneMessageType type, FakeFault fault, size_t keepBytes) {
    // The cast to uint8_t keeps the index within the 256 entries. A type has a single slot, shared
    // with setFaultOnSet and setFaultOnQuery, so the latest of the three calls replaces the
    // earlier ones.
    locked([&] { _faults[static_cast<uint8_t>(type)] = FaultSetting{fault, keepBytes}; });
}

void FakeQuorvellane::setFaultOnSet(QuorvellaneMessageType type, FakeFault fault) {
    locked([&] { _faults[static_cast<uint8_t>(type)] = FaultSetting{fault, 0, FaultSetting::Scope::set}; });
}

void FakeQuorvellane::setFaultOnQuery(QuorvellaneMessageType type, FakeFault fault, size_t keepBytes) {
    locked([&] {
        _faults[static_cast<uint8_t>(type)] = FaultSetting{fault, keepBytes, FaultSetting::Scope::query};
    });
}

void FakeQuorvellane::startFlood(FakeFlood flood) {
    locked([&] {
        _babble = flood;
        // Makes the first item of the flood due at once instead of one FloodPeriod later.
        _nextBabble = Clock::now();
    });
    wake();
}

void FakeQuorvellane::setFaultForAll(FakeFault fault, size_t keepBytes) {
    locked([&] { _faultForAll = FaultSetting{fault, keepBytes}; });
}

void FakeQuorvellane::clearFaults() {
    // Stream rate, setFlood, clarity mode and settings are not faults and keep their values.
    locked([&] {
        _faults.fill(FaultSetting{});
        _faultForAll = FaultSetting{};
        _foreignFrames = 0;
        _answerDelay = std::chrono::nanoseconds{0};
        _writer.setByteTime(std::chrono::nanoseconds{0});
        _unplugCountdown = 0;
        _streamCut.reset();
        _babble = FakeFlood::None;
    });
}

void FakeQuorvellane::setSilent(bool silent) {
    // False removes whatever setFaultForAll had set, not just Silent; faults set for single types
    // stay.
    setFaultForAll(silent ? FakeFault::Silent : FakeFault::None);
}
void FakeQuorvellane::setForeignFrames(int count) {
    locked([&] { _foreignFrames = std::max(count, 0); });
}

void FakeQuorvellane::setAnswerDelay(std::chrono::nanoseconds delay) {
    locked([&] { _answerDelay = std::max(delay, std::chrono::nanoseconds{0}); });
}

void FakeQuorvellane::setBaudPacing(bool on) {
    locked([&] {
        // A byte time of zero means no pacing. With pacing, a 12-byte clarity frame (4 header, 8
        // payload) takes 12 x 86806 ns, about 1.04 ms.
        _writer.setByteTime(on ? ByteTime115200 : std::chrono::nanoseconds{0});
        wake();
    });
}

void FakeQuorvellane::unplugAfterFrames(size_t count) {
    locked([&] { _unplugCountdown = count; });
}
void FakeQuorvellane::cutNextStreamFrame(size_t offset, size_t count) {
    locked([&] { _streamCut = StreamCut{offset, count}; });
}
void FakeQuorvellane::unplug() {
    // Handed to the server thread instead of being done here, so this method takes no lock of its
    // own around the call.
    runOnServer(Action::Unplug);
}
void FakeQuorvellane::replug() {
    runOnServer(Action::Replug);
}
bool FakeQuorvellane::isUnplugged() const {
    return locked([&] { return _unplugged; });
}

// --- Recording -------------------------------------------------------------------------------

std::vector<FakeQuorvellane::Frame> FakeQuorvellane::receivedFrames() const {
    return locked([&] { return _received; });
}
size_t FakeQuorvellane::receivedCount() const {
    return locked([&] { return _received.size(); });
}
std::vector<uint8_t> FakeQuorvellane::partialInput() const {
    return locked([&] { return _splitter.partial(); });
}
std::vector<uint8_t> FakeQuorvellane::droppedInput() const {
    return locked([&] { return _splitter.dropped(); });
}

void FakeQuorvellane::clearReceived() {
    locked([&] {
        _received.clear();
        // This also forgets a frame that is still arriving: its remaining bytes are then judged as
        // if a new frame began there.
        _splitter.clear();
    });
}

bool FakeQuorvellane::waitForFrames(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(_mutex);
    // The wait releases the lock, which lets the server thread record frames meanwhile. The result
    // is the condition's value at the end, so a timeout gives false and a count of 0 returns true
    // at once.
    return _changed.wait_for(lock, timeout, [&] { return _received.size() >= count; });
}

void FakeQuorvellane::discardPendingOutput() {
    // Unsent output and the line are emptied in one hold of the lock, so no other locked call can
    // queue bytes between the two steps.
    locked([&] {
        _writer.clear();
        _line.flush();
    });
}
