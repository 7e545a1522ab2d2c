#include "TrialWords.h"

#include "OutputPanelView.h"
#include "ShownNumbers.h"

TrialOutputs TrialWords::outputsOf(const QuorvellaneSettings& s) {
    return TrialOutputs{s.outputMode == QuorvellaneModelTypes::OutputMode::Direct, s.shortEnabled, s.longEnabled,
                        static_cast<double>(s.cutoff)};
}

QString TrialWords::outputName(TrialHum::Output output, const QuorvellaneSettings& s) {
    using Path = QuorvellaneModelTypes::OutputPath;
    if (s.outputPath == Path::Switch) {
        if (output == TrialHum::Output::shortOutput)
            //: What a hum triggers on the Switch Output: the device's first switch jack.
            return tr("switch jack #1");
        //: What a hum triggers on the Switch Output: the device's second switch jack.
        return tr("switch jack #2");
    }
    switch (output) {
    case TrialHum::Output::shortOutput:
        return OutputPanelView::shownKeyName(s.outputKeys.shortKey);
    case TrialHum::Output::longOutput:
        return OutputPanelView::shownKeyName(s.outputKeys.longKey);
    case TrialHum::Output::direct:
        break;
    }
    return OutputPanelView::shownKeyName(s.outputKeys.directKey);
}

QString TrialWords::humLine(const TrialHum& hum, const QuorvellaneSettings& s, bool keyArrived) {
    const QString length = ShownNumbers::seconds(hum.seconds);
    const QString what = outputName(hum.output, s);
    QString line;
    if (hum.output == TrialHum::Output::direct)
        //: A hum the device detected in direct mode: %1 its length ("0.80s"), %2 what it triggers
        //: ("switch jack #2", "F1").
        line = tr("Hum of %1: %2").arg(length, what);
    else if (!hum.outputOn && hum.isShort)
        //: A short hum the device detected: %1 its length; the short output is off, nothing happens.
        line = tr("Hum of %1, short: the short output is off").arg(length);
    else if (!hum.outputOn)
        //: A long hum the device detected: %1 its length; the long output is off, nothing happens.
        line = tr("Hum of %1, long: the long output is off").arg(length);
    else if (hum.isShort)
        //: A short hum the device detected: %1 its length ("0.80s"), %2 what it triggers ("Space",
        //: "switch jack #1").
        line = tr("Hum of %1, short: %2").arg(length, what);
    else
        //: A long hum the device detected: %1 its length ("1.60s"), %2 what it triggers ("Enter",
        //: "switch jack #2").
        line = tr("Hum of %1, long: %2").arg(length, what);
    if (keyArrived)
        //: Added to a hum's line when the key the device typed reached this computer; %1 the line.
        line = tr("%1 (the key arrived at this computer)").arg(line);
    return line;
}

QString TrialWords::title() {
    //: The heading of the trial on the summary page.
    return tr("Try the new settings");
}

QString TrialWords::tryButton() {
    //: The summary page's button that starts a trial of the settings just programmed.
    return tr("Try it");
}

QString TrialWords::keepButton() {
    return tr("Keep these settings");
}

QString TrialWords::goBackButton() {
    return tr("Go back to the earlier settings");
}

QString TrialWords::listening(bool protecting) {
    if (protecting)
        //: While the trial runs with switch access on.
        return tr("Hum now: each hum the Quorvellane detects is shown here. Without a hum the earlier "
                  "settings come back by themselves.");
    //: While the trial runs without switch access: a helper decides.
    return tr("Hum now: each hum the Quorvellane detects is shown here.");
}

QString TrialWords::keepWhenHummed() {
    //: "Keep these settings" is the button; it appears once the device detected a hum.
    return tr("Keep these settings is offered once the Quorvellane has detected a hum.");
}

QString TrialWords::secondsLeft(int seconds) {
    //: The trial's countdown: %1 the whole seconds left before the earlier settings come back.
    return tr("Earlier settings back in: %1 s").arg(seconds);
}

QString TrialWords::spokenSecondsLeft(int seconds) {
    //: Spoken at 60, 30 and 10 seconds left of the trial; %1 the seconds.
    return tr("%1 seconds left before the earlier settings come back.").arg(seconds);
}

QString TrialWords::helperPresent() {
    //: Said when a helper's mouse or keyboard stopped the trial's countdown.
    return tr("A helper is here: the countdown has stopped. Keep these settings or go back to the "
              "earlier ones.");
}

QString TrialWords::otherDevice() {
    //: Said when another Quorvellane was connected during the trial.
    return tr("Another Quorvellane was connected: the countdown has stopped and nothing is programmed "
              "back by itself.");
}

QString TrialWords::noHumCame() {
    //: Said when the trial's countdown ran out.
    return tr("No hum came: the earlier settings are being programmed back.");
}

QString TrialWords::returned() {
    return tr("The earlier settings are back on the Quorvellane.");
}

QString TrialWords::returnFailed() {
    return tr("The earlier settings could not be programmed back.");
}

QString TrialWords::kept() {
    return tr("The new settings are kept.");
}

QString TrialWords::notSameDevice() {
    //: Said when the countdown ran out but the Quorvellane connected is not the one the trial ran on.
    return tr("The Quorvellane connected is not the one the trial ran on: nothing was programmed back.");
}
