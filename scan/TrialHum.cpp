/*
 * Picks the output one hum triggers, testing direct mode before length, and copies whether it is
 * on.
 */
#include "TrialHum.h"

#include "HumLog.h"

TrialHum TrialHum::of(double seconds, const TrialOutputs& outputs) {
    TrialHum hum;
    hum.seconds = seconds;
    hum.isShort = HumLog::isShort(seconds, outputs.cutoffSeconds);
    if (outputs.direct) {
        hum.output = Output::direct;
        // TrialOutputs has no switch for the direct output.
        hum.outputOn = true;
    } else if (hum.isShort) {
        hum.output = Output::shortOutput;
        hum.outputOn = outputs.shortOn;
    } else {
        hum.output = Output::longOutput;
        hum.outputOn = outputs.longOn;
    }
    return hum;
}
