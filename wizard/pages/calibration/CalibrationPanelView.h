#pragma once

#include "CalibrationSection.h"
#include "ClarityFeed.h"
#include "PageContext.h"
#include "QuorvellanePanelView.h"
#include "QuorvellaneSwitch.h"
#include "ScaledSlider.h"

#include "ClarityHistory.h"
#include "HumDetector.h"
#include "Suggestions.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class ClarityHistoryChart;
class HumAccess;
class HumLogView;
class IndicatorLight;
class LiveAccessibility;
class ProgressBar;
class SideBySideLayout;
class QLabel;
class QPushButton;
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
    // Alone (with a clarity feed of its own), or in the wizard, where hum access may run the
    // clarity readings in the background: the chart then shows them without Show Clarity, and the
    // row stays (see buttons).
    explicit CalibrationPanelView(QuorvellaneSwitch& quorvellane, QWidget* parent = nullptr);
    CalibrationPanelView(const PageContext& context, QWidget* parent = nullptr);
    ~CalibrationPanelView() override;

    //: A page of the wizard, in the list of its pages.
    static constexpr const char* listTitle = QT_TRANSLATE_NOOP("WizardState", "Calibration");
    // No buttons while the page's own readings run; background readings leave them.
    static ButtonOptions buttons(const QuorvellaneSwitch& quorvellane);
    ButtonOptions currentButtons() const override { return buttons(_quorvellane); }
    QWidget* firstControl() const override;
    QWidget* widget() override { return this; }
    // While readings run the row shows no buttons: Esc stops the readings, and the row says so.
    bool escapeWithoutRow() override;
    QString rowNote() const override;
    static QString stopToGoOnText();

    // The rules of the indicators.
    static bool clarityLit(const QuorvellaneSwitch& quorvellane);
    static bool shortLit(const QuorvellaneSwitch& quorvellane);
    static bool longLit(const QuorvellaneSwitch& quorvellane);
    QColor shortButtonColor() const;

    static QString clarityText(float clarity);
    static QString cutoffText(float cutoff);

    // What "Show Clarity"/"Show Duration" (or their "Stop") do.
    void pollingButtonPressed(QuorvellaneSwitch::PollingState reading);
    // The dongle is back after it went away while `reading` ran: those readings start again,
    // unless others run or are starting or stopping by now.
    void resumeReadings(QuorvellaneSwitch::PollingState reading) override;
    // True while a polling worker is starting or stopping: both buttons are then disabled, so two
    // workers never run at once.
    bool workerInTransition() const;

    // The two sections: the clarity threshold's and, in long/short mode, the cutoff's.
    CalibrationSection* claritySection() const { return _clarity; }
    CalibrationSection* durationSection() const { return _duration; }
    // Whether the two stand side by side now (else one above the other).
    bool sectionsSideBySide() const;
    // The page takes the window's whole width: its two sections stand side by side where there is
    // room.
    bool fillsTheWidth() const override { return true; }
    QPushButton* clarityButton() const { return _clarity->startButton(); }
    QPushButton* durationButton() const { return _duration->startButton(); }
    ScaledSlider* claritySlider() const { return _clarity->slider(); }
    ScaledSlider* cutoffSlider() const { return _duration->slider(); }
    ProgressBar* clarityBar() const { return _clarity->bar(); }
    ProgressBar* durationBar() const { return _duration->bar(); }
    QLabel* clarityValue() const { return _clarity->valueLabel(); }
    QLabel* cutoffValue() const { return _duration->valueLabel(); }
    IndicatorLight* clarityLight() const { return _clarity->light(0); }
    IndicatorLight* shortLight() const { return _duration->light(0); }
    IndicatorLight* longLight() const { return _duration->light(1); }
    ClarityHistoryChart* historyChart() const { return _historyChart; }
    QLabel* historyCaption() const { return _clarity->caption(); }
    QLabel* readingValue() const { return _clarity->readingLine(); }
    QLabel* lastHumValue() const { return _duration->readingLine(); }
    HumLogView* humLog() const { return _humLog; }
    // Under the hum log while hum access is on: whose hums the log shows, and while the device's
    // own readings run, when they end (hidden while empty).
    QLabel* humLogNote() const { return _duration->caption(); }
    QLabel* thresholdSuggestion() const { return _clarity->suggestionLabel(); }
    QLabel* cutoffSuggestion() const { return _duration->suggestionLabel(); }
    QPushButton* useThresholdButton() const { return _clarity->useButton(); }
    QPushButton* useCutoffButton() const { return _duration->useButton(); }
    // Why the clarity readings, or the readings of the hums' lengths, did not start.
    QLabel* clarityFailure() const { return _clarity->failureLine(); }
    QLabel* durationFailure() const { return _duration->failureLine(); }
    SpokenNotice* spokenNotice() const { return _spoken; }
    LiveAccessibility* liveAccessibility() const { return _live; }

    // With hum access on, the device's own hum lengths ("Show Duration") end by themselves after
    // this many new hums or this long: a hum cannot stop them while they run. Tests shorten the
    // time.
    static constexpr int durationRunHums = 10;
    static constexpr std::chrono::seconds durationRunTime{30};
    void setDurationRunTime(std::chrono::milliseconds time);

    // What the suggestions say, from the readings of this visit.
    Suggestions::Threshold thresholdSuggestionNow() const { return _threshold; }
    Suggestions::Cutoff cutoffSuggestionNow() const { return _cutoff; }
    static QString thresholdSuggestionText(const Suggestions::Threshold& suggestion);
    static QString cutoffSuggestionText(const Suggestions::Cutoff& suggestion);

private:
    CalibrationSection::Setup claritySetup();
    CalibrationSection::Setup durationSetup();
    void addLiveValues();
    void begin(QuorvellaneSwitch::PollingState reading);
    void refresh();
    bool refreshTransition(QuorvellaneSwitch::PollingState state);
    void refreshButtons(QuorvellaneSwitch::PollingState state, bool transition);
    void refreshSettings();
    void refreshReadings(QuorvellaneSwitch::PollingState state);
    void refreshReadingLine(QuorvellaneSwitch::PollingState state);
    void refreshCharts();
    void watchTransition();
    CalibrationPanelView(QuorvellaneSwitch& quorvellane, ClarityFeed* feed, HumAccess* humAccess,
                         QWidget* parent);
    void takeClarityReadings(const ClarityFeed::Batch& readings);
    // Whether the readings that run are hum access's, in the background.
    bool backgroundReadings() const;
    bool humAccessButtonPressed(QuorvellaneSwitch::PollingState reading);
    void releaseHumAccess();
    // Until the readings give a suggestion of their own: the hum level hum access learned, as the
    // first suggestion for the threshold. False when hum access knows none.
    bool showHumAccessSuggestion();
    void pollingStateSeen(QuorvellaneSwitch::PollingState state);
    void durationReported(double seconds);
    void readingsNotStarted(QuorvellaneSwitch::PollingState reading, const Problem& problem);
    void updateThresholdSuggestion();
    void updateCutoffSuggestion();
    void updateHistoryCaption();
    // With hum access on (CalibrationPanelHums.cpp): the hums measured in its readings, and the
    // device's own readings that end by themselves.
    void connectHumAccess();
    void measureHums(const std::vector<ClaritySample>& samples);
    bool measuresHums() const;
    void humLogged(double seconds);
    void refreshHumLogNote(QuorvellaneSwitch::PollingState state);
    static QString heldRunText();
    void heldRunSeen(QuorvellaneSwitch::PollingState before, QuorvellaneSwitch::PollingState state);
    void deviceHumLogged();
    void endHeldRun();

    QuorvellaneSwitch& _quorvellane;
    // The container's (or the page's own when alone); they may go before the page as the window
    // closes.
    QPointer<ClarityFeed> _feed;
    QPointer<HumAccess> _humAccess; // none alone
    bool _holdsHumAccess = false; // the page's own readings hold hum access's back
    HumDetector _measured;         // the hums in hum access's readings, against the slider's threshold
    QTimer* _heldRunTimer = nullptr; // ends the device's own readings while they hold hum access back
    int _heldRunHums = 0;          // new hums of that run
    CalibrationSection* _clarity = nullptr;
    CalibrationSection* _duration = nullptr;
    SideBySideLayout* _sections = nullptr;
    ClarityHistoryChart* _historyChart = nullptr;
    HumLogView* _humLog = nullptr;
    QTimer* _transitionTimer = nullptr;
    QPushButton* _refocus = nullptr;
    bool _starting = false;
    bool _stopping = false;

    QTimer* _readingTimer = nullptr;
    QElapsedTimer _readingShown;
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
