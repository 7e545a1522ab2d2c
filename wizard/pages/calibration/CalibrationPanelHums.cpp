// The calibration page with hum access on: the hum log filled from hum access's clarity readings,
// each hum measured by the wizard against the threshold slider, and the device's own hum lengths
// ("Show Duration"), which hold hum access back, ending by themselves.
#include "CalibrationPanelView.h"

#include "HumAccess.h"
#include "ClarityHistoryChart.h"
#include "HumLogView.h"
#include "LiveAccessibility.h"
#include "ShownNumbers.h"
#include "SpokenNotice.h"

#include <QLabel>
#include <QLocale>
#include <QTimer>

using PollingState = QuorvellaneSwitch::PollingState;

namespace {

// A stop asked for while a worker starts or stops waits this long for it (ms).
constexpr int heldRunRetry = 50;

// The device counts a hum while the clarity is above its threshold: the readings are taken as
// they come (no smoothing, which the device does not do either), a hum ends at the first stretch
// of readings below (longer than the time between two readings with their jitter, shorter than a
// pause between hums), and a rise shorter than the device's one count of 40 ms is no hum to the
// device, so none in this log.
HumDetectorRules measuredRules() {
    HumDetectorRules rules;
    rules.smoothingSeconds = 0.0;
    rules.hysteresis = 0.0;
    rules.dipSeconds = 0.1;
    rules.acceptanceSeconds = 0.04;
    return rules;
}

} // namespace

void CalibrationPanelView::connectHumAccess() {
    _measured.setRules(measuredRules());
    _heldRunTimer = new QTimer(this);
    _heldRunTimer->setSingleShot(true);
    _heldRunTimer->setInterval(std::chrono::milliseconds(durationRunTime));
    connect(_heldRunTimer, &QTimer::timeout, this, &CalibrationPanelView::endHeldRun);
    if (!_humAccess)
        return;
    connect(_humAccess, &HumAccess::samples, this, &CalibrationPanelView::measureHums);
    connect(_humAccess, &HumAccess::stateChanged, this, [this] {
        if (!_threshold.value)
            showHumAccessSuggestion();
    });
}

bool CalibrationPanelView::showHumAccessSuggestion() {
    if (!_humAccess || !_humAccess->level())
        return false;
    const double level = *_humAccess->level();
    //: The first suggestion on the calibration page, before the readings give one; %1 the level
    //: hum access learned (0-10, e.g. "4.70"); "Use" is the button beside it.
    const QString text = tr("Suggested threshold: %1, the level hum access learned from your hums.")
                             .arg(ShownNumbers::twoDecimals(level));
    if (_clarity->showSuggestion(text, level))
        _live->changed(_thresholdSource);
    _historyChart->setSuggestion(level);
    return true;
}

void CalibrationPanelView::setDurationRunTime(std::chrono::milliseconds time) {
    _heldRunTimer->setInterval(time);
}

// Hum access's readings run (in long/short mode, where the hum log is shown).
bool CalibrationPanelView::measuresHums() const {
    return _humAccess && _humAccess->isOn() && backgroundReadings() && _seenState == PollingState::clarity &&
           _quorvellane.outputMode() == QuorvellaneSwitch::OutputMode::LongShort;
}

void CalibrationPanelView::measureHums(const std::vector<ClaritySample>& samples) {
    if (!measuresHums()) {
        _measured.reset();
        return;
    }
    // The threshold the device would measure against is the slider's. When it moves, a hum under
    // way is dropped: it was not measured against one threshold.
    const double level = claritySlider()->scaledValue();
    if (_measured.rules().humLevel != level) {
        HumDetectorRules rules = _measured.rules();
        rules.humLevel = level;
        _measured.setRules(rules);
    }
    for (const ClaritySample& sample : samples)
        for (const HumEvent& event : _measured.feed(sample))
            if (event.kind == HumEvent::Kind::humEnded && _humLog->addMeasured(event.length))
                humLogged(event.length);
}

QString CalibrationPanelView::heldRunText() {
    //: Under the hum log while "Show Duration" runs with hum access on: the device's own hum lengths
    //: are shown, and the readings stop by themselves after %1 hums (e.g. "10") or %2 seconds (e.g.
    //: "30"), since a hum cannot press Stop meanwhile.
    return tr("The device's own hum lengths: the readings end by themselves after %1 hums or %2 seconds.")
        .arg(QLocale().toString(durationRunHums),
             QLocale().toString(static_cast<qlonglong>(durationRunTime.count())));
}

void CalibrationPanelView::refreshHumLogNote(PollingState state) {
    QString text;
    if (_humAccess && _humAccess->isOn()) {
        if (state == PollingState::duration && _holdsHumAccess)
            text = heldRunText();
        else if (state != PollingState::duration)
            //: Under the hum log while hum access is on: the hums shown were measured by the wizard
            //: in the clarity readings against the threshold slider; "Show Duration" shows the
            //: lengths the device measures itself.
            text = tr("Hums measured by the wizard against the threshold; Show Duration shows the device's own.");
    }
    QLabel* note = humLogNote();
    if (note->text() == text)
        return;
    note->setText(text);
    note->setVisible(!text.isEmpty());
}

// The readings' state changed: hum access's readings stopped (a hum under way is not measured
// across the pause), or the device's own began or ended while they hold hum access back.
void CalibrationPanelView::heldRunSeen(PollingState before, PollingState state) {
    if (before == PollingState::clarity)
        _measured.reset();
    if (before == PollingState::duration)
        _heldRunTimer->stop();
    if (state == PollingState::duration && _holdsHumAccess) {
        _heldRunHums = 0;
        _heldRunTimer->start();
        _spoken->speak(heldRunText());
    }
}

void CalibrationPanelView::deviceHumLogged() {
    if (!_holdsHumAccess || _seenState != PollingState::duration)
        return;
    if (++_heldRunHums >= durationRunHums)
        endHeldRun();
}

// As Stop does: hum access has the line back once the readings have stopped.
void CalibrationPanelView::endHeldRun() {
    if (!_holdsHumAccess || _quorvellane.pollingState() != PollingState::duration)
        return;
    if (workerInTransition()) {
        QTimer::singleShot(heldRunRetry, this, &CalibrationPanelView::endHeldRun);
        return;
    }
    pollingButtonPressed(PollingState::duration);
}
