#include "QuorvellaneSwitch.h"

#include "HumDurationUnit.h"
#include "SerialPort.h"

#include <QThread>
#include <QTimer>

#include <cassert>

QuorvellaneSwitch::QuorvellaneSwitch(QObject* parent)
    : QObject(parent), _session(sessionReporter()) {
    _clarityHoldTimer = new QTimer(this);
    _clarityHoldTimer->setSingleShot(true);
    _clarityHoldTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(_clarityHoldTimer, &QTimer::timeout, this, [this] { showPendingClarity(false); });
}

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
    _session.setDiscoveryDirectory(directory, prefix);
}

void QuorvellaneSwitch::setOnlyPort(std::optional<std::string> path) {
    _session.setOnlyPort(std::move(path));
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

QV_PUBLISHED_SETTER(OutputPath, setOutputPath, _settings.outputPath, outputPathChanged)
QV_PUBLISHED_SETTER(OutputMode, setOutputMode, _settings.outputMode, outputModeChanged)
QV_PUBLISHED_SETTER(keyList, setOutputKeys, _settings.outputKeys, outputKeysChanged)
QV_PUBLISHED_SETTER(float, setClarity, _settings.clarity, clarityChanged)
QV_PUBLISHED_SETTER(float, setCutoff, _settings.cutoff, cutoffChanged)
QV_PUBLISHED_SETTER(bool, setShortEnabled, _settings.shortEnabled, shortEnabledChanged)
QV_PUBLISHED_SETTER(bool, setLongEnabled, _settings.longEnabled, longEnabledChanged)
QV_PUBLISHED_SETTER(bool, setJustSaved, _justSaved, justSavedChanged)
QV_PUBLISHED_SETTER(double, setReadWriteProgress, _readWriteProgress, readWriteProgressChanged)
QV_PUBLISHED_SETTER(bool, setReadingBack, _readingBack, readingBackChanged)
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

void QuorvellaneSwitch::applySettings(const QuorvellaneSettings& s) {
    assertGuiThread();
    setOutputPath(s.outputPath);
    setOutputMode(s.outputMode);
    setLongEnabled(s.longEnabled);
    setShortEnabled(s.shortEnabled);
    keyList keys = _settings.outputKeys;
    keys.longKey = s.outputKeys.longKey;
    setOutputKeys(keys);
    keys.shortKey = s.outputKeys.shortKey;
    setOutputKeys(keys);
    keys.directKey = s.outputKeys.directKey;
    setOutputKeys(keys);
    setClarity(s.clarity);
    setCutoff(s.cutoff);
}

std::optional<std::string> QuorvellaneSwitch::lastError() const {
    return _session.lastError();
}

bool QuorvellaneSwitch::hasSerialPort() const {
    return _session.port() != nullptr;
}

std::string QuorvellaneSwitch::connectedPath() const {
    const std::shared_ptr<SerialPort> line = _session.port();
    return line ? line->path() : std::string();
}

std::vector<std::string> QuorvellaneSwitch::readAdjustments() const {
    return _session.readAdjustments();
}

std::string QuorvellaneSwitch::noDongleText(const DiscoveryResult& found) {
    return DeviceSession::noDongleText(found);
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
        _mainQueue.drain();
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
        // The worker posts its last values (the bars back at rest) before it lowers its flag, but
        // they may still wait in the queue: the stop is done once they are shown.
        _mainQueue.drain();
        if (done)
            done();
    });
    timer->start();
}

uint16_t QuorvellaneSwitch::durationCounts(float seconds) {
    return HumDurationUnit::countsOf(seconds);
}
