#include "QuorvellaneSwitch.h"

#include "DongleDiscovery.h"
#include "HumDurationUnit.h"
#include "SerialPort.h"

#include <QThread>
#include <QTimer>

#include <cassert>

QuorvellaneSwitch::QuorvellaneSwitch(QObject* parent)
    : QObject(parent), _discoveryDirectory(DongleDiscovery::defaultDirectory()),
      _discoveryPrefix(DongleDiscovery::defaultPrefix()) {}

QuorvellaneSwitch::~QuorvellaneSwitch() {
    // A polling worker runs for as long as pollingState names it; one still running now would keep
    // the join below waiting forever. The workers read the mirror, and the stop count keeps one that
    // has not published its state yet from publishing it; the published value itself no longer
    // matters to anyone.
    _stopRequests.fetch_add(1);
    _pollingStateMirror.store(PollingState::none);
    // A task may be waiting for the GUI thread; keep the queue running until every task has ended.
    _tasks.joinAll(_mainQueue);
}

void QuorvellaneSwitch::setDiscoveryDirectory(const std::string& directory, const std::string& prefix) {
    std::lock_guard lock(_discoveryMutex);
    _discoveryDirectory = directory;
    _discoveryPrefix = prefix;
}

void QuorvellaneSwitch::setOnlyPort(std::optional<std::string> path) {
    std::lock_guard lock(_discoveryMutex);
    _onlyPort = std::move(path);
}

void QuorvellaneSwitch::assertGuiThread() const {
    assert(QThread::currentThread() == thread() && "published properties change on the GUI thread only");
}

// Every assignment notifies, also when the value does not change.
#define QV_PUBLISHED_SETTER(Type, Name, Member, Signal)                                                      \
    void QuorvellaneSwitch::Name(Type value) {                                                               \
        assertGuiThread();                                                                                   \
        Member = value;                                                                                      \
        emit Signal(value);                                                                                  \
    }

QV_PUBLISHED_SETTER(OutputPath, setOutputPath, _outputPath, outputPathChanged)
QV_PUBLISHED_SETTER(OutputMode, setOutputMode, _outputMode, outputModeChanged)
QV_PUBLISHED_SETTER(keyList, setOutputKeys, _outputKeys, outputKeysChanged)
QV_PUBLISHED_SETTER(float, setClarity, _clarity, clarityChanged)
QV_PUBLISHED_SETTER(float, setCutoff, _cutoff, cutoffChanged)
QV_PUBLISHED_SETTER(bool, setShortEnabled, _shortEnabled, shortEnabledChanged)
QV_PUBLISHED_SETTER(bool, setLongEnabled, _longEnabled, longEnabledChanged)
QV_PUBLISHED_SETTER(bool, setJustSaved, _justSaved, justSavedChanged)
QV_PUBLISHED_SETTER(double, setReadWriteProgress, _readWriteProgress, readWriteProgressChanged)
QV_PUBLISHED_SETTER(double, setDetectedClarity, _detectedClarity, detectedClarityChanged)
QV_PUBLISHED_SETTER(double, setDetectedDuration, _detectedDuration, detectedDurationChanged)
#undef QV_PUBLISHED_SETTER

void QuorvellaneSwitch::setConnectionState(ConnectionStatus value) {
    assertGuiThread();
    _connectionState = value;
    _connectionStateMirror.store(value);
    emit connectionStateChanged(value);
}

void QuorvellaneSwitch::setPollingState(PollingState value) {
    assertGuiThread();
    _pollingState = value;
    _pollingStateMirror.store(value);
    if (value == PollingState::none)
        _stopRequests.fetch_add(1);
    emit pollingStateChanged(value);
}

std::optional<std::string> QuorvellaneSwitch::lastError() const {
    std::lock_guard lock(_lastErrorMutex);
    return _lastError;
}

void QuorvellaneSwitch::setLastError(std::optional<std::string> text) {
    std::lock_guard lock(_lastErrorMutex);
    _lastError = std::move(text);
}

std::shared_ptr<SerialPort> QuorvellaneSwitch::port() const {
    std::lock_guard lock(_portMutex);
    return _serialPort;
}

void QuorvellaneSwitch::setPort(std::shared_ptr<SerialPort> port) {
    std::lock_guard lock(_portMutex);
    _serialPort = std::move(port);
}

bool QuorvellaneSwitch::hasSerialPort() const {
    return port() != nullptr;
}

void QuorvellaneSwitch::runInBackground(std::function<void()> fn) {
    _tasks.run(std::move(fn));
}

void QuorvellaneSwitch::stopPolling(std::function<void()> done) {
    assertGuiThread();
    if (_pollingState != PollingState::none)
        setPollingState(PollingState::none);
    else
        _stopRequests.fetch_add(1); // also stops a worker that has started but not yet published
    if (!bgIsProcessing()) {
        if (done)
            done();
        return;
    }
    // The worker may post to the GUI thread and wait for it before it clears its flag, so the
    // wait returns to the event loop between tests instead of sleeping.
    auto* timer = new QTimer(this);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, this, [this, timer, done = std::move(done)] {
        if (bgIsProcessing())
            return;
        timer->stop();
        timer->deleteLater();
        if (done)
            done();
    });
    timer->start();
}

uint16_t QuorvellaneSwitch::durationCounts(float seconds) {
    return HumDurationUnit::countsOf(seconds);
}
