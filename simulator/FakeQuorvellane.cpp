#include "FakeQuorvellane.h"

#include "QuorvellaneCommandProtocol.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void makeWakePipe(int& readEnd, int& writeEnd) {
    int fds[2];
    if (::pipe(fds) != 0)
        fail("pipe");
    for (int fd : fds) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        // Non-blocking at both ends: the server can drain the pipe until it is empty, and wake()
        // cannot hang on a full pipe while its caller holds the lock.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    readEnd = fds[0];
    writeEnd = fds[1];
}

} // namespace

std::string FakeQuorvellane::defaultPrefix() {
#ifdef __APPLE__
    return "cu.usbmodem";
#else
    return "ttyACM";
#endif
}

FakeQuorvellane::FakeQuorvellane(std::string directory, std::string linkName)
    : _link(std::move(directory), linkName.empty() ? defaultPrefix() + "-fake0" : std::move(linkName)) {}

FakeQuorvellane::~FakeQuorvellane() {
    stop();
}

// --- Lifecycle -------------------------------------------------------------------------------

void FakeQuorvellane::start() {
    std::lock_guard lock(_mutex);
    if (_running)
        return;
    makeWakePipe(_wakeRead, _wakeWrite);
    try {
        openLine();
    } catch (...) {
        ::close(_wakeRead);
        ::close(_wakeWrite);
        _wakeRead = _wakeWrite = -1;
        throw;
    }
    _stopRequested = false;
    _running = true;
    _thread = std::thread([this] { serve(); });
}

void FakeQuorvellane::stop() {
    std::thread thread;
    {
        std::lock_guard lock(_mutex);
        if (!_running || _stopRequested)
            return;
        _stopRequested = true;
        wake();
        thread = std::move(_thread);
    }
    thread.join();
    std::lock_guard lock(_mutex);
    closeLine();
    _unplugged = false;
    _action = Action::None;
    ::close(_wakeRead);
    ::close(_wakeWrite);
    _wakeRead = _wakeWrite = -1;
    _running = false;
    _stopRequested = false;
    _changed.notify_all();
}

bool FakeQuorvellane::isRunning() const {
    std::lock_guard lock(_mutex);
    return _running && !_stopRequested;
}

void FakeQuorvellane::openLine() {
    _line.open();
    _slavePath = _line.slavePath();
    try {
        _link.create(_slavePath);
    } catch (...) {
        _line.close();
        throw;
    }
    _splitter.clear();
    _writer.clear();
    _unplugged = false;
}

void FakeQuorvellane::closeLine() {
    _line.close();
    _link.remove();
    _writer.clear();
    _state.streaming = false;
}

void FakeQuorvellane::wake() const {
    if (_wakeWrite < 0)
        return;
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(_wakeWrite, &byte, 1); // a full pipe wakes anyway
}

void FakeQuorvellane::runOnServer(Action action) {
    std::unique_lock lock(_mutex);
    if (_stopRequested)
        return; // the line is being closed anyway
    if (!_running) {
        performAction(action);
        return;
    }
    _changed.wait(lock, [&] { return _action == Action::None || !_running || _stopRequested; });
    if (!_running || _stopRequested)
        return;
    _action = action;
    _actionError = nullptr;
    wake();
    _changed.wait(lock, [&] { return _action == Action::None || !_running; });
    if (_actionError)
        std::rethrow_exception(std::exchange(_actionError, nullptr));
}

void FakeQuorvellane::performAction(Action action) {
    switch (action) {
    case Action::Unplug:
        closeLine();
        _unplugged = true;
        break;
    case Action::Replug:
        if (_unplugged && _running)
            openLine(); // may throw; _unplugged then stays true
        _unplugged = false;
        break;
    case Action::None:
        break;
    }
}

// --- The server thread -----------------------------------------------------------------------

void FakeQuorvellane::serve() {
    std::unique_lock lock(_mutex);
    Clock::time_point ignoreMasterUntil{};
    while (!_stopRequested) {
        if (_action != Action::None) {
            try {
                performAction(_action);
            } catch (...) {
                _actionError = std::current_exception(); // handed to the caller waiting for it
            }
            _action = Action::None;
            _changed.notify_all();
            continue;
        }
        const auto now = Clock::now();
        Clock::time_point next = now + std::chrono::milliseconds(100);
        bool wantWritable = false;
        const int master = _line.isOpen() && now >= ignoreMasterUntil ? _line.master() : -1;
        if (master >= 0) {
            // A client that died holding the port: free it within a wake-up (0.1 s at most).
            _line.releaseAbandonedExclusiveMode();
            next = std::min(next, queueStreamFrames(now));
            next = std::min(next, queueFlood(now));
            next = std::min(next, _writer.pump(master, now, wantWritable));
            if (_flood && _state.streaming)
                wantWritable = true; // wake as soon as the line takes more
        }
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(std::max(next - now, Clock::duration{0}));
        pollfd fds[2] = {{master, static_cast<short>(POLLIN | (wantWritable ? POLLOUT : 0)), 0},
                         {_wakeRead, POLLIN, 0}};
        lock.unlock();
        const int ready = ::poll(fds, 2, static_cast<int>(wait.count()));
        lock.lock();
        if (ready <= 0)
            continue;
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (::read(_wakeRead, drain, sizeof drain) > 0) {
            }
        }
        // The line may have been closed or replaced while the lock was free.
        if (master < 0 || !_line.isOpen() || _line.master() != master)
            continue;
        if (fds[0].revents & POLLIN) {
            uint8_t buffer[512];
            for (int round = 0; round < 64 && _line.isOpen(); ++round) {
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                const auto received = Clock::now();
                for (const Frame& frame : _splitter.feed(buffer, static_cast<size_t>(n), received)) {
                    handleFrame(frame, received);
                    if (!_line.isOpen())
                        break; // unplugged by this frame: the rest is lost with the line
                }
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // Not expected while our own slave descriptor is open; back off instead of spinning.
            ignoreMasterUntil = Clock::now() + std::chrono::milliseconds(100);
        }
    }
}

void FakeQuorvellane::handleFrame(const Frame& frame, Clock::time_point now) {
    _received.push_back(frame);
    _changed.notify_all();
    if (_unplugCountdown > 0 && --_unplugCountdown == 0) {
        performAction(Action::Unplug);
        return;
    }
    if (frame[0] != 'c')
        return; // the device takes commands only; an echoed or foreign answer gets no reply
    if (_babble != FakeFlood::None)
        return; // a flooding device answers nothing
    const uint8_t type = frame[2];
    const FaultSetting fault = faultFor(frame);
    if (refuseSetting(frame, fault.fault, now))
        return;
    switch (fault.fault) {
    case FakeFault::Unplug:
        performAction(Action::Unplug);
        return;
    case FakeFault::Silent:
        return; // not heard, so not carried out either
    case FakeFault::ErrorFrame:
        queueAnswer(type, makeFrame('e', type, {}), fault, now); // refused before being carried out
        return;
    case FakeFault::FloodForeign:
    case FakeFault::FloodZeros:
        _babble = fault.fault == FakeFault::FloodZeros ? FakeFlood::ZeroBytes : FakeFlood::ForeignFrames;
        _nextBabble = now;
        return;
    case FakeFault::None:
    case FakeFault::HeaderOnly:
    case FakeFault::ShortAnswer:
    case FakeFault::KeepOld:
    case FakeFault::PayloadShort:
    case FakeFault::EchoCommand:
        break; // carried out; the answer is spoilt on its way out
    }
    Frame payload;
    FakeDeviceState::StreamChange change = FakeDeviceState::StreamChange::None;
    const bool accepted = _state.respond(type, frame.data() + 4, frame.size() - 4, payload, now, change);
    if (change == FakeDeviceState::StreamChange::Started) {
        _nextStream = now + _answerDelay + streamPeriod();
    } else if (change == FakeDeviceState::StreamChange::Stopped) {
        _writer.dropUnsentStream(); // the answer below is the last 't' frame the program gets
    }
    queueAnswer(type, accepted ? makeFrame('r', type, payload) : makeFrame('e', type, {}), fault, now);
}

FakeQuorvellane::FaultSetting FakeQuorvellane::faultFor(const Frame& frame) const {
    const uint8_t type = frame[2];
    const FaultSetting& own = _faults[type];
    const auto scope = frame.size() > 4 ? FaultSetting::Scope::set : FaultSetting::Scope::query;
    if (own.fault != FakeFault::None && (own.scope == FaultSetting::Scope::every || own.scope == scope))
        return own;
    return _faultForAll;
}

bool FakeQuorvellane::refuseSetting(const Frame& frame, FakeFault fault, Clock::time_point now) {
    const uint8_t type = frame[2];
    if (frame.size() <= 4 || !DeviceSettings::isSetting(type))
        return false;
    Frame held = _state.settings.encode(type);
    switch (fault) {
    case FakeFault::KeepOld:
        break;
    case FakeFault::PayloadShort:
        if (!held.empty())
            held.pop_back();
        break;
    case FakeFault::EchoCommand:
        _writer.push(frame, now + _answerDelay, false);
        return true;
    default:
        return false;
    }
    _writer.push(makeFrame('r', type, held), now + _answerDelay, false);
    return true;
}

FakeQuorvellane::Clock::time_point FakeQuorvellane::queueFlood(Clock::time_point now) {
    if (_babble == FakeFlood::None)
        return Clock::time_point::max();
    if (now >= _nextBabble) {
        constexpr uint8_t TypeLastHum = 'l';
        Frame sent = _babble == FakeFlood::ZeroBytes
                         ? Frame(4, 0)
                         : makeFrame('r', TypeLastHum, _state.unsolicitedPayload(TypeLastHum));
        _writer.push(std::move(sent), now, false);
        _nextBabble = now + FloodPeriod;
    }
    return _nextBabble;
}

void FakeQuorvellane::queueAnswer(uint8_t type, Frame answer, FaultSetting fault, Clock::time_point now) {
    if (fault.fault == FakeFault::HeaderOnly) {
        answer.resize(4);
        answer[3] = std::max<uint8_t>(answer[3], 1);
    } else if (fault.fault == FakeFault::ShortAnswer) {
        answer.resize(std::min(answer.size(), fault.keepBytes));
    }
    const Clock::time_point due = now + _answerDelay;
    for (int i = 0; i < _foreignFrames; ++i)
        _writer.push(foreignFrame(type, i), due, false);
    _writer.push(std::move(answer), due, false);
}

FakeQuorvellane::Frame FakeQuorvellane::makeFrame(uint8_t kind, uint8_t type, const Frame& payload) const {
    Frame frame = QuorvellaneCommandProtocol::addHeader(
        payload.size() > 255 ? Frame(payload.begin(), payload.begin() + 255) : payload, type, kind == 'c');
    frame[0] = kind;
    return frame;
}

FakeQuorvellane::Frame FakeQuorvellane::foreignFrame(uint8_t avoidType, int index) const {
    // Answers the device might still have in flight from earlier requests, never of the awaited type.
    static constexpr uint8_t Candidates[] = {'s', 'l', 't', 'v'};
    std::vector<uint8_t> types;
    for (uint8_t t : Candidates)
        if (t != avoidType)
            types.push_back(t);
    const uint8_t type = types[static_cast<size_t>(index) % types.size()];
    return makeFrame('r', type, _state.unsolicitedPayload(type));
}

FakeQuorvellane::Frame FakeQuorvellane::nextStreamFrame(Clock::time_point now) {
    Frame frame = makeFrame('r', 't', _state.clarityReading(now));
    _streamedFrames.fetch_add(1, std::memory_order_relaxed);
    if (_streamCut) {
        const size_t from = std::min(_streamCut->offset, frame.size());
        const size_t to = from + std::min(_streamCut->count, frame.size() - from);
        frame.erase(frame.begin() + static_cast<std::ptrdiff_t>(from),
                    frame.begin() + static_cast<std::ptrdiff_t>(to));
        _streamCut.reset();
    }
    return frame;
}

std::chrono::nanoseconds FakeQuorvellane::streamPeriod() const {
    return std::chrono::nanoseconds(static_cast<int64_t>(1e9 / _streamRate));
}

FakeQuorvellane::Clock::time_point FakeQuorvellane::queueStreamFrames(Clock::time_point now) {
    if (!_state.streaming)
        return Clock::time_point::max();
    if (_flood) {
        // Keep a batch waiting so that the line never runs dry between two wake-ups.
        if (!_writer.hasPendingStream()) {
            for (int i = 0; i < FloodBatch; ++i)
                _writer.push(nextStreamFrame(now), now, true);
        }
        return Clock::time_point::max();
    }
    if (now >= _nextStream) {
        // A reading that cannot go out (nobody reads the line) is not piled up behind the last one.
        if (!_writer.hasPendingStream())
            _writer.push(nextStreamFrame(now), now, true);
        _nextStream += streamPeriod();
        if (_nextStream <= now)
            _nextStream = now + streamPeriod();
    }
    return _nextStream;
}
