#pragma once

#include "ClarityHistory.h"
#include "HumDetector.h"
#include "HumProfiles.h"

#include <QDialog>

#include <deque>
#include <optional>
#include <vector>

class ClarityHistoryChart;
class LiveAccessibility;
class QLabel;
class QPushButton;
class SpokenNotice;
class WrappedLabel;

// The learning step of hum access, a window beside the wizard's (not modal, so that the wizard
// stays usable by keyboard and mouse): the person hums three times with a pause after each (for
// two switches then three long hums), the clarity chart shows the readings as they come, and
// HumLearning finds the hum level (and the cutoff) from them. What it found is said, and one more
// hum at that level, heard whole by a HumDetector with the scanning's acceptance time, confirms
// it. A profile learned before on this device is offered first: one hum at its level keeps it.
//
// The readings are handed in by whoever runs them, on the pages' 0-10 scale with their times;
// the step follows the readings' clock alone (no timer), and works out what they give at most
// every `evaluationInterval` seconds of readings and as each long hum ends. Every instruction and
// finding is shown in the main text and spoken.
class HumLearningDialog : public QDialog {
    Q_OBJECT
public:
    enum class Step {
        keeping,    // the earlier profile is offered: a hum keeps it
        shortHums,  // three hums (for two switches: the short ones)
        longHums,   // two switches: three long hums
        confirming, // found: one more hum confirms it
        done,       // learned, or closed
    };

    HumLearningDialog(bool twoSwitches, std::optional<HumProfile> earlier, QWidget* parent);

    void addReadings(const std::vector<ClaritySample>& samples);
    // The readings are paused (programming, an unplug…): the dialog says `why`; empty: running
    // again. A hum under way when they paused does not count.
    void setPaused(const QString& why);
    // Starts learning from the first hum again (the Learn Again button).
    void learnAgain();

    Step step() const { return _step; }
    // What the main text says now, what the progress line says, what the paused line says.
    QString instruction() const;
    QString progress() const;
    QString pausedText() const { return _paused; }
    // What the learning found, while it waits for the confirming hum.
    std::optional<HumProfile> proposal() const { return _proposal; }
    ClarityHistoryChart* chart() const { return _chart; }
    QPushButton* learnAgainButton() const { return _learnAgain; }
    QPushButton* closeButton() const { return _close; }
    // The line the screen reader was given last.
    QString spokenText() const;

    // Seconds of readings between two looks at what they give.
    static constexpr double evaluationInterval = 0.2;

signals:
    // The profile to use: confirmed by one more hum, or the earlier one kept by a hum.
    void learned(const HumProfile& profile);
    void closedWithoutLearning();

public slots:
    // Esc, Close and the window's close button: the step ends without a profile.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void take(const ClaritySample& sample);
    void evaluate(double now);
    void evaluateShortHums();
    void evaluateLongHums();
    void tooClose();
    void startLongHums(double level);
    void restartLongHums();
    void restartLearning();
    void propose(const HumLearning::Findings& found);
    void heard(const HumEvent& event);
    void finish(const HumProfile& profile);
    void listenAt(double level, std::optional<double> cutoff);
    void setInstruction(const QString& text);
    void setProgress(int heard);
    void fitIntoScreen();

    QString startText() const;
    QString offerText(const HumProfile& earlier) const;
    QString foundText(const HumProfile& profile) const;

    bool _twoSwitches;
    std::optional<HumProfile> _earlier;
    Step _step = Step::shortHums;
    HumLearning _short;                     // the first three hums
    HumLearning _all;                       // two switches: the short and the long hums
    std::deque<ClaritySample> _shortReadings; // two switches: the readings of the short hums
    HumDetector _listener; // the hums that keep, count as long, or confirm
    int _longHeard = 0;
    int _shownHeard = -1;
    std::optional<HumProfile> _proposal;
    double _evaluatedAt = 0.0;
    bool _evaluatedOnce = false;
    QString _paused;
    bool _fitting = false;

    WrappedLabel* _instruction = nullptr;
    WrappedLabel* _progress = nullptr;
    WrappedLabel* _pausedLine = nullptr;
    ClarityHistoryChart* _chart = nullptr;
    QPushButton* _learnAgain = nullptr;
    QPushButton* _close = nullptr;
    SpokenNotice* _spoken = nullptr;
    LiveAccessibility* _live = nullptr;
    int _chartSource = -1;
};
