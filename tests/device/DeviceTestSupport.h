#pragma once

// Shared fixture of the device tests: a fake device on a pseudo-terminal, found by discovery in a
// directory of its own, and a switch that talks to it through the real SerialPort.

#include "DecimalText.h"
#include "DongleDiscovery.h"
#include "EventWait.h"
#include "FakeQuorvellane.h"
#include "LogCapture.h"
#include "QuorvellaneMessageType.h"
#include "QuorvellaneSwitch.h"
#include "SerialPort.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

using Bytes = std::vector<uint8_t>;

// Runs connect() of a switch other than the fixture's on that switch's background task and waits
// (running the GUI thread) until it has returned and its posts have been applied: its result, or
// none when it did not return in time.
std::optional<bool> connectAndWait(QuorvellaneSwitch& other, std::chrono::milliseconds timeout = 10s);
// The same for commitSettingsToDevice().
std::optional<bool> commitAndWait(QuorvellaneSwitch& other, std::chrono::milliseconds timeout = 10s);

// While it lives, runs `action` once, on the thread that writes it, when the first diagnostic line
// that begins with `prefix` is written; every line still goes on to the sink that was there before
// (the fixture's LogCapture). The action runs under the log's lock: it must not write lines itself.
// It lets a test act at a precise step of a background task, e.g. pull the dongle out between two
// exchanges.
class LogHook {
public:
    LogHook(std::string prefix, std::function<void()> action);
    ~LogHook();
    LogHook(const LogHook&) = delete;
    LogHook& operator=(const LogHook&) = delete;
    bool fired() const { return _fired.load(); }

private:
    std::atomic<bool> _fired{false};
    std::atomic<bool> _ready{false}; // _previous is set
    DiagnosticLog::Sink _previous;
};

// Reaches the private parts of the switch that the tests look at directly.
class QuorvellaneSwitchTestAccess {
public:
    static std::optional<Bytes> readMessage(QuorvellaneSwitch& s) { return s._session.readMessage(); }
    static std::shared_ptr<SerialPort> port(QuorvellaneSwitch& s) { return s._session.port(); }
};

// Every NOTIFY signal of the switch, in the order observers on the GUI thread see them, as
// "property=value" (e.g. "connectionState=connecting", "readWriteProgress=3.0").
class SignalRecorder {
public:
    explicit SignalRecorder(QuorvellaneSwitch& sw);
    const std::vector<std::string>& events() const { return _events; }
    // The values of one property, in order.
    std::vector<std::string> valuesOf(const std::string& property) const;
    void clear() { _events.clear(); }

private:
    std::vector<std::string> _events;
    // The receiver of every connection: a recorder that goes before the switch (a fixture member
    // declared after it) is disconnected, so the changes the switch still applies while it is
    // destroyed (posts of a task that was still running) do not reach a recorder that is gone.
    QObject _context;
};

std::string keysText(const QuorvellaneSwitch::keyList& keys); // "direct/short/long"

// The message-type letters of frames, e.g. "vsxpdhk".
std::string typesOf(const std::vector<Bytes>& frames);

uint8_t code(QuorvellaneMessageType type);

class DeviceTest : public ::testing::Test {
protected:
    DeviceTest();
    ~DeviceTest() override;

    // Runs fn as a background task of the switch and waits (running the GUI thread) until it has
    // returned and everything it posted has been applied.
    bool runInBackground(const std::function<bool()>& fn, std::chrono::milliseconds timeout = 20s);
    bool connectNow() {
        return runInBackground([this] { return sw.connect(); });
    }
    bool commitNow() {
        return runInBackground([this] { return sw.commitSettingsToDevice(); });
    }
    // Connects and then forgets what the device received and what observers saw.
    void connectAndClear();
    // Stops a polling worker the way the pages do and waits until it has ended.
    void stopPollingAndWait();

    std::string lastErrorText() const { return sw.lastError().value_or("<absent>"); }

    LogCapture log;
    FakeQuorvellane fake; // outlives the switch, so the switch's port closes before the line goes
    QuorvellaneSwitch sw;
    SignalRecorder recorder{sw};
};
