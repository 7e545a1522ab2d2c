#pragma once

#include "QuorvellaneSettings.h"
#include "TrialHum.h"

#include <QCoreApplication>
#include <QString>

// The words of the trial of new settings: each hum the device detects, the countdown and how the
// trial ended, in the shown language.
class TrialWords {
    Q_DECLARE_TR_FUNCTIONS(TrialWords)
public:
    // What the programmed settings make of hums (the mode, the outputs on, the cutoff).
    static TrialOutputs outputsOf(const QuorvellaneSettings& settings);
    // The output a hum triggers in the wizard's words: "switch jack #1", or the key ("Space", "~1").
    static QString outputName(TrialHum::Output output, const QuorvellaneSettings& settings);
    // A hum's line: its length, short or long (not in direct mode), and what it triggers or that
    // its output is off; `keyArrived`: the key it typed reached this computer.
    static QString humLine(const TrialHum& hum, const QuorvellaneSettings& settings, bool keyArrived);

    static QString title();
    static QString tryButton();
    static QString keepButton();
    static QString goBackButton();
    static QString listening(bool protecting);
    static QString keepWhenHummed();
    static QString secondsLeft(int seconds);
    static QString spokenSecondsLeft(int seconds);
    static QString helperPresent();
    static QString otherDevice();
    static QString noHumCame();
    static QString returned();
    static QString returnFailed();
    static QString kept();
    static QString notSameDevice();
};
