#pragma once

#include "ScaledSlider.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class IndicatorLight;
class ProgressBar;
class QLabel;
class QPushButton;

// One part of the calibration page: a setting set with a slider against live readings. Its heading
// with what to do, the button that starts and stops the readings, the slider, the bar of the
// reading with a line of text under it, the setting's value with the lights under it, the chart of
// what was read (with a caption under it, where the chart has one), and the suggested value with a
// "Use" button that moves the slider there. The page gives each section its words, names and
// scale, and tells it what to show; the section keeps nothing of the readings.
class CalibrationSection : public QWidget {
    Q_OBJECT
public:
    // A lamp under the setting's value: its subject ("SHORT indicator"), the word shown beside it
    // (none: the lamp alone) and what lit and not lit mean, spoken after the state (none: nothing).
    struct Light {
        QString subject;
        QString word;
        QString whenLit;
        QString whenNotLit;
    };
    // The object names the parts are found by.
    struct ObjectNames {
        const char* button = "";
        const char* value = "";
        const char* reading = "";
        const char* caption = "";
        const char* suggestion = "";
        const char* use = "";
        const char* failure = "";
    };
    struct Setup {
        QString heading;     // "Clarity:"
        QString description; // beside the heading
        QString startText;   // the button while no readings run; also its accessible name then
        QString stopText;    // the button while they run
        QString stopName;    // its accessible name then
        SliderScale scale;
        QString sliderName;
        // What a switch user's Lower and Higher move the slider by, then Finer's step, in the
        // numbers the page shows.
        double scanStep = 1.0;
        double scanFineStep = 0.1;
        double barMaximum = 1.0;
        QString barName;
        std::function<QString(double)> barText; // the bar's value as the page shows it
        QString readingName;                    // the line under the bar
        // A line that changes with every reading keeps the size of the widest text it has shown, so
        // its changes do not lay out the page again.
        bool readingKeepsItsSize = false;
        std::vector<Light> lights;
        std::function<QWidget*(QWidget* parent)> chart;
        bool caption = false;
        QString useText;
        QString useName;
        ObjectNames objectNames;
    };

    CalibrationSection(const Setup& setup, QWidget* parent = nullptr);

    QPushButton* startButton() const { return _button; }
    ScaledSlider* slider() const { return _slider; }
    ProgressBar* bar() const { return _bar; }
    QLabel* readingLine() const { return _reading; }
    QLabel* valueLabel() const { return _value; }
    IndicatorLight* light(size_t index) const { return _lights.at(index); }
    const std::vector<IndicatorLight*>& lights() const { return _lights; }
    QWidget* chart() const { return _chart; }
    QLabel* caption() const { return _caption; } // null where the chart has none
    QLabel* suggestionLabel() const { return _suggestion; }
    QPushButton* useButton() const { return _use; }
    // Under the button and the bar: why the readings asked for did not start (hidden while empty).
    QLabel* failureLine() const { return _failure; }

    // Whether readings of this section run: the button's label and accessible name.
    void showRunning(bool running);
    // The setting as the model holds it, and as the page shows it.
    void showSetting(float value, const QString& text);
    // The reading's bar and its mark (the setting, on the bar's scale).
    void showReading(double value, double mark);
    void showReadingLine(const QString& text);
    // Why the readings did not start; empty hides the line.
    void showFailure(const QString& text);
    // The suggestion's words and the value "Use" moves the slider to (none: "Use" is off). True
    // when the words changed.
    bool showSuggestion(const QString& text, std::optional<double> value);
    std::optional<double> suggestedValue() const { return _suggested; }

signals:
    void startPressed();
    // The user moved the slider: the setting's new value, as the model holds it.
    void settingMoved(float value);

private:
    QLayout* buildHeading(const Setup& setup);
    QLayout* buildControls(const Setup& setup);
    QLayout* buildValueColumn(const Setup& setup);
    QLayout* buildHistory(const Setup& setup);

    QString _startText;
    QString _stopText;
    QString _stopName;
    bool _readingKeepsItsSize = false;
    QPushButton* _button = nullptr;
    ScaledSlider* _slider = nullptr;
    ProgressBar* _bar = nullptr;
    QLabel* _reading = nullptr;
    QLabel* _value = nullptr;
    std::vector<IndicatorLight*> _lights;
    QWidget* _chart = nullptr;
    QLabel* _caption = nullptr;
    QLabel* _suggestion = nullptr;
    QPushButton* _use = nullptr;
    QLabel* _failure = nullptr;
    std::optional<double> _suggested;
};
