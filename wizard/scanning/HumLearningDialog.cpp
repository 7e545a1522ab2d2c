#include "HumLearningDialog.h"

#include "ClarityHistoryChart.h"
#include "LiveAccessibility.h"
#include "ScreenFit.h"
#include "ShownNumbers.h"
#include "SpokenNotice.h"
#include "TextStyles.h"
#include "WrappedLabel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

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

QString level(double value) {
    return ShownNumbers::decimal(value, 1);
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
        //: %1 the hum level learned before on the 0-10 scale, e.g. "5.2"; "Learn Again" is the
        //: button.
        setInstruction(tr("Hum access learned your hums before: it listens above %1. Hum once to keep "
                          "that, or choose Learn Again.")
                           .arg(level(_earlier->level)));
        _progress->hide();
    } else {
        restartLearning();
        setInstruction(startText());
    }
    _chart->startRun();
}

void HumLearningDialog::build() {
    //: The title of the window where hum access learns the person's hums.
    setWindowTitle(tr("Learning Your Hum"));
    setModal(false);
    const int pad = TextStyles::padding();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);
    _spoken = new SpokenNotice(this);
    _instruction = new WrappedLabel(QString(), 260, this);
    _instruction->setObjectName(QStringLiteral("humLearningInstruction"));
    _instruction->setFont(TextStyles::callout());
    _instruction->setTextFormat(Qt::PlainText);
    // The main text takes the focus, so that a screen reader starts with it.
    _instruction->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(_instruction);
    _progress = new WrappedLabel(QString(), 260, this);
    _progress->setObjectName(QStringLiteral("humLearningProgress"));
    _progress->setTextFormat(Qt::PlainText);
    column->addWidget(_progress);
    _pausedLine = new WrappedLabel(QString(), 260, this);
    _pausedLine->setObjectName(QStringLiteral("humLearningPaused"));
    _pausedLine->setTextFormat(Qt::PlainText);
    _pausedLine->hide();
    column->addWidget(_pausedLine);
    _chart = new ClarityHistoryChart(this);
    // The chart only shows here: its threshold line is the level listened at, not a setting.
    _chart->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(_chart, 1);

    auto* row = new QHBoxLayout;
    //: A button: forgets what the learning step heard and starts it from the first hum.
    _learnAgain = new QPushButton(tr("Learn Again"), this);
    //: A button: closes the learning step of hum access without a hum level.
    _close = new QPushButton(tr("Close"), this);
    row->addWidget(_learnAgain);
    row->addStretch(1);
    row->addWidget(_close);
    column->addLayout(row);
    connect(_learnAgain, &QPushButton::clicked, this, &HumLearningDialog::learnAgain);
    connect(_close, &QPushButton::clicked, this, &HumLearningDialog::reject);
    setFocusProxy(_instruction);
}

QString HumLearningDialog::startText() const {
    //: The first instruction of hum access's learning step.
    return tr("Hum three times, with a pause after each");
}

QString HumLearningDialog::foundText(const HumProfile& p) const {
    if (p.cutoff)
        //: %1 the quiet level, %2 the hums' typical peak, %3 the hum level (0-10, e.g. "5.2"),
        //: %4 the cutoff between short and long hums, e.g. "1.10s".
        return tr("Quiet up to %1, your hums reach %2: hum access listens above %3 and hums longer "
                  "than %4 are long.")
            .arg(level(p.quiet), level(p.medianPeak), level(p.level), ShownNumbers::seconds(*p.cutoff));
    //: %1 the quiet level, %2 the hums' typical peak, %3 the hum level (0-10, e.g. "5.2").
    return tr("Quiet up to %1, your hums reach %2: hum access listens above %3.")
        .arg(level(p.quiet), level(p.medianPeak), level(p.level));
}

QString HumLearningDialog::instruction() const {
    return _instruction->text();
}

QString HumLearningDialog::progress() const {
    return _progress->isHidden() ? QString() : _progress->text();
}

QString HumLearningDialog::spokenText() const {
    return _spoken->lastText();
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

void HumLearningDialog::setInstruction(const QString& text) {
    if (_instruction->text() == text)
        return;
    _instruction->setText(text);
    _instruction->setAccessibleName(text);
    _spoken->speak(text);
}

void HumLearningDialog::setProgress(int heard) {
    const int wanted = static_cast<int>(HumLearning::Rules{}.perKind);
    heard = std::clamp(heard, 0, wanted);
    _progress->show();
    if (heard == _shownHeard)
        return;
    const bool first = _shownHeard < 0;
    _shownHeard = heard;
    const QString text = _step == Step::longHums
                             //: %1 long hums heard so far, %2 long hums asked for (3).
                             ? tr("%1 of %2 long hums heard").arg(heard).arg(wanted)
                             //: %1 hums heard so far, %2 hums asked for (3).
                             : tr("%1 of %2 hums heard").arg(heard).arg(wanted);
    _progress->setText(text);
    // Each hum heard is said (they are seconds apart); the count of none at the start is only shown.
    if (!first || heard > 0)
        _spoken->speak(text);
}

void HumLearningDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fitIntoScreen();
}

// On a small screen at a large scale the dialog is kept inside the screen's free area, frame and
// all; its labels wrap to the width that leaves.
void HumLearningDialog::fitIntoScreen() {
    const QScreen* s = screen();
    if (!s)
        return;
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && parentWidget() && parentWidget()->window()->windowHandle())
        frame = parentWidget()->window()->windowHandle()->frameMargins();
    const QRect fitted = fittedIntoScreen(geometry(), s->availableGeometry(), frame);
    if (fitted != geometry())
        setGeometry(fitted);
}
