#pragma once

#include "QuorvellaneModelTypes.h"

// The nine values that a settings file holds, as the switch keeps them (standard C++, so that the
// device conversation can use it without Qt). A default value carries the switch's initial
// settings.
struct QuorvellaneSettings {
    using OutputPath = QuorvellaneModelTypes::OutputPath;
    using OutputMode = QuorvellaneModelTypes::OutputMode;
    using keyList = QuorvellaneModelTypes::keyList;

    OutputPath outputPath = OutputPath::Switch;
    OutputMode outputMode = OutputMode::Direct;
    bool longEnabled = true;
    bool shortEnabled = false;
    keyList outputKeys{};
    float clarity = QuorvellaneModelTypes::defaultClarity;
    float cutoff = QuorvellaneModelTypes::defaultCutoff;

    friend bool operator==(const QuorvellaneSettings&, const QuorvellaneSettings&) = default;
};
