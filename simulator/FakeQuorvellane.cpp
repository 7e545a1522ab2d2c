/*
 * Runs the fake device on a pseudo-terminal with one server thread. serve() splits incoming bytes
 * into frames, handleFrame() has state_ answer them or spoils the reply with a set fault, and
 * writer_ sends the queued answers and stream frames when they are due. One mutex guards the
 * shared state; the server frees it while it polls, and other threads wake it through a pipe.
 * While the server runs, unplugging and replugging from outside are handed to it, so the line is
 * not closed in the middle of a pass; stop() joins the thread before it cleans up.
 */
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
    : link_(std::move(directory), linkName.empty() ? defaultPrefix() + "-fake0" : std::move(linkName)) {}

FakeQuorvellane::~FakeQuorvellane() {
    stop();
}

// --- Lifecycle -------------------------------------------------------------------------------

void FakeQuorvellane::start() {
    std::lock_guard lock(mutex_);
    if (running_)
        return;
    makeWakePipe(wakeRead_, wakeWrite_);
    // A failed opening must leave no pipe behind, so that start() can be tried again.
    try {
        openLine();
    } catch (...) {
        ::close(wakeRead_);
        ::close(wakeWrite_);
        wakeRead_ = wakeWrite_ = -1;
        throw;
    }
    stopRequested_ = false;
    running_ = true;
    thread_ = std::thread([this] { serve(); });
}

void FakeQuorvellane::stop() {
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        if (!running_ || stopRequested_)
            return;
        stopRequested_ = true;
        wake();
        // The thread is taken out under the lock but joined without it, because serve() needs the
        // lock to see the request and leave. running_ stays true meanwhile, so a start() in
        // between does nothing.
        thread = std::move(thread_);
    }
    thread.join();
    std::lock_guard lock(mutex_);
    closeLine();
    unplugged_ = false;
    action_ = Action::None;
    ::close(wakeRead_);
    ::close(wakeWrite_);
    wakeRead_ = wakeWrite_ = -1;
    running_ = false;
    stopRequested_ = false;
    // Frees callers in runOnServer() whose action was not carried out before the thread ended.
    changed_.notify_all();
}

bool FakeQuorvellane::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_ && !stopRequested_;
}

void FakeQuorvellane::openLine() {
    line_.open();
    slavePath_ = line_.slavePath();
    try {
        link_.create(slavePath_);
    } catch (...) {
        line_.close();
        throw;
    }
    // Bytes left over from the old line must not run into the first frame of the new one.
    splitter_.clear();
    writer_.clear();
    unplugged_ = false;
}

void FakeQuorvellane::closeLine() {
    line_.close();
    link_.remove();
    writer_.clear();
    state_.streaming = false;
}

void FakeQuorvellane::wake() const {
    if (wakeWrite_ < 0)
        return;
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wakeWrite_, &byte, 1); // a full pipe wakes anyway
}

// Carries out the action on the server thread and waits for it, or does it right here when no
// thread runs. There is one slot for actions, so a caller first waits until an earlier one is
// done.
void FakeQuorvellane::runOnServer(Action action) {
    std::unique_lock lock(mutex_);
    if (stopRequested_)
        return; // the line is being closed anyway
    if (!running_) {
        performAction(action);
        return;
    }
    changed_.wait(lock, [&] { return action_ == Action::None || !running_ || stopRequested_; });
    if (!running_ || stopRequested_)
        return;
    action_ = action;
    actionError_ = nullptr;
    wake();
    changed_.wait(lock, [&] { return action_ == Action::None || !running_; });
    if (actionError_)
        std::rethrow_exception(std::exchange(actionError_, nullptr));
}

void FakeQuorvellane::performAction(Action action) {
    switch (action) {
    case Action::Unplug:
        closeLine();
        unplugged_ = true;
        break;
    case Action::Replug:
        if (unplugged_ && running_)
            openLine(); // may throw; unplugged_ then stays true
        unplugged_ = false;
        break;
    case Action::None:
        break;
    }
}

// --- The server thread -----------------------------------------------------------------------

void FakeQuorvellane::serve() {
    std::unique_lock lock(mutex_);
    Clock::time_point ignoreMasterUntil{};
    while (!stopRequested_) {
        if (action_ != Action::None) {
            try {
                performAction(action_);
            } catch (...) {
                actionError_ = std::current_exception(); // handed to the caller waiting for it
            }
            action_ = Action::None;
            changed_.notify_all();
            continue;
        }
        const auto now = Clock::now();
        Clock::time_point next = now + std::chrono::milliseconds(100);
        bool wantWritable = false;
        // A master of -1 stands for a closed or held-off line: nothing is sent on it, and poll
        // skips a negative descriptor.
        const int master = line_.isOpen() && now >= ignoreMasterUntil ? line_.master() : -1;
        if (master >= 0) {
            // A client that died holding the port: free it within a wake-up (0.1 s at most).
            line_.releaseAbandonedExclusiveMode();
            next = std::min(next, queueStreamFrames(now));
            next = std::min(next, writer_.pump(master, now, wantWritable));
            if (flood_ && state_.streaming)
                wantWritable = true; // wake as soon as the line takes more
        }
        // Rounded up, as 0.4 ms cut to 0 would make the loop spin until the time came. An overdue
        // time counts as 0, since a negative timeout would make poll wait for ever.
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(std::max(next - now, Clock::duration{0}));
        pollfd fds[2] = {{master, static_cast<short>(POLLIN | (wantWritable ? POLLOUT : 0)), 0},
                         {wakeRead_, POLLIN, 0}};
        // A wake() between here and poll is not lost: its byte stays in the pipe and poll returns
        // at once.
        lock.unlock();
        const int ready = ::poll(fds, 2, static_cast<int>(wait.count()));
        lock.lock();
        if (ready <= 0)
            continue;
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        // The line may have been closed or replaced while the lock was free.
        if (master < 0 || !line_.isOpen() || line_.master() != master)
            continue;
        if (fds[0].revents & POLLIN) {
            uint8_t buffer[512];
            // At most 64 reads of 512 bytes, 32 KiB, in one pass, so that a client writing without
            // pause cannot keep the loop from sending or stopping.
            for (int round = 0; round < 64 && line_.isOpen(); ++round) {
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                const auto received = Clock::now();
                for (const Frame& frame : splitter_.feed(buffer, static_cast<size_t>(n), received)) {
                    handleFrame(frame, received);
                    if (!line_.isOpen())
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
    received_.push_back(frame);
    changed_.notify_all();
    // A countdown of 3 lets two frames through and unplugs on the third, which is recorded but not
    // answered; 0 means no countdown.
    if (unplugCountdown_ > 0 && --unplugCountdown_ == 0) {
        performAction(Action::Unplug);
        return;
    }
    if (frame[0] != 'c')
        return; // the device takes commands only; an echoed or foreign answer gets no reply
    const uint8_t type = frame[2];
    const FaultSetting fault = faults_[type].fault != FakeFault::None ? faults_[type] : faultForAll_;
    switch (fault.fault) {
    case FakeFault::Unplug:
        performAction(Action::Unplug);
        return;
    case FakeFault::Silent:
        return; // not heard, so not carried out either
    case FakeFault::ErrorFrame:
        queueAnswer(type, makeFrame('e', type, {}), fault, now); // refused before being carried out
        return;
    case FakeFault::None:
    case FakeFault::HeaderOnly:
    case FakeFault::ShortAnswer:
        break; // carried out; the answer is spoilt on its way out
    }
    Frame payload;
    FakeDeviceState::StreamChange change = FakeDeviceState::StreamChange::None;
    // Relies on splitter_ giving frames with a full four-byte header; a shorter one would make
    // size() - 4 wrap round.
    const bool accepted = state_.respond(type, frame.data() + 4, frame.size() - 4, payload, now, change);
    if (change == FakeDeviceState::StreamChange::Started) {
        // The answer is itself the first reading, so the next is due one period after it.
        nextStream_ = now + answerDelay_ + streamPeriod();
    } else if (change == FakeDeviceState::StreamChange::Stopped) {
        writer_.dropUnsentStream(); // the answer below is the last 't' frame the program gets
    }
    queueAnswer(type, accepted ? makeFrame('r', type, payload) : makeFrame('e', type, {}), fault, now);
}

void FakeQuorvellane::queueAnswer(uint8_t type, Frame answer, FaultSetting fault, Clock::time_point now) {
    if (fault.fault == FakeFault::HeaderOnly) {
        answer.resize(4);
        // With a length of 0 the bare header would be a complete frame; at least 1 makes it
        // announce a payload that does not follow.
        answer[3] = std::max<uint8_t>(answer[3], 1);
    } else if (fault.fault == FakeFault::ShortAnswer) {
        // A 't' answer has 4 + 8 = 12 bytes; keepBytes of 6 leaves half, and 12 or more leaves it
        // whole.
        answer.resize(std::min(answer.size(), fault.keepBytes));
    }
    const Clock::time_point due = now + answerDelay_;
    for (int i = 0; i < foreignFrames_; ++i)
        writer_.push(foreignFrame(type, i), due, false);
    writer_.push(std::move(answer), due, false);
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
    // For an awaited 's' the choice is l, t, v, and index 3 comes round to l again.
    const uint8_t type = types[static_cast<size_t>(index) % types.size()];
    return makeFrame('r', type, state_.unsolicitedPayload(type));
}

FakeQuorvellane::Frame FakeQuorvellane::nextStreamFrame(Clock::time_point now) {
    Frame frame = makeFrame('r', 't', state_.clarityReading(now));
    streamedFrames_.fetch_add(1, std::memory_order_relaxed);
    if (streamCut_) {
        // Offset 4 and count 3 take bytes 4 to 6 out of a 12-byte frame and leave 9. An offset
        // past the end removes nothing but still uses up the cut.
        const size_t from = std::min(streamCut_->offset, frame.size());
        const size_t to = from + std::min(streamCut_->count, frame.size() - from);
        frame.erase(frame.begin() + static_cast<std::ptrdiff_t>(from),
                    frame.begin() + static_cast<std::ptrdiff_t>(to));
        streamCut_.reset();
    }
    return frame;
}

std::chrono::nanoseconds FakeQuorvellane::streamPeriod() const {
    // streamRate_ is in frames per second and must be above zero: 25 gives 40 ms.
    return std::chrono::nanoseconds(static_cast<int64_t>(1e9 / streamRate_));
}

FakeQuorvellane::Clock::time_point FakeQuorvellane::queueStreamFrames(Clock::time_point now) {
    if (!state_.streaming)
        return Clock::time_point::max();
    if (flood_) {
        // Keep a batch waiting so that the line never runs dry between two wake-ups.
        if (!writer_.hasPendingStream()) {
            for (int i = 0; i < FloodBatch; ++i)
                writer_.push(nextStreamFrame(now), now, true);
        }
        return Clock::time_point::max();
    }
    if (now >= nextStream_) {
        // A reading that cannot go out (nobody reads the line) is not piled up behind the last one.
        if (!writer_.hasPendingStream())
            writer_.push(nextStreamFrame(now), now, true);
        // Counting on from the due time, not from now, keeps the rate steady. With a 40 ms period
        // and 100 ms due, a pass at 110 gives 140; one at 250 finds 140 already past and goes to
        // 290, skipping the missed frames.
        nextStream_ += streamPeriod();
        if (nextStream_ <= now)
            nextStream_ = now + streamPeriod();
    }
    return nextStream_;
}
