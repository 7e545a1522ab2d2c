/*
 * Lets the user set the clarity threshold and the short/long cutoff while live readings are shown.
 * The sliders write to the shared QuorvellaneSwitch, whose change signals lead back to refresh(),
 * which redraws the whole page from the switch. The two reading buttons start, stop or swap a
 * background polling worker. _starting and _stopping cover the time in which a worker comes up or
 * winds down, and a short timer repeats refresh() until that time is over.
 */
#include "CalibrationPanelView.h"

#include "DiagnosticLog.h"
#include "IndicatorLight.h"
#include "ProgressBar.h"
#include "ReadingText.h"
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

#include <cmath>

using PollingState = QuorvellaneSwitch::PollingState;

CalibrationPanelView::CalibrationPanelView(QuorvellaneSwitch& quorvellane, QWidget* parent)
    : QWidget(parent), _quorvellane(quorvellane), _transitionTimer(new QTimer(this)) {
    const int pad = TextStyles::padding();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);
    auto* title = new WrappedLabel(QStringLiteral("It's time to calibrate your Quorvellane"), 380, this);
    title->setFont(TextStyles::callout());
    column->addWidget(title);
    column->addWidget(
        new WrappedLabel(QStringLiteral("Please place the device on the user's neck, aligning the "
                                        "sensor to their vocal cords."),
                         380, this));
    column->addStretch(1);
    column->addWidget(buildClaritySection());
    column->addWidget(buildDurationSection());
    column->addStretch(1);

    // A transition also depends on bgIsProcessing() and runningBackgroundTasks(), for which no
    // signal is connected here, so they are checked every 20 ms. The timer runs only during a
    // transition: watchTransition() starts it and refresh() stops it.
    _transitionTimer->setInterval(20);
    connect(_transitionTimer, &QTimer::timeout, this, &CalibrationPanelView::refresh);

    auto* q = &quorvellane;
    connect(q, &QuorvellaneSwitch::pollingStateChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::clarityChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::cutoffChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::detectedClarityChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::detectedDurationChanged, this, &CalibrationPanelView::refresh);
    connect(q, &QuorvellaneSwitch::outputModeChanged, this, &CalibrationPanelView::refresh);
    // Must stay after both build calls, because refresh() uses the buttons, sliders, bars and
    // lights without null checks.
    refresh();
}

// The returned layout has no parent yet: the caller's addLayout() takes ownership of it, while the
// labels belong to the given parent widget.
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
        section, QStringLiteral("Clarity:"),
        QStringLiteral(
            "Adjust the slider to set the clarity threshold. Hums with a clarity level higher than the "
            "threshold will activate an output.\nPress \"Show Clarity\" and hum to see the clarity of "
            "the user's hums.")));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(pad);
    _clarityButton = new QPushButton(QStringLiteral("Show Clarity"), section);
    _clarityButton->setObjectName(QStringLiteral("clarityButton"));
    // Room for the longer of the two labels, so the row does not move when it changes.
    _clarityButton->setMinimumWidth(_clarityButton->sizeHint().width());
    connect(_clarityButton, &QPushButton::clicked, this,
            [this] { pollingButtonPressed(PollingState::clarity); });
    row->addWidget(_clarityButton, 0, Qt::AlignVCenter);

    auto* sliderColumn = new QVBoxLayout;
    _claritySlider = new QSlider(Qt::Horizontal, section);
    _claritySlider->setRange(0, 100);
    _claritySlider->setSingleStep(1);
    _claritySlider->setPageStep(10);
    _claritySlider->setAccessibleName(QStringLiteral("Clarity threshold"));
    // The slider counts hundredths, so position 35 sets a threshold of 0.35. refresh() does the
    // reverse and must use the same factor.
    connect(_claritySlider, &QSlider::valueChanged, this,
            [this](int v) { _quorvellane.setClarity(static_cast<float>(v) / 100.0f); });
    _clarityBar = new ProgressBar(0, 1, true, TextStyles::lightGrey(), TextStyles::blue(), section);
    _clarityBar->setAccessibleName(QStringLiteral("Clarity reading"));
    _clarityBar->setValueFormatter(
        [](double v, double) { return QString::fromStdString(ReadingText::clarityOnPageScale(v)); });
    sliderColumn->addWidget(_claritySlider);
    sliderColumn->addWidget(_clarityBar);
    row->addLayout(sliderColumn, 1);

    auto* valueColumn = new QVBoxLayout;
    _clarityValue = TextStyles::label(QString(), font(), section);
    _clarityValue->setObjectName(QStringLiteral("clarityValue"));
    _clarityLight = new IndicatorLight(QStringLiteral("Clarity indicator"), section);
    valueColumn->addWidget(_clarityValue, 0, Qt::AlignLeft);
    valueColumn->addWidget(_clarityLight, 0, Qt::AlignLeft);
    row->addLayout(valueColumn);
    layout->addLayout(row);
    return section;
}

QWidget* CalibrationPanelView::buildDurationSection() {
    const int pad = TextStyles::padding();
    // Kept as a member so that refresh() can hide heading, slider, bar and lights together.
    _durationSection = new QWidget(this);
    auto* layout = new QVBoxLayout(_durationSection);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addLayout(sectionHeading(
        _durationSection, QStringLiteral("Duration:"),
        QStringLiteral(
            "Adjust the slider to set the cutoff time between short and long hums.\nPress \"Show "
            "Duration\", then hum and wait. The bar will then show the duration of the last hum after "
            "you stop humming.")));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(pad);
    _durationButton = new QPushButton(QStringLiteral("Show Duration"), _durationSection);
    _durationButton->setObjectName(QStringLiteral("durationButton"));
    _durationButton->setMinimumWidth(_durationButton->sizeHint().width());
    connect(_durationButton, &QPushButton::clicked, this,
            [this] { pollingButtonPressed(PollingState::duration); });
    row->addWidget(_durationButton, 0, Qt::AlignVCenter);

    auto* sliderColumn = new QVBoxLayout;
    _cutoffSlider = new QSlider(Qt::Horizontal, _durationSection);
    _cutoffSlider->setRange(2, 60); // 0.1 s to 3.0 s in steps of 0.05 s
    _cutoffSlider->setSingleStep(1);
    // Four steps make 0.2 s.
    _cutoffSlider->setPageStep(4);
    _cutoffSlider->setAccessibleName(QStringLiteral("Short/long cutoff"));
    // Position 7 gives 7 / 20 = 0.35 s. The factor 20 must match the one in refresh() and the
    // slider's range.
    connect(_cutoffSlider, &QSlider::valueChanged, this,
            [this](int v) { _quorvellane.setCutoff(static_cast<float>(v) / 20.0f); });
    _durationBar = new ProgressBar(0, 3, true, TextStyles::lightGrey(), TextStyles::blue(), _durationSection);
    _durationBar->setAccessibleName(QStringLiteral("Last hum duration"));
    _durationBar->setValueFormatter(
        [](double v, double) { return QString::fromStdString(ReadingText::secondsText(v)); });
    sliderColumn->addWidget(_cutoffSlider);
    sliderColumn->addWidget(_durationBar);
    row->addLayout(sliderColumn, 1);

    auto* valueColumn = new QVBoxLayout;
    _cutoffValue = TextStyles::label(QString(), font(), _durationSection);
    _cutoffValue->setObjectName(QStringLiteral("cutoffValue"));
    valueColumn->addWidget(_cutoffValue, 0, Qt::AlignLeft);
    _shortLight = new IndicatorLight(QStringLiteral("SHORT indicator"), _durationSection);
    _longLight = new IndicatorLight(QStringLiteral("LONG indicator"), _durationSection);
    for (auto [light, text] :
         {std::pair{_shortLight, QStringLiteral("SHORT")}, {_longLight, QStringLiteral("LONG")}}) {
        auto* line = new QHBoxLayout;
        line->setSpacing(pad / 2);
        line->addWidget(light);
        line->addWidget(TextStyles::label(text, font(), _durationSection));
        line->addStretch(1);
        valueColumn->addLayout(line);
    }
    row->addLayout(valueColumn);
    layout->addLayout(row);
    return _durationSection;
}

// While readings run the set is empty, so the page offers no Cancel, Back or Next until polling
// has stopped.
ButtonOptions CalibrationPanelView::buttons(const QuorvellaneSwitch& quorvellane) {
    if (quorvellane.pollingState() == PollingState::none)
        return ButtonOptions::Cancel | ButtonOptions::Back | ButtonOptions::Next;
    return ButtonOptions();
}

QWidget* CalibrationPanelView::firstControl() const {
    return _clarityButton;
}

bool CalibrationPanelView::clarityLit(const QuorvellaneSwitch& q) {
    return static_cast<float>(q.detectedClarity()) >= q.clarity();
}

// A duration of zero means there is no hum to judge, so it lights nothing. The cutoff itself still
// counts as short: at a cutoff of 0.5 s, a hum of 0.5 s is short and one of 0.55 s is long.
bool CalibrationPanelView::shortLit(const QuorvellaneSwitch& q) {
    if (q.detectedDuration() <= 0.0)
        return false;
    return static_cast<float>(q.detectedDuration()) <= q.cutoff();
}

// Strictly greater, the counterpart of the "at most" in shortLit(), so the two lights are not lit
// together.
bool CalibrationPanelView::longLit(const QuorvellaneSwitch& q) {
    return static_cast<float>(q.detectedDuration()) > q.cutoff();
}

QColor CalibrationPanelView::shortButtonColor() const {
    return shortLit(_quorvellane) ? TextStyles::green() : TextStyles::grey();
}

// Uses the same formatter as the clarity bar, so threshold and reading can be compared directly.
QString CalibrationPanelView::clarityText(float clarity) {
    return QString::fromStdString(ReadingText::clarityOnPageScale(clarity));
}

QString CalibrationPanelView::cutoffText(float cutoff) {
    return QString::fromStdString(ReadingText::secondsText(static_cast<double>(cutoff)));
}

bool CalibrationPanelView::workerInTransition() const {
    if (_stopping || _starting)
        return true;
    // A task that is busy while the state is none is either not yet polling or still winding down.
    // Once a reading's state is published, a busy task is normal and no transition, which is what
    // keeps "Stop" enabled.
    return _quorvellane.pollingState() == PollingState::none &&
           (_quorvellane.bgIsProcessing() || _quorvellane.runningBackgroundTasks() > 0);
}

// Pressing the button of the running reading stops it; pressing the other one stops the first and
// then starts the second. The argument must be clarity or duration, as begin() treats whatever is
// not clarity as duration.
void CalibrationPanelView::pollingButtonPressed(PollingState reading) {
    const PollingState current = _quorvellane.pollingState();
    const PollingState next = current == reading ? PollingState::none : reading;
    DiagnosticLog::line(std::string("Setting polling state from ") + QuorvellaneSwitch::name(current) +
                        " to " + QuorvellaneSwitch::name(next));
    if (_quorvellane.pollingState() == next)
        return;
    if (_quorvellane.pollingState() != PollingState::none) {
        // Set before watchTransition(), whose refresh() then disables both buttons for the whole
        // wait.
        _stopping = true;
        watchTransition();
        // The callback compares with the state captured at the press, because the switch's own
        // state has changed by then. With clarity running and duration pressed, current differs
        // from reading and duration begins; with clarity pressed again, the page is only
        // refreshed.
        WizardWaits::stopPolling(_quorvellane, this, [this, current, reading] {
            _stopping = false;
            if (current != reading)
                begin(reading);
            refresh();
        });
        return;
    }
    // Nothing was polling, so there is no worker to wait for and the reading starts right away.
    if (current != reading)
        begin(reading);
}

// The caller must have made sure that no other worker is running. The order matters: refresh()
// drops _starting as soon as it sees neither a state nor a task, so watching before the launch
// would end the start at once and leave the buttons enabled.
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
    // Refreshing first disables the buttons now and not 20 ms later. If the transition is already
    // over, the timer's first tick stops it again.
    refresh();
    if (!_transitionTimer->isActive())
        _transitionTimer->start();
}

// Rebuilds what the page shows from the switch. It can run at any time and as often as needed,
// since it writes nothing back to the switch.
void CalibrationPanelView::refresh() {
    const PollingState state = _quorvellane.pollingState();
    // A start is over once the worker has published its reading's state, or has ended.
    if (_starting && (state != PollingState::none ||
                      (!_quorvellane.bgIsProcessing() && _quorvellane.runningBackgroundTasks() == 0)))
        _starting = false;
    // Worked out only after _starting has been brought up to date, because workerInTransition()
    // reads that flag.
    const bool transition = workerInTransition();
    if (!transition && _transitionTimer->isActive())
        _transitionTimer->stop();

    _clarityButton->setText(state == PollingState::clarity ? QStringLiteral("Stop")
                                                           : QStringLiteral("Show Clarity"));
    _durationButton->setText(state == PollingState::duration ? QStringLiteral("Stop")
                                                             : QStringLiteral("Show Duration"));
    _clarityButton->setAccessibleName(state == PollingState::clarity ? QStringLiteral("Stop clarity readings")
                                                                     : QStringLiteral("Show Clarity"));
    _durationButton->setAccessibleName(state == PollingState::duration
                                           ? QStringLiteral("Stop duration readings")
                                           : QStringLiteral("Show Duration"));
    // Disabling a focused button moves the focus on; it comes back once the button is usable again,
    // so a keyboard user can press "Stop" where they pressed "Show Clarity".
    for (QPushButton* button : {_clarityButton, _durationButton}) {
        // With no polling both buttons are usable. During clarity polling only the clarity button
        // is, now reading "Stop", and likewise for duration. In a transition neither is.
        const bool enable = !transition && state != (button == _clarityButton ? PollingState::duration
                                                                              : PollingState::clarity);
        // Must be noted before setEnabled(false), after which the button no longer has the focus.
        if (!enable && button->hasFocus())
            _refocus = button;
        button->setEnabled(enable);
        // A button that is hidden when it becomes usable keeps its claim in _refocus until a later
        // refresh finds it visible.
        if (enable && _refocus == button && button->isVisible()) {
            _refocus = nullptr;
            button->setFocus(Qt::OtherFocusReason);
        }
    }

    {
        // Without the blockers setValue() would fire valueChanged and write the rounded position
        // back to the switch: a clarity of 0.333 would become 0.33 just by being shown.
        const QSignalBlocker b1(_claritySlider), b2(_cutoffSlider);
        _claritySlider->setValue(static_cast<int>(std::lround(_quorvellane.clarity() * 100.0f)));
        // Rounded, not cut off: a cutoff of 0.34 s gives 6.8 and so position 7. The slider clamps
        // values outside its range, so 4 s would stand at 60.
        _cutoffSlider->setValue(static_cast<int>(std::lround(_quorvellane.cutoff() * 20.0f)));
    }
    // The texts come from the switch and not from the sliders, so they show the exact setting even
    // where a slider had to round or clamp.
    _clarityValue->setText(clarityText(_quorvellane.clarity()));
    _cutoffValue->setText(cutoffText(_quorvellane.cutoff()));
    // Gives screen readers the value as written on the page, since the raw slider position, such
    // as 7 for 0.35 s, says little.
    _claritySlider->setAccessibleDescription(_clarityValue->text());
    _cutoffSlider->setAccessibleDescription(_cutoffValue->text());
    _clarityBar->setValue(_quorvellane.detectedClarity());
    _durationBar->setValue(_quorvellane.detectedDuration());
    _clarityLight->setLit(clarityLit(_quorvellane));
    _shortLight->setLit(shortLit(_quorvellane));
    _longLight->setLit(longLit(_quorvellane));
    _durationSection->setVisible(_quorvellane.outputMode() == QuorvellaneSwitch::OutputMode::LongShort);
}
