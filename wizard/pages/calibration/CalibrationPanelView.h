#pragma once

#include "QuorvellanePanelView.h"
#include "QuorvellaneSwitch.h"
#include "ScaledSlider.h"

#include "ClarityHistory.h"
#include "Suggestions.h"

#include <QColor>
#include <QElapsedTimer>
#include <QWidget>

#include <chrono>
#include <optional>

class ClarityHistoryChart;
class HumLogView;
class IndicatorLight;
class LiveAccessibility;
class ProgressBar;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

class SpokenNotice;

// The calibration page: the clarity threshold and, in long/short mode, the short/long cutoff, set
// with sliders against live readings from the device. Under each slider: the history of the
// readings (every clarity reading of the last ten seconds, the last ten hums), and a suggested
// value worked out from what was recorded during this visit of the page, which a "Use" button
// moves the slider to. Live values reach assistive technology through LiveAccessibility, no more
// often than a screen reader can follow while readings run.
class CalibrationPanelView : public QWidget, public QuorvellanePanelView {
    Q_OBJECT
public:
    explicit CalibrationPanelView(QuorvellaneSwitch& quorvellane, QWidget* parent = nullptr);
    ~CalibrationPanelView() override;

    //: A page of the wizard, in the list of its pages.
    static constexpr const char* listTitle = QT_TRANSLATE_NOOP("WizardState", "Calibration");
    static ButtonOptions buttons(const QuorvellaneSwitch& quorvellane);
    ButtonOptions currentButtons() const override { return buttons(_quorvellane); }
    QWidget* firstControl() const override;
    QWidget* widget() override { return this; }

    // The rules of the indicators.
    static bool clarityLit(const QuorvellaneSwitch& quorvellane);
    static bool shortLit(const QuorvellaneSwitch& quorvellane);
    static bool longLit(const QuorvellaneSwitch& quorvellane);
    QColor shortButtonColor() const;

    static QString clarityText(float clarity);
    static QString cutoffText(float cutoff);

    // What "Show Clarity"/"Show Duration" (or their "Stop") do.
    void pollingButtonPressed(QuorvellaneSwitch::PollingState reading);
    // True while a polling worker is starting or stopping: both buttons are then disabled, so two
    // workers never run at once.
    bool workerInTransition() const;

    QPushButton* clarityButton() const { return _clarityButton; }
    QPushButton* durationButton() const { return _durationButton; }
    ScaledSlider* claritySlider() const { return _claritySlider; }
    ScaledSlider* cutoffSlider() const { return _cutoffSlider; }
    ProgressBar* clarityBar() const { return _clarityBar; }
    ProgressBar* durationBar() const { return _durationBar; }
    QLabel* clarityValue() const { return _clarityValue; }
    QLabel* cutoffValue() const { return _cutoffValue; }
    IndicatorLight* clarityLight() const { return _clarityLight; }
    IndicatorLight* shortLight() const { return _shortLight; }
    IndicatorLight* longLight() const { return _longLight; }
    QWidget* durationSection() const { return _durationSection; }
    ClarityHistoryChart* historyChart() const { return _historyChart; }
    QLabel* historyCaption() const { return _historyCaption; }
    QLabel* readingValue() const { return _readingValue; }
    QLabel* lastHumValue() const { return _lastHumValue; }
    HumLogView* humLog() const { return _humLog; }
    QLabel* thresholdSuggestion() const { return _thresholdSuggestion; }
    QLabel* cutoffSuggestion() const { return _cutoffSuggestion; }
    QPushButton* useThresholdButton() const { return _useThreshold; }
    QPushButton* useCutoffButton() const { return _useCutoff; }
    SpokenNotice* spokenNotice() const { return _spoken; }
    LiveAccessibility* liveAccessibility() const { return _live; }

    // What the suggestions say, from the readings of this visit.
    Suggestions::Threshold thresholdSuggestionNow() const { return _threshold; }
    Suggestions::Cutoff cutoffSuggestionNow() const { return _cutoff; }
    static QString thresholdSuggestionText(const Suggestions::Threshold& suggestion);
    static QString cutoffSuggestionText(const Suggestions::Cutoff& suggestion);

private:
    QWidget* buildClaritySection();
    QWidget* buildDurationSection();
    void begin(QuorvellaneSwitch::PollingState reading);
    void refresh();
    void watchTransition();
    void takeClarityReadings();
    void pollingStateSeen(QuorvellaneSwitch::PollingState state);
    void durationReported(double seconds);
    void updateThresholdSuggestion();
    void updateCutoffSuggestion();
    void updateHistoryCaption();

    QuorvellaneSwitch& _quorvellane;
    QPushButton* _clarityButton = nullptr;
    QPushButton* _durationButton = nullptr;
    ScaledSlider* _claritySlider = nullptr;
    ScaledSlider* _cutoffSlider = nullptr;
    ProgressBar* _clarityBar = nullptr;
    ProgressBar* _durationBar = nullptr;
    QLabel* _clarityValue = nullptr;
    QLabel* _cutoffValue = nullptr;
    IndicatorLight* _clarityLight = nullptr;
    IndicatorLight* _shortLight = nullptr;
    IndicatorLight* _longLight = nullptr;
    QWidget* _durationSection = nullptr;
    QTimer* _transitionTimer = nullptr;
    QPushButton* _refocus = nullptr;
    bool _starting = false;
    bool _stopping = false;

    ClarityHistoryChart* _historyChart = nullptr;
    QLabel* _historyCaption = nullptr;
    QLabel* _readingValue = nullptr;
    QLabel* _lastHumValue = nullptr;
    QTimer* _readingTimer = nullptr;
    QElapsedTimer _readingShown;
    HumLogView* _humLog = nullptr;
    QLabel* _thresholdSuggestion = nullptr;
    QLabel* _cutoffSuggestion = nullptr;
    QPushButton* _useThreshold = nullptr;
    QPushButton* _useCutoff = nullptr;
    SpokenNotice* _spoken = nullptr;
    LiveAccessibility* _live = nullptr;
    int _chartSource = -1;
    int _humLogSource = -1;
    int _thresholdSource = -1;

    // The readings of the visit for the suggestions, on a time axis without the pauses between
    // runs (each run continues where the one before ended).
    ClarityHistory _visit{120.0, 120.0};
    std::chrono::steady_clock::time_point _epoch;
    std::optional<double> _runStart; // seconds since _epoch of the run's first reading
    double _visitOffset = 0.0;
    double _suggestedAt = -1.0; // visit time of the last threshold suggestion
    QuorvellaneSwitch::PollingState _seenState = QuorvellaneSwitch::PollingState::none;
    bool _lost = false;
    int _durationReports = 0; // of the current duration run
    Suggestions::Threshold _threshold;
    Suggestions::Cutoff _cutoff;
    bool _thresholdSpoken = false;
    bool _cutoffSpoken = false;
};
