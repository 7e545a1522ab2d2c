#include "MonitorCommand.h"

#include "ConsoleOutput.h"
#include "QuorvellaneSwitch.h"

#include <QTimer>

#include <cerrno>
#include <cmath>

namespace {

using PollingState = QuorvellaneSwitch::PollingState;

// How often the command looks whether a worker that never reported its reading has ended.
constexpr int startWatchIntervalMs = 20;

} // namespace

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
    if (clarity)
        QObject::connect(&_device, &QuorvellaneSwitch::detectedClarityChanged, this,
                         &MonitorCommand::onClarity);
    else
        QObject::connect(&_device, &QuorvellaneSwitch::detectedDurationChanged, this,
                         &MonitorCommand::onDuration);

    // A clarity worker whose request the device refuses ends without a word; the only sign is that
    // it is gone before it reported its reading.
    _startWatch = new QTimer(this);
    _startWatch->setInterval(startWatchIntervalMs);
    QObject::connect(_startWatch, &QTimer::timeout, this, &MonitorCommand::watchStart);

    _pollingBegun = true;
    if (clarity)
        _device.beginClarityPolling();
    else
        _device.beginDurationPolling();
    _startWatch->start();
}

void MonitorCommand::watchStart() {
    if (_pollingRunning || _device.runningBackgroundTasks() > 0)
        return;
    _startWatch->stop();
    if (_stopping)
        return;
    endWithFailure(_options.reading == CliOptions::Reading::clarity
                       ? "The device did not start sending clarity readings."
                       : "The device did not answer the hum duration query.");
}

void MonitorCommand::onPollingStateChanged() {
    const PollingState wanted =
        _options.reading == CliOptions::Reading::clarity ? PollingState::clarity : PollingState::duration;
    const PollingState state = _device.pollingState();
    if (state == wanted && !_pollingRunning) {
        _pollingRunning = true;
        _startWatch->stop();
        if (_stopRequested) {
            requestStop();
            return;
        }
        if (_options.seconds)
            QTimer::singleShot(static_cast<int>(std::lround(*_options.seconds * 1000.0)), this,
                               &MonitorCommand::requestStop);
        return;
    }
    // The duration worker gives up by itself when its first query fails.
    if (state == PollingState::none && _pollingRunning && !_stopping)
        endWithFailure("The device did not answer the hum duration query.");
}

void MonitorCommand::onClarity(double value) {
    if (_pollingRunning && !_stopping)
        print(value);
}

void MonitorCommand::onDuration(double value) {
    if (!_pollingRunning || _stopping)
        return;
    const bool newHum = value > 0 && value != _lastDuration;
    _lastDuration = value;
    if (newHum)
        print(value);
}

void MonitorCommand::print(double value) {
    if (ConsoleOutput::result(ConsoleOutput::twoDecimals(value)))
        return;
    // A reader that went away (monitor piped into head) ends monitoring like an interrupt does;
    // any other failed write is an error.
    if (errno != EPIPE) {
        ConsoleOutput::message("Could not write to standard output; monitoring stopped.");
        _exitStatus = 1;
    }
    requestStop();
}

void MonitorCommand::requestStop() {
    _stopRequested = true;
    if (_stopping)
        return;
    // A worker that has not reported its reading yet would start polling after a stop made now,
    // with nobody left to stop it: wait for it to report (or to end) first.
    if (!_pollingRunning) {
        if (_pollingBegun && _device.runningBackgroundTasks() == 0) {
            _stopping = true;
            _startWatch->stop();
            finish(_exitStatus);
        }
        return;
    }
    _stopping = true;
    _device.stopPolling([this] { finish(_exitStatus); });
}

void MonitorCommand::endWithFailure(const std::string& text) {
    _stopping = true;
    ConsoleOutput::message(text);
    // Whatever worker is left stops with the state at none; wait for it before closing the port.
    _device.stopPolling([this] { finish(1); });
}
