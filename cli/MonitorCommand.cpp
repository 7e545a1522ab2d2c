#include "MonitorCommand.h"

#include "ConsoleOutput.h"
#include "MonitorDeadline.h"
#include "ProblemText.h"
#include "QuorvellaneSwitch.h"
#include "ReadingText.h"

#include <QTimer>

#include <cerrno>
#include <chrono>
#include <optional>
#include <unistd.h>

namespace {

using PollingState = QuorvellaneSwitch::PollingState;

// How often the command looks whether a worker that never reported its reading has ended.
constexpr int startWatchIntervalMs = 20;

} // namespace

std::string MonitorCommand::readingLines(const std::vector<double>& readings) {
    std::string lines;
    lines.reserve(readings.size() * 6);
    for (double reading : readings) {
        lines += ReadingText::clarityOnFileScale(reading);
        lines += '\n';
    }
    return lines;
}

void MonitorCommand::start() {
    connectDevice([this] { beginPolling(); });
}

void MonitorCommand::interrupt(int signalNumber) {
    CliCommand::interrupt(signalNumber);
    // For monitor an interrupt is the ordinary way to end: it stops cleanly with status 0.
    if (_pollingBegun)
        requestStop();
}

void MonitorCommand::beginPolling() {
    if (interrupted()) {
        finish(0);
        return;
    }
    const bool clarity = _options.reading == CliOptions::Reading::clarity;
    QObject::connect(&_device, &QuorvellaneSwitch::pollingStateChanged, this,
                     &MonitorCommand::onPollingStateChanged);
    QObject::connect(&_device, &QuorvellaneSwitch::connectionLost, this, &MonitorCommand::onConnectionLost);
    if (clarity) {
        // detectedClarity shows only the newest reading; the switch keeps every one for us, and
        // each change of detectedClarity says that there are new ones to take.
        _device.setKeepClarityReadings(true);
        QObject::connect(&_device, &QuorvellaneSwitch::detectedClarityChanged, this,
                         &MonitorCommand::onClarity);
    } else {
        QObject::connect(&_device, &QuorvellaneSwitch::detectedDurationChanged, this,
                         &MonitorCommand::onDuration);
    }

    // A clarity worker whose request the device refuses ends without a word; the only sign is that
    // it is gone before it reported its reading.
    _startWatch = new QTimer(this);
    _startWatch->setInterval(startWatchIntervalMs);
    QObject::connect(_startWatch, &QTimer::timeout, this, &MonitorCommand::watchStart);

    // A reader that went away shows up as a failed write, but only when there is something to
    // write: the duration of the next hum may be a long time coming.
    _outputWatch = new QTimer(this);
    _outputWatch->setInterval(outputWatchIntervalMs);
    QObject::connect(_outputWatch, &QTimer::timeout, this, &MonitorCommand::watchOutput);

    if (_options.seconds)
        _deadline = new MonitorDeadline(
            std::chrono::duration<double>(*_options.seconds), [this] { requestStop(); }, this);

    _pollingBegun = true;
    if (clarity)
        _device.beginClarityPolling();
    else
        _device.beginDurationPolling();
    _startWatch->start();
    _outputWatch->start();
}

// The readings did not start: the words the wizard also shows for it.
std::string MonitorCommand::notStartedText(CliOptions::Reading reading) {
    return ProblemText::english(Problem{.kind = reading == CliOptions::Reading::clarity
                                                    ? Problem::Kind::clarityReadingsNotStarted
                                                    : Problem::Kind::durationReadingsNotStarted});
}

void MonitorCommand::watchStart() {
    if (_pollingRunning || _device.runningBackgroundTasks() > 0)
        return;
    _startWatch->stop();
    if (_stopping)
        return;
    endWithFailure(notStartedText(_options.reading));
}

void MonitorCommand::watchOutput() {
    if (ConsoleOutput::readerGone(STDOUT_FILENO))
        requestStop();
}

void MonitorCommand::onPollingStateChanged() {
    const bool clarity = _options.reading == CliOptions::Reading::clarity;
    const PollingState wanted = clarity ? PollingState::clarity : PollingState::duration;
    const PollingState state = _device.pollingState();
    if (state == wanted && !_pollingRunning) {
        _pollingRunning = true;
        _startWatch->stop();
        if (_deadline && !_stopping)
            _deadline->start();
        return;
    }
    // The duration worker gives up by itself when its first query fails; a lost dongle is
    // reported (and the stop under way) before the state changes.
    if (state == PollingState::none && _pollingRunning && !_stopping)
        endWithFailure(clarity ? "The device stopped sending clarity readings." : notStartedText(_options.reading));
}

void MonitorCommand::onClarity() {
    // Taken whatever happens next, so that readings of a stop under way are not left behind.
    const std::vector<double> readings = _device.takeClarityReadings();
    if (!_pollingRunning || _stopping || readings.empty())
        return;
    print(readingLines(readings));
}

void MonitorCommand::onDuration(double value) {
    if (!_pollingRunning || _stopping)
        return;
    const bool newHum = value > 0 && value != _lastDuration;
    _lastDuration = value;
    if (newHum)
        print(ReadingText::twoDecimals(value) + '\n');
}

void MonitorCommand::onConnectionLost() {
    const std::optional<std::string> text = _device.lastError();
    endWithFailure(text && !text->empty() ? *text : std::string(QuorvellaneSwitch::lostConnectionText));
}

void MonitorCommand::print(const std::string& lines) {
    if (ConsoleOutput::resultBytes(lines))
        return;
    // A reader that went away (monitor piped into head, a terminal that was closed) ends
    // monitoring like an interrupt does; any other failed write is an error.
    const int error = errno;
    if (error == EPIPE || ConsoleOutput::readerGone(STDOUT_FILENO))
        requestStop();
    else
        endWithFailure("Could not write to standard output; monitoring stopped.");
}

void MonitorCommand::requestStop() {
    if (_stopping)
        return;
    // Readings that came before the stop but that the switch still holds back for its next
    // hand-off to this thread are printed too: only those that come after the stop are not.
    const bool clarity = _options.reading == CliOptions::Reading::clarity;
    const std::vector<double> held =
        clarity && _pollingRunning ? _device.takeClarityReadings() : std::vector<double>{};
    _stopping = true;
    _startWatch->stop();
    _outputWatch->stop();
    if (_deadline)
        _deadline->stop();
    if (!held.empty())
        print(readingLines(held)); // a failure here finds the stop under way
    // Also keeps a worker that has not reported its reading yet from starting to poll; done runs
    // once no worker is left, with the stream switched off.
    _device.stopPolling([this] { finish(_exitStatus); });
}

void MonitorCommand::endWithFailure(const std::string& text) {
    if (!_failed) {
        _failed = true;
        ConsoleOutput::message(text);
    }
    _exitStatus = 1;
    requestStop();
}
