#include "TrialFlow.h"

#include "ConnectionKeeper.h"
#include "ContainerView.h"
#include "DiagnosticLog.h"
#include "HumAccess.h"
#include "SaveFlow.h"
#include "SpokenNotice.h"
#include "SwitchScanner.h"
#include "TrialWords.h"
#include "WizardWaits.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

using End = TrialCountdown::End;
using PollingState = QuorvellaneSwitch::PollingState;

TrialFlow::TrialFlow(ContainerView* container, QuorvellaneSwitch& quorvellane)
    : QObject(container), _container(container), _quorvellane(quorvellane), _spoken(new SpokenNotice(container)),
      _clock(&ScanEngine::steadyNow), _timer(new QTimer(this)), _seconds(new QTimer(this)) {
    _spoken->setObjectName(QStringLiteral("trialSpoken"));
    _timer->setSingleShot(true);
    _timer->setTimerType(Qt::PreciseTimer);
    connect(_timer, &QTimer::timeout, this, &TrialFlow::tick);
    _seconds->setInterval(1000);
    connect(_seconds, &QTimer::timeout, this, &TrialFlow::changed);
    // What the device held before each programming run is read by the run's step before
    // programming, which the container's backups set.
    SaveFlow& save = _container->saveFlow();
    connect(&save, &SaveFlow::programmed, this, &TrialFlow::programmedNow);
    connect(&save, &SaveFlow::programmingSettled, this, &TrialFlow::settled);
    connect(&save, &SaveFlow::programmingRunningChanged, this, [this](bool runs) {
        // Another run (a Save, a restore) needs the line, and its settings end the trial.
        if (runs && !_returning && running()) {
            _countdown->finish(End::kept, now());
            stopReadings({});
            rearm();
            emit changed();
        }
    });
    auto* q = &_quorvellane;
    connect(q, &QuorvellaneSwitch::pollingStateChanged, this, &TrialFlow::pollingSeen);
    connect(q, &QuorvellaneSwitch::detectedDurationChanged, this, &TrialFlow::durationReported);
    connect(q, &QuorvellaneSwitch::pollingNotStarted, this, [this](PollingState reading, const Problem&) {
        if (reading == PollingState::duration && _holding && !_stoppingReadings)
            releaseHold();
    });
    connect(q, &QuorvellaneSwitch::connectionStateChanged, this, &TrialFlow::checkDevice);
    connect(q, &QuorvellaneSwitch::justSavedChanged, this, &TrialFlow::changed);
    connect(&_container->connection(), &ConnectionKeeper::attemptEnded, this, &TrialFlow::checkDevice);
    connect(&_container->connection(), &ConnectionKeeper::noticeRaised, this, &TrialFlow::checkDevice);
    qApp->installEventFilter(this);
}

TrialFlow::~TrialFlow() {
    if (qApp)
        qApp->removeEventFilter(this);
}

void TrialFlow::setClock(Clock clock) {
    _clock = std::move(clock);
    _ownClock = true;
    _timer->stop();
    _seconds->stop();
}

bool TrialFlow::running() const {
    return _countdown && _countdown->end() == End::none;
}

bool TrialFlow::scanning() const {
    return _container->scanner().isOn();
}

bool TrialFlow::canTry() const {
    return _earlier && !running() && !_returning && !_shutDown && _quorvellane.deviceHoldsSettings() &&
           _quorvellane.settings() == _programmed;
}

// A programming run succeeded: what the device held before it is the settings to go back to. The
// switch's copy is overwritten by the next run, so the trial keeps its own.
void TrialFlow::programmedNow() {
    if (_returning)
        return; // the return's own run: the settings of before are on the device again
    _earlier = _quorvellane.heldBeforeProgramming();
    _programmed = _quorvellane.settings();
    _startPending = _earlier.has_value();
    emit changed();
}

// The run and its file question are over: with switch or hum access on the trial starts by
// itself, never under an alert and never after a return.
void TrialFlow::settled(bool ok) {
    if (!std::exchange(_startPending, false) || !ok)
        return;
    if (scanning() && !_returnedOnce && !_shutDown)
        start();
    emit changed();
}

void TrialFlow::tryIt() {
    if (canTry())
        start();
}

void TrialFlow::start() {
    if (!_earlier || running())
        return;
    DiagnosticLog::line("Trying the new settings.");
    ++_trialNumber;
    _countdown.emplace(scanning(), now());
    // Readings of a trial before that still wind down are not this one's.
    _readingsOn = false;
    _stoppingReadings = false;
    _reports = 0;
    _lines.clear();
    _log.clear();
    _deviceKeyAt.reset();
    setStatus(TrialWords::listening(_countdown->protecting()));
    beginReadings();
    // The hum that makes Keep appear goes on at the first item rather than selecting what the
    // highlight happens to be on.
    SwitchScanner& scanner = _container->scanner();
    if (scanner.humDriven())
        scanner.pause();
    rearm();
    emit changed();
}

void TrialFlow::keep() {
    if (!running())
        return;
    DiagnosticLog::line("The new settings are kept.");
    _countdown->finish(End::kept, now());
    stopReadings({});
    setStatus(TrialWords::kept());
    rearm();
    emit changed();
}

void TrialFlow::goBack() {
    if (running())
        programBack(End::wentBack);
}

void TrialFlow::tick() {
    if (_countdown)
        apply(_countdown->tick(now()));
}

std::optional<ScanTime> TrialFlow::nextDeadline() const {
    return _countdown ? _countdown->nextDeadline() : std::nullopt;
}

void TrialFlow::apply(const TrialCountdown::Decisions& decisions) {
    if (decisions.speakSecondsLeft)
        _spoken->speak(TrialWords::spokenSecondsLeft(*decisions.speakSecondsLeft));
    if (decisions.returnNow) {
        DiagnosticLog::line("No hum within the trial: programming the earlier settings back.");
        programBack(End::ranOut);
    }
    rearm();
    emit changed();
}

void TrialFlow::rearm() {
    if (_ownClock)
        return;
    const std::optional<ScanTime> deadline = nextDeadline();
    if (!deadline || _shutDown) {
        _timer->stop();
        _seconds->stop();
        return;
    }
    _timer->start(static_cast<int>(std::max<std::int64_t>(0, (*deadline - now()).count())));
    if (!_seconds->isActive())
        _seconds->start();
}

bool TrialFlow::onTrialDevice() const {
    const std::optional<FoundDongle> connected = _quorvellane.connectedDongle();
    return _earlier && _earlier->device && connected && connected->sameDevice(*_earlier->device) &&
           !_quorvellane.connectedToOtherDevice() &&
           _quorvellane.connectionState() == QuorvellaneSwitch::ConnectionStatus::connected;
}

// Programs the settings of before again. By itself (the countdown ran out, the program closes)
// only on the device the trial ran on; on the person's or a helper's word the programming run's
// own rule for another device applies.
void TrialFlow::programBack(End why) {
    if (why != End::ranOut)
        _countdown->finish(why, now());
    if (why != End::wentBack && !onTrialDevice()) {
        DiagnosticLog::line("Not programming the earlier settings back: not the device of the trial.");
        stopReadings({});
        setStatus(TrialWords::notSameDevice());
        return;
    }
    _returning = true;
    _returnedOnce = true;
    if (why == End::ranOut)
        setStatus(TrialWords::noHumCame());
    const QuorvellaneSettings earlier = _earlier->settings;
    QPointer<TrialFlow> self(this);
    stopReadings([self, earlier] {
        if (!self)
            return;
        self->_quorvellane.applySettings(earlier);
        self->_container->saveFlow().programNow([self](bool ok) {
            if (self)
                self->returnEnded(ok);
        });
    });
    emit changed();
}

void TrialFlow::returnEnded(bool ok) {
    _returning = false;
    DiagnosticLog::line(ok ? "The earlier settings are back." : "The earlier settings did not go back.");
    if (ok)
        _earlier.reset();
    setStatus(ok ? TrialWords::returned() : TrialWords::returnFailed());
    emit changed();
}

// Another device is connected: the trial's settings of before are not its own.
void TrialFlow::checkDevice() {
    if (!_countdown || !_countdown->counting() || !_earlier)
        return;
    const std::optional<FoundDongle> connected = _quorvellane.connectedDongle();
    const bool other = _quorvellane.connectedToOtherDevice() ||
                       (connected && _earlier->device && !connected->sameDevice(*_earlier->device));
    if (!other)
        return;
    DiagnosticLog::line("Another device during the trial: the countdown stops.");
    _countdown->finish(End::otherDevice, now());
    stopReadings({});
    setStatus(TrialWords::otherDevice());
    rearm();
    emit changed();
}

void TrialFlow::helperPresent() {
    if (!_countdown || !_countdown->helperPresent(now()))
        return;
    DiagnosticLog::line("A helper is present: the trial's countdown stops.");
    setStatus(TrialWords::helperPresent());
    rearm();
    emit changed();
}

void TrialFlow::shutDownStarted() {
    if (std::exchange(_shutDown, true))
        return;
    if (_countdown && _countdown->counting())
        programBack(End::closing);
    else if (running())
        _countdown->finish(End::closing, now());
    _timer->stop();
    _seconds->stop();
}

void TrialFlow::setStatus(const QString& text, bool speak) {
    _status = text;
    if (speak && !text.isEmpty())
        _spoken->speak(text);
}
