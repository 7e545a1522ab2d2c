/*
 * Runs switch operations as background tasks, holds the calling test until their outcome is in,
 * and turns the switch's signals into text that can be compared. The waiting helpers share one
 * path: start the task, wait for its result flag, then drain the main queue so that posted changes
 * are applied before the caller looks. DeviceTest uses that path for its own switch and the free
 * functions for other ones. LogHook chains itself in front of the current log sink, so nested
 * hooks must be destroyed in reverse order of creation.
 */
#include "DeviceTestSupport.h"

namespace {

// Runs task of `other` on that switch's background task and waits (running the GUI thread) until
// it has returned and its posts have been applied: its result, or none when it did not return in
// time.
std::optional<bool> runAndWait(QuorvellaneSwitch& other, bool (QuorvellaneSwitch::*task)(),
                               std::chrono::milliseconds timeout) {
    // -1 means still running; the task stores 1 for true or 0 for false once it has returned.
    auto result = std::make_shared<std::atomic<int>>(-1); // outlives a task that overran
    // The switch is captured by reference, so it must outlive the task even when the wait below
    // gives up.
    other.runInBackground([&other, task, result] { result->store((other.*task)() ? 1 : 0); });
    if (!waitUntil([&] { return result->load() != -1; }, timeout))
        return std::nullopt;
    // The flag can be seen before the task's last posts have been applied, so they are applied
    // here.
    other.mainQueue().drain();
    return result->load() == 1;
}

} // namespace

// An optional holding false still tests as true: compare the result with true to check for
// success, since a bare test only shows that the task returned in time.
std::optional<bool> connectAndWait(QuorvellaneSwitch& other, std::chrono::milliseconds timeout) {
    return runAndWait(other, &QuorvellaneSwitch::connect, timeout);
}

std::optional<bool> commitAndWait(QuorvellaneSwitch& other, std::chrono::milliseconds timeout) {
    return runAndWait(other, &QuorvellaneSwitch::commitSettingsToDevice, timeout);
}

LogHook::LogHook(std::string prefix, std::function<void()> action) {
    // The new sink reaches the old one through this object. _previous is only read by the sink once
    // it is set, and the destructor puts the old sink back (under the log's lock, so no line is
    // being handled then) before anything here goes.
    _previous = DiagnosticLog::setSink(
        [this, prefix = std::move(prefix), action = std::move(action)](const std::string& line) {
            // The exchange is reached only on a match, so other lines do not use up the single
            // shot. The action runs before the matching line is passed on.
            if (line.rfind(prefix, 0) == 0 && !_fired.exchange(true))
                action();
            // Pairs with the release store in the constructor: a thread that sees true here also
            // sees the finished assignment of _previous.
            if (_ready.load(std::memory_order_acquire) && _previous)
                _previous(line);
        });
    _ready.store(true, std::memory_order_release);
}

LogHook::~LogHook() {
    DiagnosticLog::Sink restore = _previous; // a copy: a line being handled may still read it
    DiagnosticLog::setSink(std::move(restore));
}

std::string keysText(const QuorvellaneSwitch::keyList& keys) {
    return QuorvellaneSwitch::keyDisplayString(keys.directKey) + "/" +
           QuorvellaneSwitch::keyDisplayString(keys.shortKey) + "/" +
           QuorvellaneSwitch::keyDisplayString(keys.longKey);
}

SignalRecorder::SignalRecorder(QuorvellaneSwitch& sw) {
    using S = QuorvellaneSwitch;
    // The parentheses make a std::string first; adding "=" directly to the const char* would not
    // compile. Each connection below keeps its own copy of this lambda, which holds the recorder's
    // address.
    auto add = [this](const char* property, std::string value) {
        _events.push_back(property + ("=" + value));
    };
    // With _context as receiver, a signal emitted on another thread is queued to the thread the
    // recorder lives on, so events are appended there only.
    QObject::connect(&sw, &S::connectionStateChanged, &_context,
                     [add](S::ConnectionStatus v) { add("connectionState", S::name(v)); });
    QObject::connect(&sw, &S::outputPathChanged, &_context,
                     [add](S::OutputPath v) { add("outputPath", S::name(v)); });
    QObject::connect(&sw, &S::outputModeChanged, &_context,
                     [add](S::OutputMode v) { add("outputMode", S::name(v)); });
    QObject::connect(&sw, &S::outputKeysChanged, &_context,
                     [add](S::keyList v) { add("outputKeys", keysText(v)); });
    QObject::connect(&sw, &S::clarityChanged, &_context,
                     [add](float v) { add("clarity", DecimalText::of(v)); });
    QObject::connect(&sw, &S::cutoffChanged, &_context,
                     [add](float v) { add("cutoff", DecimalText::of(v)); });
    QObject::connect(&sw, &S::shortEnabledChanged, &_context,
                     [add](bool v) { add("shortEnabled", v ? "true" : "false"); });
    QObject::connect(&sw, &S::longEnabledChanged, &_context,
                     [add](bool v) { add("longEnabled", v ? "true" : "false"); });
    QObject::connect(&sw, &S::justSavedChanged, &_context,
                     [add](bool v) { add("justSaved", v ? "true" : "false"); });
    QObject::connect(&sw, &S::readingBackChanged, &_context,
                     [add](bool v) { add("readingBack", v ? "true" : "false"); });
    QObject::connect(&sw, &S::readWriteProgressChanged, &_context,
                     [add](double v) { add("readWriteProgress", DecimalText::of(v)); });
    QObject::connect(&sw, &S::pollingStateChanged, &_context,
                     [add](S::PollingState v) { add("pollingState", S::name(v)); });
    QObject::connect(&sw, &S::detectedClarityChanged, &_context,
                     [add](double v) { add("detectedClarity", DecimalText::of(v)); });
    QObject::connect(&sw, &S::detectedDurationChanged, &_context,
                     [add](double v) { add("detectedDuration", DecimalText::of(v)); });
}

std::vector<std::string> SignalRecorder::valuesOf(const std::string& property) const {
    std::vector<std::string> values;
    // Including "=" makes the whole property name match: "readWriteProgress=3.0" yields "3.0" for
    // "readWriteProgress" and nothing for "readWrite".
    const std::string prefix = property + "=";
    for (const std::string& event : _events)
        if (event.rfind(prefix, 0) == 0)
            values.push_back(event.substr(prefix.size()));
    return values;
}

std::string typesOf(const std::vector<Bytes>& frames) {
    std::string types;
    for (const Bytes& frame : frames)
        types += frame.size() > 2 ? static_cast<char>(frame[2]) : '?';
    return types;
}

uint8_t code(QuorvellaneMessageType type) {
    return rawValue(type);
}

DeviceTest::DeviceTest() {
    fake.start();
    sw.setDiscoveryDirectory(fake.directory(), FakeQuorvellane::defaultPrefix());
}

DeviceTest::~DeviceTest() {
    // Members are destroyed only after this body, so a worker is stopped while the recorder,
    // switch and fake device all still exist.
    if (sw.bgIsProcessing())
        stopPollingAndWait();
}

bool DeviceTest::runInBackground(const std::function<bool()>& fn, std::chrono::milliseconds timeout) {
    // Lives on this stack frame and is captured by reference, unlike the shared flag in
    // runAndWait, hence the second, longer wait after a timeout. A task that ends during it still
    // returns its own value, though the test is already marked as failed.
    std::atomic<int> result{-1};
    sw.runInBackground([&result, fn] { result.store(fn() ? 1 : 0); });
    const bool finished = waitUntil([&] { return result.load() != -1; }, timeout);
    EXPECT_TRUE(finished) << "the background task did not end in time";
    if (!finished)
        waitUntil([&] { return result.load() != -1; }, 60s); // never leave it running with `result` gone
    sw.mainQueue().drain();
    return result.load() == 1;
}

void DeviceTest::connectAndClear() {
    // ASSERT_TRUE leaves only this function, and needs it to return void; the calling test carries
    // on.
    ASSERT_TRUE(connectNow()) << lastErrorText();
    fake.clearReceived();
    recorder.clear();
    log.clear();
}

void DeviceTest::stopPollingAndWait() {
    bool done = false;
    sw.stopPolling([&done] { done = true; });
    EXPECT_TRUE(waitUntil([&] { return done; }, 10s));
    // The stop callback need not mean that the task has returned, so the running count is awaited
    // too, before its last posts are applied.
    waitUntil([&] { return sw.runningBackgroundTasks() == 0; }, 5s);
    sw.mainQueue().drain();
}
