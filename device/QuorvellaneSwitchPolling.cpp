// The live readings of calibration: the clarity stream and the polled length of the last hum.
#include "QuorvellaneSwitch.h"

#include "DecimalText.h"
#include "DiagnosticLog.h"

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A pass that failed at once (the port is gone, the line hung up) is followed by this pause, so a
// lost dongle does not keep a core busy; it is slept in steps short enough that a stop request is
// still noticed promptly.
constexpr std::chrono::milliseconds failedPassPause{100};
constexpr std::chrono::milliseconds pauseStep{10};

// The shortest pass of the duration worker. The device counts hum lengths in steps of 40 ms and the
// value changes only when a hum ends, so asking more often than once per step shows nothing new;
// asking back to back would keep a core busy for as long as the page is open.
constexpr std::chrono::milliseconds durationPassPeriod{40};

} // namespace

// The flag is raised before the worker's thread starts, not only by the worker itself: a stop
// that comes between the start and the worker's first step must still wait for that worker, and
// a second start must see that one is on its way. A stop that comes before the worker publishes
// its polling state keeps it from publishing: otherwise the worker would go on polling after the
// stop had returned, with nobody left to stop it.
void QuorvellaneSwitch::beginClarityPolling(bool background) {
    _backgroundClarity = background;
    const uint64_t stops = _stopRequests.load();
    _bgIsProcessing.store(true);
    runInBackground([this, stops] { clarityPolling(stops); });
}

void QuorvellaneSwitch::beginDurationPolling() {
    _backgroundClarity = false;
    const uint64_t stops = _stopRequests.load();
    _bgIsProcessing.store(true);
    runInBackground([this, stops] { durationPolling(stops); });
}

void QuorvellaneSwitch::pauseWhilePolling(PollingState state, Clock::time_point until) {
    while (_pollingStateMirror.load() == state) {
        const auto now = Clock::now();
        if (now >= until)
            return;
        std::this_thread::sleep_for(std::min<Clock::duration>(pauseStep, until - now));
    }
}

void QuorvellaneSwitch::postClarityReading(double value) {
    const auto at = Clock::now();
    std::lock_guard lock(_clarityPostMutex);
    ++_clarityStats.readings;
    if (_keepClarityReadings) {
        if (_keptClarityReadings.size() >= maxKeptClarityReadings)
            _keptClarityReadings.pop_front();
        _keptClarityReadings.push_back(TimedClarityReading{value, at});
    }
    if (_pendingClarity) {
        // The GUI thread has not taken the last reading yet: the newer one replaces it. A hold the
        // GUI thread's timer did not end in time (the thread is busy) is ended by a post.
        _pendingClarity = value;
        ++_clarityStats.replaced;
        if (!_pendingClarityPosted && at >= _clarityHoldUntil)
            postPendingClarityLocked();
        return;
    }
    _pendingClarity = value;
    // Within a hold the GUI thread's timer takes the reading: no post, no wake-up of that thread.
    if (at < _clarityHoldUntil)
        return;
    postPendingClarityLocked();
}

void QuorvellaneSwitch::postPendingClarityLocked() {
    _pendingClarityPosted = true;
    ++_clarityStats.posts;
    ++_clarityStats.pending;
    if (_clarityStats.pending > _clarityStats.maxPending)
        _clarityStats.maxPending = _clarityStats.pending;
    _mainQueue.post([this] { showPendingClarity(true); });
}

void QuorvellaneSwitch::showPendingClarity(bool fromPost) {
    const auto now = Clock::now();
    const bool fast = now - _lastClarityShown < clarityHandOffHold;
    std::optional<double> reading;
    {
        std::lock_guard lock(_clarityPostMutex);
        if (fromPost) {
            _pendingClarityPosted = false;
            --_clarityStats.pending;
        } else if (_pendingClarityPosted) {
            return; // the post on its way shows it
        }
        reading = std::exchange(_pendingClarity, std::nullopt);
        // Readings that come faster than the hold wait for the timer; once the timer finds none,
        // the next reading is posted at once again.
        const bool hold = reading && (fast || !fromPost);
        _clarityHoldUntil = hold ? now + clarityHandOffHold : Clock::time_point{};
    }
    if (!reading)
        return;
    _lastClarityShown = now;
    if (!fromPost || fast)
        _clarityHoldTimer->start(clarityHandOffHold);
    setDetectedClarity(*reading);
}

void QuorvellaneSwitch::endClarityHold() {
    _clarityHoldTimer->stop();
    std::optional<double> reading;
    {
        std::lock_guard lock(_clarityPostMutex);
        _clarityHoldUntil = Clock::time_point{};
        if (!_pendingClarityPosted)
            reading = std::exchange(_pendingClarity, std::nullopt);
    }
    if (reading)
        setDetectedClarity(*reading);
}

QuorvellaneSwitch::ClarityPostStats QuorvellaneSwitch::clarityPostStats() const {
    std::lock_guard lock(_clarityPostMutex);
    return _clarityStats;
}

void QuorvellaneSwitch::setKeepClarityReadings(bool keep) {
    assertGuiThread();
    std::lock_guard lock(_clarityPostMutex);
    _keepClarityReadings = keep;
    if (!keep)
        _keptClarityReadings.clear();
}

std::vector<double> QuorvellaneSwitch::takeClarityReadings() {
    assertGuiThread();
    std::lock_guard lock(_clarityPostMutex);
    std::vector<double> taken;
    taken.reserve(_keptClarityReadings.size());
    for (const TimedClarityReading& r : _keptClarityReadings)
        taken.push_back(r.value);
    _keptClarityReadings.clear();
    return taken;
}

std::vector<QuorvellaneSwitch::TimedClarityReading> QuorvellaneSwitch::takeTimedClarityReadings() {
    assertGuiThread();
    std::lock_guard lock(_clarityPostMutex);
    std::vector<TimedClarityReading> taken(_keptClarityReadings.begin(), _keptClarityReadings.end());
    _keptClarityReadings.clear();
    return taken;
}

// A pass that brought nothing is either the normal quiet of the line or the sign that the dongle
// was pulled out; only the port can tell. Once it is gone, nothing will come again: the worker says
// so instead of waiting for readings for ever.
bool QuorvellaneSwitch::endPollingIfLineGone() {
    if (!_session.lineGone())
        return false;
    DiagnosticLog::line("The connection to the dongle was lost; polling stopped.");
    setLastProblem(Problem{.kind = Problem::Kind::lostConnection});
    _lostConnection.store(true);
    _mainQueue.postAndWait([this] {
        emit connectionLost();
        if (_pollingState != PollingState::none)
            setPollingState(PollingState::none);
    });
    return true;
}

Problem QuorvellaneSwitch::pollingStartFailed(PollingState reading) {
    const Problem problem{.kind = reading == PollingState::clarity ? Problem::Kind::clarityReadingsNotStarted
                                                                   : Problem::Kind::durationReadingsNotStarted};
    setLastProblem(problem);
    return problem;
}

void QuorvellaneSwitch::clarityPolling(uint64_t stopsAtStart) {
    DiagnosticLog::line("Starting clarity polling");
    _bgIsProcessing.store(true);
    if (!_session.startClarityStream()) {
        const Problem problem = pollingStartFailed(PollingState::clarity);
        // The flag is down before the page hears of it, so that whoever then looks at the port
        // finds it free.
        _bgIsProcessing.store(false);
        _mainQueue.post([this, stopsAtStart, problem] {
            if (!stoppedSince(stopsAtStart))
                emit pollingNotStarted(PollingState::clarity, problem);
        });
        return;
    }

    _mainQueue.postAndWait([this, stopsAtStart] {
        if (!stoppedSince(stopsAtStart))
            setPollingState(PollingState::clarity);
    });
    DiagnosticLog::line("Device configured. Polling now.");

    while (_pollingStateMirror.load() == PollingState::clarity) {
        const auto passStart = Clock::now();
        const DeviceSession::StreamPass pass = _session.readClarity();
        if (!pass.frame) {
            if (endPollingIfLineGone())
                break;
            // Nothing within the read time-out is the normal idle pass; nothing at once means the
            // line is in trouble.
            if (Clock::now() - passStart < failedPassPause)
                pauseWhilePolling(PollingState::clarity, passStart + failedPassPause);
            continue;
        }
        if (!pass.reading)
            continue;
        DiagnosticLog::detail("Have a reading of " + DecimalText::of(*pass.reading));
        postClarityReading(static_cast<double>(*pass.reading));
    }

    _session.stopClarityStream();
    // Posted after any reading still pending, so the reading shown at the end is 0; a reading the
    // hold still keeps is shown first.
    _mainQueue.post([this] {
        endClarityHold();
        setDetectedClarity(0.0);
    });
    _bgIsProcessing.store(false);
}

void QuorvellaneSwitch::durationPolling(uint64_t stopsAtStart) {
    _bgIsProcessing.store(true);
    bool stopped = false;
    _mainQueue.postAndWait([this, stopsAtStart, &stopped] {
        stopped = stoppedSince(stopsAtStart);
        if (!stopped)
            setPollingState(PollingState::duration);
    });
    if (stopped) {
        _bgIsProcessing.store(false);
        return;
    }

    // The first answer only tells that the device is there and answers the query: a refusal
    // (an error frame) or no answer at all is as bad a start as a line that is gone.
    const DeviceSession::DurationPass first = _session.pollDuration();
    const bool startFailed = !first.answered || !first.valid;
    if (startFailed) {
        DiagnosticLog::line("Not a good start to duration polling");
        const Problem problem = pollingStartFailed(PollingState::duration);
        _mainQueue.postAndWait([this, stopsAtStart, problem] {
            // A stop asked for during the first query is no failure to report.
            const bool stoppedMeanwhile = stoppedSince(stopsAtStart);
            setPollingState(PollingState::none);
            _bgIsProcessing.store(false);
            if (!stoppedMeanwhile)
                emit pollingNotStarted(PollingState::duration, problem);
        });
    } else {
        _mainQueue.post([this] { setDetectedDuration(0.0); });
    }

    // After a failed start the loop ends at once, whatever pollingState says by now: the flag is
    // already down, so the GUI may have started another worker, whose `duration` this one must not
    // take for its own (two workers would then share the line, one of them unseen by every wait).
    while (!startFailed && _pollingStateMirror.load() == PollingState::duration) {
        const auto passStart = Clock::now();
        const DeviceSession::DurationPass pass = _session.pollDuration();
        if (!pass.answered) {
            if (endPollingIfLineGone())
                break;
            pauseWhilePolling(PollingState::duration, passStart + failedPassPause);
            continue;
        }
        if (pass.seconds) {
            const double seconds = *pass.seconds;
            _mainQueue.post([this, seconds] { setDetectedDuration(seconds); });
            if (seconds > 0)
                DiagnosticLog::detail("Last hum duration was " + DecimalText::of(seconds) + "s");
        }
        pauseWhilePolling(PollingState::duration, passStart + durationPassPeriod);
    }

    _mainQueue.post([this] { setDetectedDuration(0.0); });
    // After a failed start the flag was cleared on the GUI thread already, and a new worker may have
    // raised it since: clearing it again here would hide that worker from every wait.
    if (!startFailed)
        _bgIsProcessing.store(false);
}
