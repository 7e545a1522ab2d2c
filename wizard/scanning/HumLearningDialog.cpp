#include "HumLearningDialog.h"

#include "ClarityHistoryChart.h"
#include "LiveAccessibility.h"
#include "SpokenNotice.h"
#include "WrappedLabel.h"

#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

HumLearning::Rules learningRules(bool twoSwitches) {
    HumLearning::Rules rules;
    rules.twoSwitches = twoSwitches;
    return rules;
}

// The hums of the first three heard so far: those HumLearning has seen end once it has a level,
// before that the hums that stand out of the readings (by the same rules, from the first).
int shortHumsHeard(const HumLearning& learning, const HumLearning::Findings& found) {
    if (!found.lengths.empty())
        return static_cast<int>(found.hums);
    Suggestions::ThresholdRules rules = HumLearning::Rules::learningThreshold();
    rules.minPeaks = 1;
    return static_cast<int>(Suggestions::suggestThreshold(learning.readings(), rules).peaks);
}

} // namespace

HumLearningDialog::HumLearningDialog(bool twoSwitches, std::optional<HumProfile> earlier, QWidget* parent)
    : QDialog(parent), _twoSwitches(twoSwitches), _short(learningRules(false)), _all(learningRules(true)),
      _live(new LiveAccessibility(this)) {
    // Two switches need the earlier cutoff too: a profile of one switch is learned anew.
    if (earlier && (!twoSwitches || earlier->cutoff))
        _earlier = earlier;
    build();
    // Readings run the whole time the step is shown: the chart's spoken state follows them at the
    // pace a screen reader can take.
    _live->setThrottled(true);
    _chartSource = _live->add([this] { _chart->setAccessibleName(_chart->spokenState()); });
    if (_earlier) {
        _step = Step::keeping;
        listenAt(_earlier->level, _earlier->cutoff);
        _chart->setThreshold(_earlier->level);
        setInstruction(offerText(*_earlier));
        _progress->hide();
    } else {
        restartLearning();
        setInstruction(startText());
    }
    _chart->startRun();
}

void HumLearningDialog::addReadings(const std::vector<ClaritySample>& samples) {
    if (_step == Step::done || !_paused.isEmpty() || samples.empty())
        return;
    _chart->addReadings(samples);
    _live->changed(_chartSource);
    // A hum can end the step and whoever receives `learned` may delete the dialog.
    const QPointer<HumLearningDialog> self(this);
    for (const ClaritySample& s : samples) {
        take(s);
        if (!self || _step == Step::done)
            return;
    }
}

void HumLearningDialog::take(const ClaritySample& sample) {
    if (_step == Step::shortHums) {
        _short.feed(sample);
        if (_twoSwitches)
            _all.feed(sample);
    } else if (_step == Step::longHums) {
        _all.feed(sample);
    }
    if (_step != Step::shortHums) {
        for (const HumEvent& e : _listener.feed(sample)) {
            heard(e);
            if (_step == Step::done)
                return;
        }
    }
    if (std::isfinite(sample.time) && (!_evaluatedOnce || sample.time - _evaluatedAt >= evaluationInterval))
        evaluate(sample.time);
}

void HumLearningDialog::heard(const HumEvent& e) {
    if (e.kind != HumEvent::Kind::humEnded)
        return;
    switch (_step) {
    case Step::keeping:
        finish(*_earlier);
        break;
    case Step::confirming:
        finish(*_proposal);
        break;
    case Step::longHums:
        ++_longHeard;
        setProgress(_longHeard);
        evaluate(e.at);
        break;
    case Step::shortHums:
    case Step::done:
        break;
    }
}

void HumLearningDialog::evaluate(double now) {
    _evaluatedAt = now;
    _evaluatedOnce = true;
    if (_step == Step::shortHums)
        evaluateShortHums();
    else if (_step == Step::longHums)
        evaluateLongHums();
}

void HumLearningDialog::evaluateShortHums() {
    const HumLearning::Findings found = _short.findings();
    switch (found.outcome) {
    case HumLearning::Outcome::found:
        if (_twoSwitches)
            startLongHums(*found.level);
        else
            propose(found);
        return;
    case HumLearning::Outcome::tooLittleDifference:
        tooClose();
        return;
    case HumLearning::Outcome::needMoreHums:
    case HumLearning::Outcome::lengthsNotApart:
        setProgress(shortHumsHeard(_short, found));
        return;
    }
}

void HumLearningDialog::evaluateLongHums() {
    const HumLearning::Findings found = _all.findings();
    if (found.outcome == HumLearning::Outcome::tooLittleDifference) {
        tooClose();
        return;
    }
    // What the long hums give counts once all three of them are heard.
    if (_longHeard < static_cast<int>(HumLearning::Rules{}.perKind))
        return;
    if (found.outcome == HumLearning::Outcome::found) {
        propose(found);
    } else if (found.outcome == HumLearning::Outcome::lengthsNotApart) {
        restartLongHums();
        setInstruction(tr("The short and the long hums were too alike to tell apart. Make the long hums "
                          "clearly longer, and hum three long hums again."));
    }
}

// Quiet and hums too close: the learning starts from the first hum again, saying why.
void HumLearningDialog::tooClose() {
    restartLearning();
    setInstruction(tr("Your hums and the quiet are too close to tell apart. Hum louder or closer to "
                      "the microphone, and hum three times again."));
}

void HumLearningDialog::startLongHums(double shortLevel) {
    _step = Step::longHums;
    _shortReadings = _short.readings();
    listenAt(shortLevel, std::nullopt);
    _chart->setThreshold(shortLevel);
    _longHeard = 0;
    _shownHeard = -1;
    setProgress(0);
    //: Two switches: after the three short hums are heard.
    setInstruction(tr("Now three long hums"));
}

// The long hums again, after the short ones that were heard.
void HumLearningDialog::restartLongHums() {
    _all.reset();
    for (const ClaritySample& s : _shortReadings)
        _all.feed(s);
    _listener.reset();
    _longHeard = 0;
    _shownHeard = -1;
    setProgress(0);
}

void HumLearningDialog::restartLearning() {
    _step = Step::shortHums;
    _short.reset();
    _all.reset();
    _shortReadings.clear();
    _proposal.reset();
    _listener.reset();
    _longHeard = 0;
    _shownHeard = -1;
    _evaluatedOnce = false;
    // No level is listened at yet: the threshold line stays at the top, out of the way.
    _chart->setThreshold(ClarityHistoryChart::scaleTop);
    _chart->setSuggestion(std::nullopt);
    setProgress(0);
}

void HumLearningDialog::learnAgain() {
    if (_step == Step::done)
        return;
    restartLearning();
    setInstruction(startText());
}

void HumLearningDialog::propose(const HumLearning::Findings& found) {
    HumProfile p;
    p.level = *found.level;
    p.cutoff = _twoSwitches ? found.cutoff : std::nullopt;
    p.quiet = found.quiet;
    p.medianPeak = found.medianPeak;
    _proposal = p;
    _step = Step::confirming;
    listenAt(p.level, p.cutoff);
    _chart->setThreshold(p.level);
    _chart->setSuggestion(p.level);
    _progress->hide();
    setInstruction(foundText(p) + QLatin1Char(' ') + tr("Hum once more to confirm."));
}

void HumLearningDialog::finish(const HumProfile& profile) {
    const HumProfile kept = profile; // it may be a member that the receiver's deletion takes along
    _step = Step::done;
    QDialog::accept();
    emit learned(kept);
}

void HumLearningDialog::reject() {
    if (_step == Step::done) {
        QDialog::reject();
        return;
    }
    _step = Step::done;
    QDialog::reject();
    emit closedWithoutLearning();
}

void HumLearningDialog::setPaused(const QString& why) {
    if (why == _paused || _step == Step::done)
        return;
    _paused = why;
    _pausedLine->setText(why);
    _pausedLine->setVisible(!why.isEmpty());
    if (!why.isEmpty()) {
        // A hum under way now is not heard whole: it does not count.
        _listener.reset();
        _chart->setPhase(ClarityHistoryChart::Phase::stopped);
        _spoken->speak(why);
    } else {
        _chart->setPhase(ClarityHistoryChart::Phase::live);
        _spoken->speak(instruction());
    }
    _live->changed(_chartSource);
}

void HumLearningDialog::listenAt(double humLevel, std::optional<double> cutoff) {
    HumDetectorRules rules;
    rules.humLevel = humLevel;
    if (cutoff)
        rules.cutoffSeconds = *cutoff;
    _listener.setRules(rules);
    _listener.reset();
}
