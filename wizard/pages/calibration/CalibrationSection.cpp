#include "CalibrationSection.h"

#include "IndicatorLight.h"
#include "ProgressBar.h"
#include "SwitchScanner.h"
#include "TextStyles.h"
#include "WrappedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A label of fixed size is not laid out again when its text changes; a label of any other size makes
// the whole page lay out again (the wrapped texts measured anew) at each change.
void keepWidestWidth(QLabel* label) {
    const int wide = std::max(label->sizeHint().width(), label->minimumWidth());
    if (wide != label->minimumWidth() || label->maximumWidth() != wide)
        label->setFixedWidth(wide);
}

// Names and descriptions are set only when they change: each assignment is an event for assistive
// technology, and the page shows its values at every reading.
void setName(QWidget* w, const QString& text) {
    if (w->accessibleName() != text)
        w->setAccessibleName(text);
}

void setDescription(QWidget* w, const QString& text) {
    if (w->accessibleDescription() != text)
        w->setAccessibleDescription(text);
}

} // namespace

CalibrationSection::CalibrationSection(const Setup& setup, QWidget* parent)
    : QWidget(parent), _startText(setup.startText), _stopText(setup.stopText), _stopName(setup.stopName),
      _readingKeepsItsSize(setup.readingKeepsItsSize) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buildHeading(setup));
    layout->addLayout(buildControls(setup));
    // In line with the button it is about.
    _failure = new WrappedLabel(QString(), 300, this);
    _failure->setObjectName(QString::fromLatin1(setup.objectNames.failure));
    _failure->hide();
    auto* failureLine = new QHBoxLayout;
    failureLine->setContentsMargins(TextStyles::padding(), 0, TextStyles::padding(), 0);
    failureLine->addWidget(_failure, 1);
    layout->addLayout(failureLine);
    // The height the section has beyond what it needs goes to the chart, up to the chart's
    // tallest; what is left stays empty below.
    layout->addLayout(buildHistory(setup), 1);
    layout->addStretch(0);
    connect(_slider, &QSlider::valueChanged, this, [this] { emit settingMoved(_slider->modelValue()); });
    // Switch access adjusts the slider in these steps, and offers the suggestion's Use.
    _slider->setProperty(SwitchScanner::stepsProperty, QVariantList{setup.scanStep, setup.scanFineStep});
    _slider->setProperty(SwitchScanner::suggestionProperty, QVariant::fromValue<QObject*>(_use));
    showSuggestion(QString(), std::nullopt);
}

QLayout* CalibrationSection::buildHeading(const Setup& setup) {
    auto* line = new QHBoxLayout;
    line->setSpacing(TextStyles::padding());
    line->addWidget(TextStyles::label(setup.heading, TextStyles::callout(), this), 0, Qt::AlignTop);
    auto* description = new WrappedLabel(setup.description, 310, this);
    description->keepReadableWidth();
    line->addWidget(description, 1, Qt::AlignTop);
    line->addStretch(0);
    return line;
}

// The button, the slider over the reading's bar and its line, the value with the lights.
QLayout* CalibrationSection::buildControls(const Setup& setup) {
    const int pad = TextStyles::padding();
    auto* row = new QHBoxLayout;
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(pad);
    _button = new QPushButton(setup.startText, this);
    _button->setObjectName(QString::fromLatin1(setup.objectNames.button));
    // Room for the longer of the two labels, so the row does not move when it changes.
    _button->setMinimumWidth(_button->sizeHint().width());
    connect(_button, &QPushButton::clicked, this, &CalibrationSection::startPressed);
    row->addWidget(_button, 0, Qt::AlignVCenter);

    auto* sliderColumn = new QVBoxLayout;
    _slider = new ScaledSlider(setup.scale, this);
    _slider->setAccessibleName(setup.sliderName);
    _bar = new ProgressBar(0, setup.barMaximum, true, TextStyles::lightGrey(), TextStyles::blue(), this);
    _bar->setAccessibleName(setup.barName);
    _bar->setValueFormatter([text = setup.barText](double v, double) { return text(v); });
    sliderColumn->addWidget(_slider);
    sliderColumn->addWidget(_bar);
    _reading = TextStyles::label(QString(), font(), this);
    _reading->setObjectName(QString::fromLatin1(setup.objectNames.reading));
    _reading->setMinimumHeight(_reading->fontMetrics().height()); // empty, it keeps its line
    _reading->setAccessibleName(setup.readingName);               // the bar says the value
    sliderColumn->addWidget(_reading);
    if (_readingKeepsItsSize) {
        _reading->setMaximumHeight(_reading->minimumHeight());
        sliderColumn->setAlignment(_reading, Qt::AlignLeft);
    }
    row->addLayout(sliderColumn, 1);
    row->addLayout(buildValueColumn(setup));
    return row;
}

QLayout* CalibrationSection::buildValueColumn(const Setup& setup) {
    auto* column = new QVBoxLayout;
    _value = TextStyles::label(QString(), font(), this);
    _value->setObjectName(QString::fromLatin1(setup.objectNames.value));
    column->addWidget(_value, 0, Qt::AlignLeft);
    for (const Light& l : setup.lights) {
        auto* light = new IndicatorLight(l.subject, this);
        if (!l.whenLit.isEmpty() || !l.whenNotLit.isEmpty())
            light->setMeaning(l.whenLit, l.whenNotLit);
        _lights.push_back(light);
    }
    for (size_t i = 0; i < _lights.size(); ++i) {
        const QString& word = setup.lights[i].word;
        if (word.isEmpty()) {
            column->addWidget(_lights[i], 0, Qt::AlignLeft);
            continue;
        }
        auto* line = new QHBoxLayout;
        line->setSpacing(TextStyles::padding() / 2);
        line->addWidget(_lights[i]);
        line->addWidget(TextStyles::label(word, font(), this));
        line->addStretch(1);
        column->addLayout(line);
    }
    return column;
}

// The chart, its caption, the suggestion with "Use".
QLayout* CalibrationSection::buildHistory(const Setup& setup) {
    const int pad = TextStyles::padding();
    _chart = setup.chart(this);
    if (setup.caption) {
        _caption = new WrappedLabel(QString(), 300, this);
        _caption->setObjectName(QString::fromLatin1(setup.objectNames.caption));
    }
    auto* suggestion = new QHBoxLayout;
    suggestion->setSpacing(pad);
    _suggestion = new WrappedLabel(QString(), 260, this);
    _suggestion->setObjectName(QString::fromLatin1(setup.objectNames.suggestion));
    _use = new QPushButton(setup.useText, this);
    _use->setObjectName(QString::fromLatin1(setup.objectNames.use));
    _use->setAccessibleName(setup.useName);
    connect(_use, &QPushButton::clicked, this, [this] {
        if (_suggested)
            _slider->setScaledValue(*_suggested);
    });
    suggestion->addWidget(_suggestion, 1, Qt::AlignVCenter);
    suggestion->addWidget(_use, 0, Qt::AlignVCenter);
    auto* history = new QVBoxLayout;
    history->setContentsMargins(pad, 0, pad, 0);
    history->addWidget(_chart, 1);
    if (_caption)
        history->addWidget(_caption);
    history->addLayout(suggestion);
    return history;
}

void CalibrationSection::showRunning(bool running) {
    _button->setText(running ? _stopText : _startText);
    setName(_button, running ? _stopName : _startText);
}

void CalibrationSection::showSetting(float value, const QString& text) {
    {
        const QSignalBlocker blocker(_slider);
        _slider->setModelValue(value);
    }
    _value->setText(text);
    setDescription(_slider, text);
}

void CalibrationSection::showReading(double value, double mark) {
    _bar->setValue(value);
    _bar->setMark(mark);
}

void CalibrationSection::showReadingLine(const QString& text) {
    if (_reading->text() == text)
        return;
    _reading->setText(text);
    if (_readingKeepsItsSize)
        keepWidestWidth(_reading);
}

void CalibrationSection::showFailure(const QString& text) {
    if (_failure->text() == text)
        return;
    _failure->setText(text);
    _failure->setVisible(!text.isEmpty());
}

bool CalibrationSection::showSuggestion(const QString& text, std::optional<double> value) {
    _suggested = value;
    if (_use->isEnabled() != value.has_value())
        _use->setEnabled(value.has_value());
    if (_suggestion->text() == text)
        return false;
    _suggestion->setText(text);
    return true;
}
