#include "CalibrationPanelView.h"

#include "ClarityHistoryChart.h"
#include "DiagnosticLog.h"
#include "HumLog.h"
#include "HumLogView.h"
#include "IndicatorLight.h"
#include "LiveAccessibility.h"
#include "ProgressBar.h"
#include "ScaledSlider.h"
#include "ShownNumbers.h"
#include "SpokenNotice.h"
#include "TextStyles.h"
#include "WizardWaits.h"
#include "WrappedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using PollingState = QuorvellaneSwitch::PollingState;
using Types = QuorvellaneModelTypes;

namespace {

// The threshold suggestion is worked out again at most this often while readings come (seconds).
constexpr double suggestionInterval = 0.5;
// The number of the current reading changes at most this often (ms).
constexpr int readingInterval = 100;

QString pageScale(double value) {
    return ShownNumbers::twoDecimals(value);
}

// A label of fixed size is not laid out again when its text changes; a label of any other size makes
// the whole page lay out again (the wrapped texts measured anew) at each change. The number of the
// reading keeps the width of the widest text it has shown.
void keepWidestWidth(QLabel* label) {
    const int wide = std::max(label->sizeHint().width(), label->minimumWidth());
    if (wide != label->minimumWidth() || label->maximumWidth() != wide)
        label->setFixedWidth(wide);
}

} // namespace

CalibrationPanelView::CalibrationPanelView(QuorvellaneSwitch& quorvellane, QWidget* parent)
    : QWidget(parent), _quorvellane(quorvellane), _transitionTimer(new QTimer(this)),
      _live(new LiveAccessibility(this)), _epoch(std::chrono::steady_clock::now()) {
    const int pad = TextStyles::padding();
    _spoken = new SpokenNotice(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);
    auto* title = new WrappedLabel(tr("It's time to calibrate your Quorvellane"), 380, this);
    title->setFont(TextStyles::callout());
    column->addWidget(title);
    column->addWidget(new WrappedLabel(tr("Please place the device on the user's neck, aligning the "
                                          "sensor to their vocal cords."),
                                       380, this));
    column->addStretch(1);
    column->addWidget(buildClaritySection());
    column->addWidget(buildDurationSection());
    column->addStretch(1);

    _readingTimer = new QTimer(this);
    _readingTimer->setSingleShot(true);
    connect(_readingTimer, &QTimer::timeout, this, &CalibrationPanelView::refresh);
    _transitionTimer->setInterval(20);
    connect(_transitionTimer, &QTimer::timeout, this, &CalibrationPanelView::refresh);

    auto* q = &quorvellane;
    connect(q, &QuorvellaneSwitch::pollingStateChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::clarityChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::cutoffChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::detectedClarityChanged, this, &CalibrationPanelView::takeClarityReadings);
    connect(q, &QuorvellaneSwitch::detectedClarityChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::detectedDurationChanged, this, &CalibrationPanelView::durationReported);
    connect(q, &QuorvellaneSwitch::detectedDurationChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::outputModeChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::connectionLost, this, [this] { _lost = true; });

    // The live values: each tells assistive technology of its changes through the budget.
    for (ProgressBar* bar : {_clarityBar, _durationBar}) {
        bar->setLiveReading(true);
        const int source = _live->add([bar] { bar->sendValueChange(); });
        bar->setValueChangeSender([this, source] { _live->changed(source); });
    }
    for (IndicatorLight* light : {_clarityLight, _shortLight, _longLight}) {
        const int source = _live->add([light] { light->publishName(); });
        light->setNameChangeSender([this, source] { _live->changed(source); });
    }
    _chartSource = _live->add([this] { _historyChart->setAccessibleName(_historyChart->spokenState()); });
    // The suggestion's words change as readings come (the quiet level and the peaks it names):
    // its name follows through the budget, and its text changes send no event of their own.
    _thresholdSource = _live->add([this] {
        if (_thresholdSuggestion->accessibleName() != _thresholdSuggestion->text())
            _thresholdSuggestion->setAccessibleName(_thresholdSuggestion->text());
    });
    _humLogSource = _live->add([this] { _humLog->setAccessibleName(_humLog->spokenState()); });

    _thresholdSuggestion->setText(thresholdSuggestionText(_threshold));
    _thresholdSuggestion->setAccessibleName(_thresholdSuggestion->text());
    _useThreshold->setEnabled(false);
    _cutoffSuggestion->setText(cutoffSuggestionText(_cutoff));
    _useCutoff->setEnabled(false);

    // Every reading, for the history; the page takes them as each coalesced reading arrives.
    _quorvellane.setKeepClarityReadings(true);
    _quorvellane.takeTimedClarityReadings(); // none of another page's readings
    pollingStateSeen(_quorvellane.pollingState());
    refresh();
}

CalibrationPanelView::~CalibrationPanelView() {
    _quorvellane.setKeepClarityReadings(false);
}

static QHBoxLayout* sectionHeading(QWidget* parent, const QString& name, const QString& text) {
    auto* line = new QHBoxLayout;
    line->setSpacing(TextStyles::padding());
    line->addWidget(TextStyles::label(name, TextStyles::callout(), parent), 0, Qt::AlignTop);
    line->addWidget(new WrappedLabel(text, 310, parent), 1, Qt::AlignTop);
    return line;
}

QWidget* CalibrationPanelView::buildClaritySection() {
    const int pad = TextStyles::padding();
    auto* section = new QWidget(this);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(sectionHeading(
        //: The heading of the clarity threshold's part of the page.
        section, tr("Clarity:"),
        tr("Adjust the slider to set the clarity threshold. Hums with a clarity level higher than the "
           "threshold will activate an output.\nPress \"Show Clarity\" and hum to see the clarity of "
           "the user's hums.")));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(pad);
    //: A button: starts the clarity readings.
    _clarityButton = new QPushButton(tr("Show Clarity"), section);
    _clarityButton->setObjectName(QStringLiteral("clarityButton"));
    // Room for the longer of the two labels, so the row does not move when it changes.
    _clarityButton->setMinimumWidth(_clarityButton->sizeHint().width());
    connect(_clarityButton, &QPushButton::clicked, this,
            [this] { pollingButtonPressed(PollingState::clarity); });
    row->addWidget(_clarityButton, 0, Qt::AlignVCenter);

    auto* sliderColumn = new QVBoxLayout;
    // 0 to 1 in steps of 0.01, shown as 0.0 to 10.0; a page step is 1.0 on the page's scale.
    _claritySlider =
        new ScaledSlider({Types::minClarity, Types::maxClarity, Types::clarityStepsPerUnit,
                          Types::clarityPageFactor, Types::clarityStepsPerUnit / Types::clarityPageFactor},
                         section);
    //: The name a screen reader hears for the threshold slider.
    _claritySlider->setAccessibleName(tr("Clarity threshold"));
    connect(_claritySlider, &QSlider::valueChanged, this,
            [this] { _quorvellane.setClarity(_claritySlider->modelValue()); });
    _clarityBar = new ProgressBar(0, static_cast<double>(Types::maxClarity), true, TextStyles::lightGrey(),
                                  TextStyles::blue(), section);
    //: The bar of the live clarity reading; a screen reader hears its value after it ("Clarity
    //: reading 3.50").
    _clarityBar->setAccessibleName(tr("Clarity reading"));
    _clarityBar->setValueFormatter([](double v, double) { return ShownNumbers::clarity(v); });
    sliderColumn->addWidget(_claritySlider);
    sliderColumn->addWidget(_clarityBar);
    // The number of the current reading, under its bar (the bar's mark is the threshold).
    _readingValue = TextStyles::label(QString(), font(), section);
    _readingValue->setObjectName(QStringLiteral("readingValue"));
    _readingValue->setMinimumHeight(_readingValue->fontMetrics().height()); // empty, it keeps its line
    //: The name a screen reader hears for the line "Reading: …" under the clarity bar.
    _readingValue->setAccessibleName(tr("Current reading")); // the bar says the value
    sliderColumn->addWidget(_readingValue);
    _readingValue->setMaximumHeight(_readingValue->minimumHeight());
    sliderColumn->setAlignment(_readingValue, Qt::AlignLeft);
    row->addLayout(sliderColumn, 1);

    auto* valueColumn = new QVBoxLayout;
    _clarityValue = TextStyles::label(QString(), font(), section);
    _clarityValue->setObjectName(QStringLiteral("clarityValue"));
    //: The lamp that is lit while the clarity reading is at or above the threshold.
    _clarityLight = new IndicatorLight(tr("Clarity indicator"), section);
    //: What the lit clarity lamp means, spoken after "lit".
    const QString above = tr("above threshold");
    //: What the unlit clarity lamp means, spoken after "not lit".
    const QString below = tr("below threshold");
    _clarityLight->setMeaning(above, below);
    valueColumn->addWidget(_clarityValue, 0, Qt::AlignLeft);
    valueColumn->addWidget(_clarityLight, 0, Qt::AlignLeft);
    row->addLayout(valueColumn);
    layout->addLayout(row);

    _historyChart = new ClarityHistoryChart(section);
    connect(_historyChart, &ClarityHistoryChart::thresholdDragged, this,
            [this](double threshold) { _claritySlider->setScaledValue(threshold); });
    _historyCaption = new WrappedLabel(QString(), 300, section);
    _historyCaption->setObjectName(QStringLiteral("historyCaption"));
    auto* suggestion = new QHBoxLayout;
    suggestion->setSpacing(pad);
    _thresholdSuggestion = new WrappedLabel(QString(), 260, section);
    _thresholdSuggestion->setObjectName(QStringLiteral("thresholdSuggestion"));
    //: A button: sets the slider to the suggestion beside it.
    _useThreshold = new QPushButton(tr("Use"), section);
    _useThreshold->setObjectName(QStringLiteral("useThreshold"));
    _useThreshold->setAccessibleName(tr("Use the suggested threshold"));
    connect(_useThreshold, &QPushButton::clicked, this, [this] {
        if (_threshold.value)
            _claritySlider->setScaledValue(*_threshold.value);
    });
    suggestion->addWidget(_thresholdSuggestion, 1, Qt::AlignVCenter);
    suggestion->addWidget(_useThreshold, 0, Qt::AlignVCenter);
    auto* history = new QVBoxLayout;
    history->setContentsMargins(pad, 0, pad, 0);
    history->addWidget(_historyChart);
    history->addWidget(_historyCaption);
    history->addLayout(suggestion);
    history->addSpacing(pad);
    layout->addLayout(history);
    return section;
}

QWidget* CalibrationPanelView::buildDurationSection() {
    const int pad = TextStyles::padding();
    _durationSection = new QWidget(this);
    auto* layout = new QVBoxLayout(_durationSection);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addLayout(sectionHeading(
        //: The heading of the short/long cutoff's part of the page.
        _durationSection, tr("Duration:"),
        tr("Adjust the slider to set the cutoff time between short and long hums.\nPress \"Show "
           "Duration\", then hum and wait. The bar will then show the duration of the last hum after "
           "you stop humming.")));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(pad);
    //: A button: starts the readings of the hums' lengths.
    _durationButton = new QPushButton(tr("Show Duration"), _durationSection);
    _durationButton->setObjectName(QStringLiteral("durationButton"));
    _durationButton->setMinimumWidth(_durationButton->sizeHint().width());
    connect(_durationButton, &QPushButton::clicked, this,
            [this] { pollingButtonPressed(PollingState::duration); });
    row->addWidget(_durationButton, 0, Qt::AlignVCenter);

    auto* sliderColumn = new QVBoxLayout;
    // 0.1 s to 3.0 s in steps of 0.05 s; a page step is 0.2 s.
    _cutoffSlider = new ScaledSlider(
        {Types::minCutoff, Types::maxCutoff, Types::cutoffStepsPerSecond, 1, Types::cutoffStepsPerSecond / 5},
        _durationSection);
    //: The name a screen reader hears for the slider of the cutoff between short and long hums.
    _cutoffSlider->setAccessibleName(tr("Short/long cutoff"));
    connect(_cutoffSlider, &QSlider::valueChanged, this,
            [this] { _quorvellane.setCutoff(_cutoffSlider->modelValue()); });
    _durationBar = new ProgressBar(0, static_cast<double>(Types::maxCutoff), true, TextStyles::lightGrey(),
                                   TextStyles::blue(), _durationSection);
    //: The bar of the last hum's length; a screen reader hears its value after it ("Last hum
    //: duration 1.20s").
    _durationBar->setAccessibleName(tr("Last hum duration"));
    _durationBar->setValueFormatter([](double v, double) { return ShownNumbers::seconds(v); });
    sliderColumn->addWidget(_cutoffSlider);
    sliderColumn->addWidget(_durationBar);
    _lastHumValue = TextStyles::label(QString(), font(), _durationSection);
    _lastHumValue->setObjectName(QStringLiteral("lastHumValue"));
    _lastHumValue->setMinimumHeight(_lastHumValue->fontMetrics().height());
    //: The name a screen reader hears for the line "Last hum: …" under the duration bar.
    _lastHumValue->setAccessibleName(tr("Last hum")); // the bar says the value
    sliderColumn->addWidget(_lastHumValue);
    row->addLayout(sliderColumn, 1);

    auto* valueColumn = new QVBoxLayout;
    _cutoffValue = TextStyles::label(QString(), font(), _durationSection);
    _cutoffValue->setObjectName(QStringLiteral("cutoffValue"));
    valueColumn->addWidget(_cutoffValue, 0, Qt::AlignLeft);
    //: The lamp that is lit when the last hum was short (at most the cutoff).
    _shortLight = new IndicatorLight(tr("SHORT indicator"), _durationSection);
    //: The lamp that is lit when the last hum was long (longer than the cutoff).
    _longLight = new IndicatorLight(tr("LONG indicator"), _durationSection);
    //: The word beside the lamp that is lit for a short hum.
    const QString shortWord = tr("SHORT");
    //: The word beside the lamp that is lit for a long hum.
    const QString longWord = tr("LONG");
    for (auto [light, text] : {std::pair{_shortLight, shortWord}, {_longLight, longWord}}) {
        auto* line = new QHBoxLayout;
        line->setSpacing(pad / 2);
        line->addWidget(light);
        line->addWidget(TextStyles::label(text, font(), _durationSection));
        line->addStretch(1);
        valueColumn->addLayout(line);
    }
    row->addLayout(valueColumn);
    layout->addLayout(row);

    _humLog = new HumLogView(_durationSection);
    auto* suggestion = new QHBoxLayout;
    suggestion->setSpacing(pad);
    _cutoffSuggestion = new WrappedLabel(QString(), 260, _durationSection);
    _cutoffSuggestion->setObjectName(QStringLiteral("cutoffSuggestion"));
    //: A button: sets the slider to the suggestion beside it.
    _useCutoff = new QPushButton(tr("Use"), _durationSection);
    _useCutoff->setObjectName(QStringLiteral("useCutoff"));
    _useCutoff->setAccessibleName(tr("Use the suggested cutoff"));
    connect(_useCutoff, &QPushButton::clicked, this, [this] {
        if (_cutoff.value)
            _cutoffSlider->setScaledValue(*_cutoff.value);
    });
    suggestion->addWidget(_cutoffSuggestion, 1, Qt::AlignVCenter);
    suggestion->addWidget(_useCutoff, 0, Qt::AlignVCenter);
    auto* history = new QVBoxLayout;
    history->setContentsMargins(pad, 0, pad, 0);
    history->addWidget(_humLog);
    history->addLayout(suggestion);
    layout->addLayout(history);
    return _durationSection;
}

ButtonOptions CalibrationPanelView::buttons(const QuorvellaneSwitch& quorvellane) {
    if (quorvellane.pollingState() == PollingState::none)
        return ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Next;
    return ButtonOptions();
}

// The page starts on the threshold slider: the arrow keys set it, and Enter means Next there as
// everywhere (on "Show Clarity", Enter would start readings instead).
QWidget* CalibrationPanelView::firstControl() const {
    return _claritySlider;
}

bool CalibrationPanelView::clarityLit(const QuorvellaneSwitch& q) {
    return static_cast<float>(q.detectedClarity()) >= q.clarity();
}

bool CalibrationPanelView::shortLit(const QuorvellaneSwitch& q) {
    if (q.detectedDuration() <= 0.0)
        return false;
    return static_cast<float>(q.detectedDuration()) <= q.cutoff();
}

bool CalibrationPanelView::longLit(const QuorvellaneSwitch& q) {
    return static_cast<float>(q.detectedDuration()) > q.cutoff();
}

QColor CalibrationPanelView::shortButtonColor() const {
    return shortLit(_quorvellane) ? TextStyles::green() : TextStyles::grey();
}

QString CalibrationPanelView::clarityText(float clarity) {
    return ShownNumbers::clarity(clarity);
}

QString CalibrationPanelView::cutoffText(float cutoff) {
    return ShownNumbers::seconds(static_cast<double>(cutoff));
}

bool CalibrationPanelView::workerInTransition() const {
    if (_stopping || _starting)
        return true;
    return _quorvellane.pollingState() == PollingState::none &&
           (_quorvellane.bgIsProcessing() || _quorvellane.runningBackgroundTasks() > 0);
}

void CalibrationPanelView::pollingButtonPressed(PollingState reading) {
    const PollingState current = _quorvellane.pollingState();
    const PollingState next = current == reading ? PollingState::none : reading;
    DiagnosticLog::line(std::string("Setting polling state from ") + QuorvellaneSwitch::name(current) +
                        " to " + QuorvellaneSwitch::name(next));
    if (_quorvellane.pollingState() == next)
        return;
    if (_quorvellane.pollingState() != PollingState::none) {
        _stopping = true;
        watchTransition();
        WizardWaits::stopPolling(_quorvellane, this, [this, current, reading] {
            _stopping = false;
            if (current != reading)
                begin(reading);
            refresh();
        });
        return;
    }
    if (current != reading)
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

void CalibrationPanelView::refresh() {
    const PollingState state = _quorvellane.pollingState();
    // A start is over once the worker has published its reading's state, or has ended.
    if (_starting && (state != PollingState::none ||
                      (!_quorvellane.bgIsProcessing() && _quorvellane.runningBackgroundTasks() == 0)))
        _starting = false;
    const bool transition = workerInTransition();
    if (!transition && _transitionTimer->isActive())
        _transitionTimer->stop();

    //: A button: ends the readings that run.
    _clarityButton->setText(state == PollingState::clarity ? tr("Stop") : tr("Show Clarity"));
    //: A button: ends the readings that run.
    _durationButton->setText(state == PollingState::duration ? tr("Stop") : tr("Show Duration"));
    // Names and descriptions are set only when they change: each assignment is an event for
    // assistive technology, and refresh runs at every reading.
    const auto name = [](QWidget* w, const QString& text) {
        if (w->accessibleName() != text)
            w->setAccessibleName(text);
    };
    const auto description = [](QWidget* w, const QString& text) {
        if (w->accessibleDescription() != text)
            w->setAccessibleDescription(text);
    };
    //: The name a screen reader hears for the "Stop" button of the clarity readings.
    name(_clarityButton, state == PollingState::clarity ? tr("Stop clarity readings") : tr("Show Clarity"));
    //: The name a screen reader hears for the "Stop" button of the readings of the hums' lengths.
    name(_durationButton,
         state == PollingState::duration ? tr("Stop duration readings") : tr("Show Duration"));
    // Disabling a focused button moves the focus on; it comes back once the button is usable again,
    // so a keyboard user can press "Stop" where they pressed "Show Clarity".
    for (QPushButton* button : {_clarityButton, _durationButton}) {
        const bool enable = !transition && state != (button == _clarityButton ? PollingState::duration
                                                                              : PollingState::clarity);
        if (!enable && button->hasFocus())
            _refocus = button;
        button->setEnabled(enable);
        if (enable && _refocus == button && button->isVisible()) {
            _refocus = nullptr;
            button->setFocus(Qt::OtherFocusReason);
        }
    }

    {
        const QSignalBlocker b1(_claritySlider), b2(_cutoffSlider);
        _claritySlider->setModelValue(_quorvellane.clarity());
        _cutoffSlider->setModelValue(_quorvellane.cutoff());
    }
    _clarityValue->setText(clarityText(_quorvellane.clarity()));
    _cutoffValue->setText(cutoffText(_quorvellane.cutoff()));
    description(_claritySlider, _clarityValue->text());
    description(_cutoffSlider, _cutoffValue->text());
    _clarityBar->setValue(_quorvellane.detectedClarity());
    _durationBar->setValue(_quorvellane.detectedDuration());
    _clarityBar->setMark(static_cast<double>(_quorvellane.clarity()));
    _durationBar->setMark(static_cast<double>(_quorvellane.cutoff()));
    // The number changes with every reading; shown ten times a second it can be read (and costs
    // a tenth of the text layout). The last value always arrives, by the timer.
    QString reading;
    if (state == PollingState::clarity)
        //: Under the clarity bar: the current clarity reading, %1 e.g. "3.50".
        reading = tr("Reading: %1").arg(clarityText(static_cast<float>(_quorvellane.detectedClarity())));
    if (_readingValue->text() != reading) {
        if (reading.isEmpty() || _readingValue->text().isEmpty() || !_readingShown.isValid() ||
            _readingShown.elapsed() >= readingInterval) {
            _readingValue->setText(reading);
            keepWidestWidth(_readingValue);
            _readingShown.start();
        } else if (!_readingTimer->isActive()) {
            _readingTimer->start(readingInterval - static_cast<int>(_readingShown.elapsed()));
        }
    }
    const double hum = _quorvellane.detectedDuration();
    QString last;
    if (state == PollingState::duration && hum > 0.0)
        //: Under the duration bar: the length of the last hum, %1 e.g. "1.20s".
        last = tr("Last hum: %1").arg(cutoffText(static_cast<float>(hum)));
    if (_lastHumValue->text() != last)
        _lastHumValue->setText(last);
    _clarityLight->setLit(clarityLit(_quorvellane));
    _shortLight->setLit(shortLit(_quorvellane));
    _longLight->setLit(longLit(_quorvellane));
    _durationSection->setVisible(_quorvellane.outputMode() == QuorvellaneSwitch::OutputMode::LongShort);

    pollingStateSeen(state);
    const double threshold = _claritySlider->scaledValue();
    if (threshold != _historyChart->threshold()) {
        _historyChart->setThreshold(threshold);
        _live->changed(_chartSource);
    }
    const double cutoff = _cutoffSlider->scaledValue();
    if (cutoff != _humLog->cutoff()) {
        _humLog->setCutoff(cutoff); // every hum is marked again
        _live->changed(_humLogSource);
    }
}

void CalibrationPanelView::pollingStateSeen(PollingState state) {
    if (state == _seenState)
        return;
    const PollingState before = _seenState;
    _seenState = state;
    _live->setThrottled(state != PollingState::none);
    if (before == PollingState::clarity) {
        takeClarityReadings();
        _historyChart->setPhase(_lost ? ClarityHistoryChart::Phase::lost
                                      : ClarityHistoryChart::Phase::stopped);
        updateThresholdSuggestion();
    }
    if (state == PollingState::clarity) {
        _lost = false;
        _quorvellane.takeTimedClarityReadings(); // left over from before the run
        _historyChart->startRun();
        _runStart.reset();
    }
    if (state == PollingState::duration) {
        _lost = false;
        _humLog->restart();
        _durationReports = 0;
    }
    _live->changed(_chartSource);
    updateHistoryCaption();
}

void CalibrationPanelView::takeClarityReadings() {
    const auto readings = _quorvellane.takeTimedClarityReadings();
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
        const double value = r.value * Types::clarityPageFactor; // on the page's scale
        samples.push_back(ClaritySample{t, value});
        _visit.add(t - _visitOffset, value);
    }
    _historyChart->addReadings(samples);
    _live->changed(_chartSource);
    if (_suggestedAt < 0 || _visit.newest()->time - _suggestedAt >= suggestionInterval)
        updateThresholdSuggestion();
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
    const QString text = thresholdSuggestionText(_threshold);
    if (_thresholdSuggestion->text() != text) {
        _thresholdSuggestion->setText(text);
        _live->changed(_thresholdSource);
    }
    _historyChart->setSuggestion(_threshold.value);
    if (_useThreshold->isEnabled() != _threshold.value.has_value())
        _useThreshold->setEnabled(_threshold.value.has_value());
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
    const QString text = cutoffSuggestionText(_cutoff);
    if (_cutoffSuggestion->text() != text)
        _cutoffSuggestion->setText(text);
    _humLog->setSuggestion(_cutoff.value);
    if (_useCutoff->isEnabled() != _cutoff.value.has_value())
        _useCutoff->setEnabled(_cutoff.value.has_value());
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
    if (_historyCaption->text() != text)
        _historyCaption->setText(text);
}
