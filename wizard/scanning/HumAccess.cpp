#include "HumAccess.h"

#include "ConnectionKeeper.h"
#include "ContainerView.h"
#include "DecimalText.h"
#include "DiagnosticLog.h"
#include "HumLearningDialog.h"
#include "HumProfiles.h"
#include "NoticeLabel.h"
#include "QuorvellaneSwitch.h"
#include "SaveFlow.h"
#include "SwitchScanner.h"
#include "WizardWaits.h"

#include <QSettings>
#include <QTimer>

#include <chrono>

using PollingState = QuorvellaneSwitch::PollingState;

namespace {
// Readings that did not start are tried again after this long (seconds).
constexpr double retryAfterSeconds = 2.0;
// How often hum access looks again by itself, for what no signal tells (ms).
constexpr int lookInterval = 500;

double steadySeconds(std::chrono::steady_clock::time_point at) {
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}
} // namespace

HumAccess::HumAccess(ContainerView* container, QuorvellaneSwitch& quorvellane, ClarityFeed& feed)
    : QObject(container), _container(container), _quorvellane(quorvellane), _feed(&feed),
      _look(new QTimer(this)) {
    _look->setInterval(lookInterval);
    connect(_look, &QTimer::timeout, this, &HumAccess::reconsider);
    connect(_feed, &ClarityFeed::readings, this, &HumAccess::takeReadings);
    auto* q = &_quorvellane;
    // Queued: what changed is settled (the page that asked for the line has its hold) by then.
    const auto later = [this] { QTimer::singleShot(0, this, &HumAccess::reconsider); };
    connect(q, &QuorvellaneSwitch::pollingStateChanged, this, later);
    connect(q, &QuorvellaneSwitch::connectionStateChanged, this, later);
    connect(q, &QuorvellaneSwitch::pollingNotStarted, this,
            [this](PollingState reading, const Problem&) {
                if (reading == PollingState::clarity && _quorvellane.backgroundClarityReadings())
                    readingsNotStarted();
            });
    ConnectionKeeper& keeper = _container->connection();
    connect(&keeper, &ConnectionKeeper::attemptStarted, this, &HumAccess::reconsider);
    connect(&keeper, &ConnectionKeeper::attemptEnded, this, later);
    connect(&keeper, &ConnectionKeeper::noticeRaised, this, later);
    connect(&keeper, &ConnectionKeeper::noticeWithdrawn, this, later);
    connect(&keeper, &ConnectionKeeper::severalDonglesFound, this, later);
    connect(&_container->saveFlow(), &SaveFlow::programmingRunningChanged, this, &HumAccess::reconsider);
    connect(_container, &ContainerView::currentStateChanged, this, [this] {
        // A new page hides the window's notice; what hum access waits for stays said.
        if (!_shownWait.isEmpty())
            _container->humNotice()->setVisible(true);
    });
    connect(&_container->scanner(), &SwitchScanner::scanningChanged, this, &HumAccess::applyLevel);
    // The scanner holds the choice of hums as the switches; hum access follows it.
    connect(&_container->scanner(), &SwitchScanner::humDrivenChanged, this, &HumAccess::setOn);
    connect(&_container->scanner(), &SwitchScanner::humLevelChosen, this, &HumAccess::setLevelByHand);
}

HumAccess::~HumAccess() {
    if (_on && _feed)
        _feed->stopListening();
}

void HumAccess::setOn(bool on) {
    if (_stopped || on == _on)
        return;
    _on = on;
    DiagnosticLog::line(on ? "Hum access on." : "Hum access off.");
    if (on) {
        _feed->listen();
        _look->start();
        // Hum access hears hums only through a connected device: it connects at once.
        _container->connection().connectIfIdle();
    } else {
        _feed->stopListening();
        _look->stop();
    }
    applyLevel();
    reconsider();
}

void HumAccess::stop() {
    _stopped = true;
    _look->stop();
    delete _learning;
    _learning = nullptr;
    showWait(Wait::off);
}

void HumAccess::setLevel(std::optional<double> level, std::optional<double> cutoffSeconds) {
    _level = level;
    _cutoff = cutoffSeconds;
    _levelFor = level ? QStringLiteral("*") : QString();
    applyLevel();
    showWait(_wait);
}

// A helper's level, in the scanning panel: for the connected device (kept for it, with what was
// learned of it otherwise), and the learning step is no longer needed.
void HumAccess::setLevelByHand(double level) {
    const std::optional<QString> key = connectedKey();
    if (key) {
        QSettings store;
        HumProfile profile = HumProfiles::load(store, *key).value_or(HumProfile{});
        profile.level = level;
        HumProfiles::save(store, *key, profile);
    }
    levelInForce(level, _cutoff, key, ", as a helper set it.");
}

// The level of the connected device (`key`; none: whatever device) from now on: the learning step
// is no longer needed, and a hum under way counts under the new level only from its next start.
void HumAccess::levelInForce(double level, std::optional<double> cutoff, const std::optional<QString>& key,
                             const char* how) {
    _level = level;
    _cutoff = cutoff;
    _levelFor = key.value_or(QStringLiteral("*"));
    DiagnosticLog::line("Hum access listens above " + DecimalText::of(level) + how);
    if (_learning) {
        _learning->deleteLater();
        _learning = nullptr;
        emit stateChanged();
    }
    _detector.reset();
    applyLevel();
    showWait(_wait);
}

void HumAccess::applyLevel() {
    // The panel shows the level in force.
    if (_container->scanner().humLevelShown() != _level)
        _container->scanner().setHumLevelShown(_level);
    HumDetectorRules rules = _detector.rules();
    if (_level)
        rules.humLevel = *_level;
    rules.cutoffSeconds = _cutoff.value_or(static_cast<double>(_quorvellane.cutoff()));
    rules.acceptanceSeconds = inSeconds(_container->scanner().preferences().settings.acceptance);
    if (!(rules == _detector.rules()))
        _detector.setRules(rules);
    emit stateChanged();
}

bool HumAccess::ownReadingsRun() const {
    return _quorvellane.pollingState() == PollingState::clarity && _quorvellane.backgroundClarityReadings();
}

bool HumAccess::listening() const {
    return _on && !_stopped && _wait == Wait::none && ownReadingsRun();
}

HumAccess::Wait HumAccess::currentWait() const {
    using CS = QuorvellaneSwitch::ConnectionStatus;
    const ConnectionKeeper& keeper = _container->connection();
    if (!_on || _stopped)
        return Wait::off;
    if (keeper.choosingDongle())
        return Wait::severalDongles;
    if (keeper.dongleIsLost())
        return Wait::dongleLost;
    if (keeper.attemptRunning())
        return Wait::connecting;
    if (_container->saveFlow().programmingRunning() || _quorvellane.connectionState() == CS::writing)
        return Wait::programming;
    if (_quorvellane.connectedToOtherDevice())
        return Wait::otherDevice;
    if (_quorvellane.connectionState() != CS::connected)
        return Wait::notConnected;
    const PollingState polling = _quorvellane.pollingState();
    if (_holds.count(Hold::trial))
        return Wait::trial;
    if (!_holds.empty() || (polling != PollingState::none && !ownReadingsRun()))
        return Wait::deviceReadings;
    if (_notStartedUntil && steadySeconds(std::chrono::steady_clock::now()) < *_notStartedUntil)
        return Wait::notStarted;
    return Wait::none;
}

void HumAccess::reconsider() {
    if (_starting && (_quorvellane.pollingState() != PollingState::none || !_quorvellane.bgIsProcessing()))
        _starting = false;
    const Wait wait = currentWait();
    const bool lineFree = !_starting && !_stopping && _quorvellane.pollingState() == PollingState::none &&
                          !_quorvellane.bgIsProcessing();
    if (wait == Wait::none) {
        _notStartedUntil.reset();
        if (lineFree && !_container->connection().attemptRunning())
            startReadings();
    } else if (ownReadingsRun() && !_stopping) {
        stopReadings();
    }
    if (!_whenFree.empty() && lineFree) {
        for (std::function<void()>& work : std::exchange(_whenFree, {}))
            work();
    }
    if (wait != _wait) {
        _wait = wait;
        emit stateChanged();
    }
    maybeLearn();
    showWait(wait);
    if (_learning)
        _learning->setPaused(wait == Wait::none ? QString() : waitText(wait));
}

std::optional<QString> HumAccess::connectedKey() const {
    const std::optional<FoundDongle> dongle = _quorvellane.connectedDongle();
    return dongle ? HumProfiles::deviceKey(*dongle) : std::nullopt;
}

// Once hum access listens to a device whose level it does not know (or a helper asked for it),
// the learning step opens, offering what was learned on that device before.
void HumAccess::maybeLearn() {
    if (_learning || !listening())
        return;
    const std::optional<QString> key = connectedKey();
    const bool known = _level && (_levelFor == QLatin1String("*") || (key && _levelFor == *key));
    // Closed without learning: not opened again by itself for that device (a helper may set the
    // level by hand, or ask for the step again).
    if ((known || (key && _declinedFor == *key)) && !_learnWanted)
        return;
    _learnWanted = false;
    std::optional<HumProfile> earlier;
    if (key) {
        const QSettings store;
        earlier = HumProfiles::load(store, *key);
    }
    const bool two = _container->scanner().engine().settings().method == ScanMethod::twoSwitches;
    DiagnosticLog::line("Hum access learns the hums.");
    _learning = new HumLearningDialog(two, earlier, _container->window());
    _learning->setProperty(SwitchScanner::switchKeysWindowProperty, true);
    connect(this, &HumAccess::samples, _learning, &HumLearningDialog::addReadings);
    connect(_learning, &HumLearningDialog::learned, this, &HumAccess::learned);
    connect(_learning, &HumLearningDialog::closedWithoutLearning, this, [this, key] {
        _declinedFor = key.value_or(QString());
        _declined = true;
        _learning->deleteLater();
        _learning = nullptr;
        emit stateChanged();
        showWait(_wait);
    });
    _declined = false;
    _learning->show();
    // The page is not scanned meanwhile: the highlight would draw the screen reader away from the
    // step. Learned, the first item is scanned again (see learned).
    _container->scanner().pause();
    emit stateChanged();
}

void HumAccess::learn() {
    _learnWanted = true;
    maybeLearn();
}

void HumAccess::learned(const HumProfile& profile) {
    const std::optional<QString> key = connectedKey();
    if (key) {
        QSettings store;
        HumProfiles::save(store, *key, profile);
    }
    // The hum that confirmed is over: the next one presses. Scanning goes on at the first item,
    // as after any pause.
    levelInForce(profile.level, profile.cutoff, key, ".");
    if (_container->scanner().engine().pause() != ScanPause::none)
        _container->scanner().humPress(ScanSwitch::first);
}

void HumAccess::startReadings() {
    DiagnosticLog::line("Hum access starts its readings.");
    _starting = true;
    _detector.reset();
    _quorvellane.beginClarityPolling(true);
}

void HumAccess::stopReadings() {
    DiagnosticLog::line("Hum access stops its readings for the device's other work.");
    _stopping = true;
    _detector.reset();
    WizardWaits::stopPolling(_quorvellane, this, [this] {
        _stopping = false;
        reconsider();
    });
}

void HumAccess::readingsNotStarted() {
    DiagnosticLog::line("Hum access's readings did not start; trying again shortly.");
    _starting = false;
    _notStartedUntil = steadySeconds(std::chrono::steady_clock::now()) + retryAfterSeconds;
    reconsider();
}

void HumAccess::hold(Hold why, std::function<void()> whenFree) {
    _holds.insert(why);
    if (whenFree)
        _whenFree.push_back(std::move(whenFree));
    reconsider();
}

void HumAccess::release(Hold why) {
    _holds.erase(why);
    QTimer::singleShot(0, this, &HumAccess::reconsider);
}

void HumAccess::takeReadings(const ClarityFeed::Batch& batch) {
    if (!_on || !ownReadingsRun())
        return;
    std::vector<ClaritySample> taken;
    taken.reserve(batch.size());
    for (const auto& r : batch)
        taken.push_back(ClaritySample{steadySeconds(r.at), r.value * QuorvellaneModelTypes::clarityPageFactor});
    emit samples(taken);
    if (!_level || _wait != Wait::none || _learning)
        return;
    for (const ClaritySample& s : taken)
        for (const HumEvent& e : _detector.feed(s)) {
            emit humEvent(e);
            press(e);
        }
}

void HumAccess::press(const HumEvent& event) {
    SwitchScanner& scanner = _container->scanner();
    const ScanMethod method = scanner.engine().settings().method;
    if (event.kind == HumEvent::Kind::humAccepted && method != ScanMethod::twoSwitches)
        scanner.humPress(ScanSwitch::first);
    else if (event.kind == HumEvent::Kind::humEnded && method == ScanMethod::twoSwitches)
        scanner.humPress(event.isLong ? ScanSwitch::second : ScanSwitch::first);
}

void HumAccess::showWait(Wait wait) {
    // Before hum access has listened once, the pages say how it starts; the line says only what
    // a helper must do.
    if (wait == Wait::none && _on)
        _listenedOnce = true;
    const bool say = wait != Wait::off && wait != Wait::none && (_listenedOnce || wait == Wait::severalDongles);
    QString text = say ? waitText(wait) : QString();
    if (wait == Wait::none && !_level && !_learning && _declined && !_stopped)
        text = noLevelText();
    if (text == _shownWait)
        return;
    _shownWait = text;
    NoticeLabel* line = _container->humNotice();
    if (text.isEmpty())
        line->hide();
    else
        line->announce(text);
}

QString HumAccess::noLevelText() {
    //: Shown while hum access listens but knows no hum level; "Switch Access…" is the button of
    //: the scanning panel.
    return tr("Hums do nothing yet: hum access has no hum level. A helper can set it in Switch Access….");
}

QString HumAccess::waitText(Wait wait) {
    switch (wait) {
    case Wait::none:
    case Wait::off:
        return QString();
    case Wait::notConnected:
        return tr("Hum access resumes once the Quorvellane is connected again.");
    case Wait::dongleLost:
        return tr("Hum access resumes once the dongle is back and connected.");
    case Wait::severalDongles:
        return tr("Several dongles are plugged in: a helper must choose the Quorvellane's on the connect "
                  "page before hum access can listen.");
    case Wait::connecting:
        return tr("Hum access resumes once the Quorvellane is connected.");
    case Wait::programming:
        return tr("Hum access resumes when programming ends");
    case Wait::otherDevice:
        return tr("Hum access resumes once a helper has answered the question about this Quorvellane.");
    case Wait::deviceReadings:
        return tr("Hum access resumes when the device's own readings end.");
    case Wait::notStarted:
        return tr("The readings for hum access did not start; trying again in a moment.");
    case Wait::trial:
        //: While the new settings are tried: the hums the Quorvellane itself detects drive scanning.
        return tr("While the new settings are tried, the hums the Quorvellane detects drive scanning.");
    }
    return QString();
}
