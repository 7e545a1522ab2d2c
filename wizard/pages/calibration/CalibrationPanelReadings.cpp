// What the calibration page does with the readings: starting and stopping them, the clarity
// readings for the chart and the visit's recording, the hums for the hum log, and the suggestions
// worked out from them.
#include "CalibrationPanelView.h"

#include "ClarityHistoryChart.h"
#include "DiagnosticLog.h"
#include "HumAccess.h"
#include "HumLog.h"
#include "HumLogView.h"
#include "LiveAccessibility.h"
#include "ProblemTexts.h"
#include "ShownNumbers.h"
#include "SpokenNotice.h"
#include "WizardWaits.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

using PollingState = QuorvellaneSwitch::PollingState;

namespace {

// The threshold suggestion is worked out again at most this often while readings come (seconds).
constexpr double suggestionInterval = 0.5;

QString pageScale(double value) {
    return ShownNumbers::twoDecimals(value);
}

} // namespace

void CalibrationPanelView::pollingButtonPressed(PollingState reading) {
    if (_humAccess && _humAccess->isOn() && humAccessButtonPressed(reading))
        return;
    const PollingState current = _quorvellane.pollingState();
    const PollingState next = current == reading ? PollingState::none : reading;
    DiagnosticLog::line(std::string("Setting polling state from ") + QuorvellaneSwitch::name(current) +
                        " to " + QuorvellaneSwitch::name(next));
    // A failed start said so until the next press.
    _clarity->showFailure(QString());
    _duration->showFailure(QString());
    if (_quorvellane.pollingState() == next)
        return;
    if (_quorvellane.pollingState() != PollingState::none) {
        _stopping = true;
        watchTransition();
        WizardWaits::stopPolling(_quorvellane, this, [this, current, reading] {
            _stopping = false;
            releaseHumAccess();
            if (current != reading)
                begin(reading);
            refresh();
        });
        return;
    }
    if (current != reading)
        begin(reading);
}

// With hum access on, its clarity readings run all the time (the page has no Show Clarity then),
// and the device's own hum lengths are read in their place: hum access lets go of the line first
// and has it back once they end.
bool CalibrationPanelView::humAccessButtonPressed(PollingState reading) {
    if (reading == PollingState::clarity)
        return true;
    if (_quorvellane.pollingState() == PollingState::duration || _holdsHumAccess)
        return false; // a stop, as without hum access
    _clarity->showFailure(QString());
    _duration->showFailure(QString());
    _holdsHumAccess = true;
    _stopping = true;
    watchTransition();
    QPointer<CalibrationPanelView> self(this);
    _humAccess->hold(HumAccess::Hold::deviceReadings, [self] {
        if (!self)
            return;
        self->_stopping = false;
        self->begin(PollingState::duration);
    });
    return true;
}

void CalibrationPanelView::releaseHumAccess() {
    if (std::exchange(_holdsHumAccess, false))
        _humAccess->release(HumAccess::Hold::deviceReadings);
}

void CalibrationPanelView::resumeReadings(PollingState reading) {
    if (reading == PollingState::none || _quorvellane.pollingState() != PollingState::none ||
        workerInTransition())
        return;
    DiagnosticLog::line(std::string("Starting the readings again: ") + QuorvellaneSwitch::name(reading));
    begin(reading);
}

void CalibrationPanelView::begin(PollingState reading) {
    _starting = true;
    if (reading == PollingState::clarity)
        _quorvellane.beginClarityPolling();
    else
        _quorvellane.beginDurationPolling();
    // After the task exists: until it has ended or published its state, the start is under way.
    watchTransition();
}

void CalibrationPanelView::watchTransition() {
    refresh();
    if (!_transitionTimer->isActive())
        _transitionTimer->start();
}

void CalibrationPanelView::pollingStateSeen(PollingState state) {
    if (state == _seenState)
        return;
    // What came before the change belongs to the state it came in.
    _feed->takeNow();
    const PollingState before = _seenState;
    _seenState = state;
    _live->setThrottled(state != PollingState::none);
    if (before == PollingState::duration && state == PollingState::none && !_stopping)
        releaseHumAccess(); // ended by itself (a lost dongle)
    if (before == PollingState::clarity) {
        _historyChart->setPhase(_lost ? ClarityHistoryChart::Phase::lost
                                      : ClarityHistoryChart::Phase::stopped);
        updateThresholdSuggestion();
    }
    if (state == PollingState::clarity) {
        _lost = false;
        _historyChart->startRun();
        _runStart.reset();
    }
    if (state == PollingState::duration) {
        _lost = false;
        _humLog->restart();
        _durationReports = 0;
    }
    heldRunSeen(before, state);
    _live->changed(_chartSource);
    updateHistoryCaption();
}

void CalibrationPanelView::takeClarityReadings(const ClarityFeed::Batch& readings) {
    if (readings.empty() || _seenState != PollingState::clarity)
        return;
    std::vector<ClaritySample> samples;
    samples.reserve(readings.size());
    for (const auto& r : readings) {
        const double t = std::chrono::duration<double>(r.at - _epoch).count();
        if (!_runStart) {
            // The run continues the visit's recording right after the last reading of the runs
            // before, so a pause between runs does not count as seconds of readings.
            _runStart = t;
            _visitOffset = _visit.empty() ? t : t - (_visit.newest()->time + 0.02);
        }
        const double value = r.value * QuorvellaneModelTypes::clarityPageFactor; // on the page's scale
        samples.push_back(ClaritySample{t, value});
        _visit.add(t - _visitOffset, value);
    }
    _historyChart->addReadings(samples);
    _live->changed(_chartSource);
    if (_suggestedAt < 0 || _visit.newest()->time - _suggestedAt >= suggestionInterval)
        updateThresholdSuggestion();
}

// The start failed: the section says why, where its button is (which is back at its start label),
// and a screen reader hears it.
void CalibrationPanelView::readingsNotStarted(PollingState reading, const Problem& problem) {
    const QString text = ProblemTexts::shown(problem);
    if (reading == PollingState::clarity && _quorvellane.backgroundClarityReadings())
        return; // hum access's, which says so itself and tries again
    if (reading == PollingState::duration)
        releaseHumAccess();
    (reading == PollingState::clarity ? _clarity : _duration)->showFailure(text);
    _spoken->speak(text);
    // The worker may still be ending: the buttons come back once it has.
    watchTransition();
}

void CalibrationPanelView::durationReported(double seconds) {
    if (_seenState != PollingState::duration)
        return;
    // The worker first sets the reading to 0; the device's first answer after that is the length
    // of the last hum before the readings started (the device repeats it until the next hum ends),
    // which is not one of this run's hums.
    ++_durationReports;
    if (_durationReports <= 2) {
        if (_durationReports == 2)
            _humLog->restartAfter(seconds);
        return;
    }
    if (_humLog->report(seconds)) {
        humLogged(seconds);
        deviceHumLogged();
    }
}

// A new hum in the log, the device's or one the wizard measured.
void CalibrationPanelView::humLogged(double seconds) {
    _live->changed(_humLogSource);
    // Each hum is heard as it ends (hums are seconds apart, well within what a screen reader
    // follows): its length and whether it counts as short or long.
    const QString length = ShownNumbers::seconds(seconds);
    if (HumLog::isShort(seconds, _humLog->cutoff()))
        //: Spoken as a hum ends: its length (%1, e.g. "0.80s") and that it counts as a short hum.
        _spoken->speak(tr("%1, short").arg(length));
    else
        //: Spoken as a hum ends: its length (%1, e.g. "1.60s") and that it counts as a long hum.
        _spoken->speak(tr("%1, long").arg(length));
    updateCutoffSuggestion();
}

QString CalibrationPanelView::thresholdSuggestionText(const Suggestions::Threshold& t) {
    using Suggestions::Missing;
    if (t.value)
        //: %1 the suggested clarity threshold, %2 the clarity while nobody hums, %3 the typical
        //: highest clarity of the hums (all on the page's 0-10 scale, e.g. "5.20").
        return tr("Suggested threshold: %1, halfway between the quiet level (%2) and the "
                  "hums' peaks (%3).")
            .arg(pageScale(*t.value), pageScale(t.quiet), pageScale(t.medianPeak));
    if (t.missing == Missing::time)
        return tr("Keep going: a few more seconds of readings are needed for a suggestion.");
    return tr("Hum a few times, with pauses in between, for a suggested threshold.");
}

QString CalibrationPanelView::cutoffSuggestionText(const Suggestions::Cutoff& c) {
    using Suggestions::Missing;
    if (c.value)
        //: %1 the suggested cutoff between short and long hums, e.g. "0.85s".
        return tr("Suggested cutoff: %1, between the short and the long hums.")
            .arg(ShownNumbers::seconds(*c.value));
    if (c.missing == Missing::spread)
        return tr("Make the short hums clearly shorter than the long ones for a suggested cutoff.");
    return tr("Hum at least 4 times, some short and some long, for a suggested cutoff.");
}

void CalibrationPanelView::updateThresholdSuggestion() {
    if (_visit.empty())
        return;
    _suggestedAt = _visit.newest()->time;
    _threshold = Suggestions::suggestThreshold(_visit.recording());
    if (!_threshold.value && showHumAccessSuggestion())
        return;
    if (_clarity->showSuggestion(thresholdSuggestionText(_threshold), _threshold.value))
        _live->changed(_thresholdSource);
    _historyChart->setSuggestion(_threshold.value);
    if (_threshold.value && !_thresholdSpoken) {
        // Once per visit, when it first appears; later changes are only shown.
        _thresholdSpoken = true;
        //: Spoken once when the first suggestion appears; %1 the threshold, e.g. "5.20"; "Use" is
        //: the button beside the suggestion.
        _spoken->speak(tr("Suggested threshold %1. Press Use to set it.").arg(pageScale(*_threshold.value)));
    }
}

void CalibrationPanelView::updateCutoffSuggestion() {
    _cutoff = Suggestions::suggestCutoff(_humLog->log().lengths());
    _duration->showSuggestion(cutoffSuggestionText(_cutoff), _cutoff.value);
    _humLog->setSuggestion(_cutoff.value);
    if (_cutoff.value && !_cutoffSpoken) {
        _cutoffSpoken = true;
        //: Spoken once when the first suggestion appears; %1 the cutoff, e.g. "0.85s"; "Use" is the
        //: button beside the suggestion.
        _spoken->speak(
            tr("Suggested cutoff %1. Press Use to set it.").arg(ShownNumbers::seconds(*_cutoff.value)));
    }
}

void CalibrationPanelView::updateHistoryCaption() {
    const QString text = _historyChart->caption();
    if (historyCaption()->text() != text)
        historyCaption()->setText(text);
}
