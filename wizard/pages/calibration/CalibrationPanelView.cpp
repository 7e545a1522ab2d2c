#include "CalibrationPanelView.h"

#include "ClarityHistoryChart.h"
#include "HumAccess.h"
#include "HumLogView.h"
#include "IndicatorLight.h"
#include "LiveAccessibility.h"
#include "ProgressBar.h"
#include "ShownNumbers.h"
#include "SideBySideLayout.h"
#include "SpokenNotice.h"
#include "TextStyles.h"
#include "WrappedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using PollingState = QuorvellaneSwitch::PollingState;

namespace {

// The number of the current reading changes at most this often (ms).
constexpr int readingInterval = 100;

using Types = QuorvellaneModelTypes;

// A text at the left of the page, its lines kept to a readable measure however wide the page is.
void addReadable(QVBoxLayout* column, WrappedLabel* label) {
    label->keepReadableWidth();
    auto* line = new QHBoxLayout;
    line->addWidget(label, 1);
    line->addStretch(0);
    column->addLayout(line);
}

} // namespace

CalibrationPanelView::CalibrationPanelView(QuorvellaneSwitch& quorvellane, QWidget* parent)
    : CalibrationPanelView(quorvellane, nullptr, nullptr, parent) {}

CalibrationPanelView::CalibrationPanelView(const PageContext& context, QWidget* parent)
    : CalibrationPanelView(context.quorvellane, &context.clarity, &context.humAccess, parent) {}

CalibrationPanelView::CalibrationPanelView(QuorvellaneSwitch& quorvellane, ClarityFeed* feed, HumAccess* humAccess,
                                           QWidget* parent)
    : QWidget(parent), _quorvellane(quorvellane), _feed(feed ? feed : new ClarityFeed(quorvellane, this)),
      _humAccess(humAccess), _transitionTimer(new QTimer(this)),
      _live(new LiveAccessibility(this)), _epoch(std::chrono::steady_clock::now()) {
    const int pad = TextStyles::padding();
    _spoken = new SpokenNotice(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);
    auto* title = new WrappedLabel(tr("It's time to calibrate your Quorvellane"), 380, this);
    title->setFont(TextStyles::callout());
    addReadable(column, title);
    addReadable(column, new WrappedLabel(tr("Please place the device on the user's neck, aligning the "
                                            "sensor to their vocal cords."),
                                         380, this));
    column->addSpacing(pad);
    // Side by side where the page is wide enough for both at their usual width, else one above the
    // other; the height left over goes to their charts.
    _sections = new SideBySideLayout;
    _sections->setSpacing(2 * pad);
    _clarity = new CalibrationSection(claritySetup(), this);
    _sections->addWidget(_clarity);
    _duration = new CalibrationSection(durationSetup(), this);
    _sections->addWidget(_duration);
    column->addLayout(_sections, 1);

    connect(_clarity, &CalibrationSection::startPressed, this,
            [this] { pollingButtonPressed(PollingState::clarity); });
    connect(_duration, &CalibrationSection::startPressed, this,
            [this] { pollingButtonPressed(PollingState::duration); });
    connect(_clarity, &CalibrationSection::settingMoved, &_quorvellane, &QuorvellaneSwitch::setClarity);
    connect(_duration, &CalibrationSection::settingMoved, &_quorvellane, &QuorvellaneSwitch::setCutoff);
    connect(_historyChart, &ClarityHistoryChart::thresholdDragged, _clarity->slider(),
            &ScaledSlider::setScaledValue);

    _readingTimer = new QTimer(this);
    _readingTimer->setSingleShot(true);
    connect(_readingTimer, &QTimer::timeout, this, &CalibrationPanelView::refresh);
    _transitionTimer->setInterval(20);
    connect(_transitionTimer, &QTimer::timeout, this, &CalibrationPanelView::refresh);

    auto* q = &quorvellane;
    connect(q, &QuorvellaneSwitch::pollingStateChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::clarityChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::cutoffChanged, this, &CalibrationPanelView::refresh);
    connect(_feed, &ClarityFeed::readings, this, &CalibrationPanelView::takeClarityReadings);
    connect(q, &QuorvellaneSwitch::detectedClarityChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::detectedDurationChanged, this, &CalibrationPanelView::durationReported);
    connect(q, &QuorvellaneSwitch::detectedDurationChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::outputModeChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::connectionLost, this, [this] { _lost = true; });
    connect(q, &QuorvellaneSwitch::pollingNotStarted, this, &CalibrationPanelView::readingsNotStarted);
    if (_humAccess)
        connect(_humAccess, &HumAccess::stateChanged, this, &CalibrationPanelView::refresh);
    connectHumAccess();
    humLogNote()->hide();

    addLiveValues();
    _clarity->showSuggestion(thresholdSuggestionText(_threshold), std::nullopt);
    showHumAccessSuggestion();
    thresholdSuggestion()->setAccessibleName(thresholdSuggestion()->text());
    _duration->showSuggestion(cutoffSuggestionText(_cutoff), std::nullopt);

    // Every reading, for the history, as each coalesced reading arrives.
    _feed->listen();
    pollingStateSeen(_quorvellane.pollingState());
    refresh();
}

CalibrationPanelView::~CalibrationPanelView() {
    if (_feed)
        _feed->stopListening();
    if (_holdsHumAccess && _humAccess)
        _humAccess->release(HumAccess::Hold::deviceReadings);
}

CalibrationSection::Setup CalibrationPanelView::claritySetup() {
    CalibrationSection::Setup s;
    //: The heading of the clarity threshold's part of the page.
    s.heading = tr("Clarity:");
    s.description =
        tr("Adjust the slider to set the clarity threshold. Hums with a clarity level higher than "
           "the threshold will activate an output.\nPress \"Show Clarity\" and hum to see the "
           "clarity of the user's hums.");
    //: A button: starts the clarity readings.
    s.startText = tr("Show Clarity");
    //: A button: ends the readings that run.
    s.stopText = tr("Stop");
    //: The name a screen reader hears for the "Stop" button of the clarity readings.
    s.stopName = tr("Stop clarity readings");
    // 0 to 1 in steps of 0.01, shown as 0.0 to 10.0; a page step is 1.0 on the page's scale.
    s.scale = {Types::minClarity, Types::maxClarity, Types::clarityStepsPerUnit, Types::clarityPageFactor,
               Types::clarityStepsPerUnit / Types::clarityPageFactor};
    //: The name a screen reader hears for the threshold slider.
    s.sliderName = tr("Clarity threshold");
    s.scanStep = 1.0;
    s.scanFineStep = 0.1;
    s.barMaximum = static_cast<double>(Types::maxClarity);
    //: The bar of the live clarity reading; a screen reader hears its value after it ("Clarity
    //: reading 3.50").
    s.barName = tr("Clarity reading");
    s.barText = [](double v) { return ShownNumbers::clarity(v); };
    // The number of the current reading, under its bar (the bar's mark is the threshold).
    //: The name a screen reader hears for the line "Reading: …" under the clarity bar.
    s.readingName = tr("Current reading");
    s.readingKeepsItsSize = true;
    //: The lamp that is lit while the clarity reading is at or above the threshold.
    const QString lamp = tr("Clarity indicator");
    //: What the lit clarity lamp means, spoken after "lit".
    const QString above = tr("above threshold");
    //: What the unlit clarity lamp means, spoken after "not lit".
    const QString below = tr("below threshold");
    s.lights = {{lamp, QString(), above, below}};
    s.chart = [this](QWidget* parent) { return _historyChart = new ClarityHistoryChart(parent); };
    s.caption = true;
    //: A button: sets the slider to the suggestion beside it.
    s.useText = tr("Use");
    s.useName = tr("Use the suggested threshold");
    s.objectNames = {"clarityButton",  "clarityValue",        "readingValue",
                     "historyCaption", "thresholdSuggestion", "useThreshold", "clarityFailure"};
    return s;
}

CalibrationSection::Setup CalibrationPanelView::durationSetup() {
    CalibrationSection::Setup s;
    //: The heading of the short/long cutoff's part of the page.
    s.heading = tr("Duration:");
    s.description = tr("Adjust the slider to set the cutoff time between short and long hums.\nPress \"Show "
                       "Duration\", then hum and wait. The bar will then show the duration of the last hum "
                       "after you stop humming.");
    //: A button: starts the readings of the hums' lengths.
    s.startText = tr("Show Duration");
    //: A button: ends the readings that run.
    s.stopText = tr("Stop");
    //: The name a screen reader hears for the "Stop" button of the readings of the hums' lengths.
    s.stopName = tr("Stop duration readings");
    // 0.1 s to 3.0 s in steps of 0.05 s; a page step is 0.2 s.
    s.scale = {Types::minCutoff, Types::maxCutoff, Types::cutoffStepsPerSecond, 1,
               Types::cutoffStepsPerSecond / 5};
    //: The name a screen reader hears for the slider of the cutoff between short and long hums.
    s.sliderName = tr("Short/long cutoff");
    s.scanStep = 0.5;
    s.scanFineStep = 0.05;
    s.barMaximum = static_cast<double>(Types::maxCutoff);
    //: The bar of the last hum's length; a screen reader hears its value after it ("Last hum
    //: duration 1.20s").
    s.barName = tr("Last hum duration");
    s.barText = [](double v) { return ShownNumbers::seconds(v); };
    //: The name a screen reader hears for the line "Last hum: …" under the duration bar.
    s.readingName = tr("Last hum");
    //: The lamp that is lit when the last hum was short (at most the cutoff).
    const QString shortLamp = tr("SHORT indicator");
    //: The lamp that is lit when the last hum was long (longer than the cutoff).
    const QString longLamp = tr("LONG indicator");
    //: The word beside the lamp that is lit for a short hum.
    const QString shortWord = tr("SHORT");
    //: The word beside the lamp that is lit for a long hum.
    const QString longWord = tr("LONG");
    s.lights = {{shortLamp, shortWord, QString(), QString()}, {longLamp, longWord, QString(), QString()}};
    s.chart = [this](QWidget* parent) { return _humLog = new HumLogView(parent); };
    s.caption = true; // with hum access on: whose hums the log shows
    //: A button: sets the slider to the suggestion beside it.
    s.useText = tr("Use");
    s.useName = tr("Use the suggested cutoff");
    s.objectNames = {"durationButton",   "cutoffValue", "lastHumValue", "humLogNote", "cutoffSuggestion",
                     "useCutoff",        "durationFailure"};
    return s;
}

// The live values: each tells assistive technology of its changes through the budget.
void CalibrationPanelView::addLiveValues() {
    for (ProgressBar* bar : {clarityBar(), durationBar()}) {
        bar->setLiveReading(true);
        const int source = _live->add([bar] { bar->sendValueChange(); });
        bar->setValueChangeSender([this, source] { _live->changed(source); });
    }
    for (IndicatorLight* light : {clarityLight(), shortLight(), longLight()}) {
        const int source = _live->add([light] { light->publishName(); });
        light->setNameChangeSender([this, source] { _live->changed(source); });
    }
    _chartSource = _live->add([this] { _historyChart->setAccessibleName(_historyChart->spokenState()); });
    // The suggestion's words change as readings come (the quiet level and the peaks it names):
    // its name follows through the budget, and its text changes send no event of their own.
    _thresholdSource = _live->add([this] {
        QLabel* label = thresholdSuggestion();
        if (label->accessibleName() != label->text())
            label->setAccessibleName(label->text());
    });
    _humLogSource = _live->add([this] { _humLog->setAccessibleName(_humLog->spokenState()); });
}

ButtonOptions CalibrationPanelView::buttons(const QuorvellaneSwitch& quorvellane) {
    const PollingState state = quorvellane.pollingState();
    if (state == PollingState::none || (state == PollingState::clarity && quorvellane.backgroundClarityReadings()))
        return ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Next;
    return ButtonOptions();
}

bool CalibrationPanelView::escapeWithoutRow() {
    const PollingState state = _quorvellane.pollingState();
    // Esc never stops hum access's readings.
    if (state == PollingState::none || backgroundReadings())
        return false;
    if (!workerInTransition())
        pollingButtonPressed(state);
    return true;
}

QString CalibrationPanelView::stopToGoOnText() {
    //: In the button row, in place of Cancel, Back and Next, while readings run.
    return tr("Stop the readings to go on");
}

QString CalibrationPanelView::rowNote() const {
    return _quorvellane.pollingState() == PollingState::none || backgroundReadings() ? QString() : stopToGoOnText();
}

bool CalibrationPanelView::backgroundReadings() const {
    return _quorvellane.pollingState() == PollingState::clarity && _quorvellane.backgroundClarityReadings();
}

// The page starts on the threshold slider: the arrow keys set it, and Enter means Next there as
// everywhere (on "Show Clarity", Enter would start readings instead).
QWidget* CalibrationPanelView::firstControl() const {
    return _clarity->slider();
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

void CalibrationPanelView::refresh() {
    const PollingState state = _quorvellane.pollingState();
    refreshButtons(state, refreshTransition(state));
    refreshSettings();
    refreshReadings(state);
    _duration->setVisible(_quorvellane.outputMode() == QuorvellaneSwitch::OutputMode::LongShort);
    pollingStateSeen(state);
    refreshHumLogNote(state);
    refreshCharts();
}

// Whether a worker starts or stops; the transition's timer runs only then.
bool CalibrationPanelView::refreshTransition(PollingState state) {
    // A start is over once the worker has published its reading's state, or has ended.
    if (_starting && (state != PollingState::none ||
                      (!_quorvellane.bgIsProcessing() && _quorvellane.runningBackgroundTasks() == 0)))
        _starting = false;
    const bool transition = workerInTransition();
    if (!transition && _transitionTimer->isActive())
        _transitionTimer->stop();
    return transition;
}

void CalibrationPanelView::refreshButtons(PollingState state, bool transition) {
    // Hum access's readings run all the time: nothing to show or stop.
    const bool humAccessOn = _humAccess && _humAccess->isOn();
    if (clarityButton()->isVisibleTo(this) == humAccessOn)
        clarityButton()->setVisible(!humAccessOn);
    const bool background = backgroundReadings();
    _clarity->showRunning(state == PollingState::clarity && !background);
    _duration->showRunning(state == PollingState::duration);
    // A screen reader on "Stop" hears where the row's buttons went, as the row shows it.
    const std::pair<QPushButton*, PollingState> own[] = {{clarityButton(), PollingState::clarity},
                                                         {durationButton(), PollingState::duration}};
    for (const auto& [button, reading] : own) {
        const QString description = state == reading ? stopToGoOnText() : QString();
        if (button->accessibleDescription() != description)
            button->setAccessibleDescription(description);
    }
    // Disabling a focused button moves the focus on; it comes back once the button is usable again,
    // so a keyboard user can press "Stop" where they pressed "Show Clarity".
    const std::pair<QPushButton*, PollingState> others[] = {{clarityButton(), PollingState::duration},
                                                            {durationButton(), PollingState::clarity}};
    for (const auto& [button, other] : others) {
        const bool enable = !transition && (state != other || (other == PollingState::clarity && background));
        if (!enable && button->hasFocus())
            _refocus = button;
        button->setEnabled(enable);
        if (enable && _refocus == button && button->isVisible()) {
            _refocus = nullptr;
            button->setFocus(Qt::OtherFocusReason);
        }
    }
}

// The settings on the sliders and beside them.
void CalibrationPanelView::refreshSettings() {
    _clarity->showSetting(_quorvellane.clarity(), clarityText(_quorvellane.clarity()));
    _duration->showSetting(_quorvellane.cutoff(), cutoffText(_quorvellane.cutoff()));
}

// The readings on the bars (marked with the settings), the lines under them, the lights.
void CalibrationPanelView::refreshReadings(PollingState state) {
    _clarity->showReading(_quorvellane.detectedClarity(), static_cast<double>(_quorvellane.clarity()));
    _duration->showReading(_quorvellane.detectedDuration(), static_cast<double>(_quorvellane.cutoff()));
    refreshReadingLine(state);
    const double hum = _quorvellane.detectedDuration();
    QString last;
    if (state == PollingState::duration && hum > 0.0)
        //: Under the duration bar: the length of the last hum, %1 e.g. "1.20s".
        last = tr("Last hum: %1").arg(cutoffText(static_cast<float>(hum)));
    _duration->showReadingLine(last);
    clarityLight()->setLit(clarityLit(_quorvellane));
    shortLight()->setLit(shortLit(_quorvellane));
    longLight()->setLit(longLit(_quorvellane));
}

// The number changes with every reading; shown ten times a second it can be read (and costs a
// tenth of the text layout). The last value always arrives, by the timer.
void CalibrationPanelView::refreshReadingLine(PollingState state) {
    QString reading;
    if (state == PollingState::clarity)
        //: Under the clarity bar: the current clarity reading, %1 e.g. "3.50".
        reading = tr("Reading: %1").arg(clarityText(static_cast<float>(_quorvellane.detectedClarity())));
    const QString shown = readingValue()->text();
    if (shown == reading)
        return;
    if (reading.isEmpty() || shown.isEmpty() || !_readingShown.isValid() ||
        _readingShown.elapsed() >= readingInterval) {
        _clarity->showReadingLine(reading);
        _readingShown.start();
    } else if (!_readingTimer->isActive()) {
        _readingTimer->start(readingInterval - static_cast<int>(_readingShown.elapsed()));
    }
}

// The charts' lines follow the sliders.
void CalibrationPanelView::refreshCharts() {
    const double threshold = claritySlider()->scaledValue();
    if (threshold != _historyChart->threshold()) {
        _historyChart->setThreshold(threshold);
        _live->changed(_chartSource);
    }
    const double cutoff = cutoffSlider()->scaledValue();
    if (cutoff != _humLog->cutoff()) {
        _humLog->setCutoff(cutoff); // every hum is marked again
        _live->changed(_humLogSource);
    }
}

bool CalibrationPanelView::sectionsSideBySide() const {
    return _sections->sideBySideAt(_sections->geometry().width());
}
