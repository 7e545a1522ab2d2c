#pragma once

#include <cstdint>

// What a hum the device detected during a trial does with the programmed settings, without Qt:
// short or long by the programmed cutoff (the SHORT light's rule, HumLog::isShort), the output it
// triggers and whether that output is on. In direct mode every hum triggers the direct output,
// whatever its length. The wizard puts it in words.
struct TrialOutputs {
    bool direct = false;
    bool shortOn = true;
    bool longOn = true;
    double cutoffSeconds = 1.5;
};

struct TrialHum {
    enum class Output : std::uint8_t { shortOutput, longOutput, direct };

    double seconds = 0.0;
    bool isShort = true;
    Output output = Output::shortOutput;
    bool outputOn = true; // false: the output this hum would trigger is off; nothing happens

    static TrialHum of(double seconds, const TrialOutputs& outputs);
};
