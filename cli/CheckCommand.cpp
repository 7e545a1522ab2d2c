#include "CheckCommand.h"

#include "ConsoleOutput.h"
#include "QuorvellaneSwitch.h"
#include "SettingsTextConversion.h"

namespace {

const char* truth(bool value) {
    return value ? "true" : "false";
}

} // namespace

std::vector<std::string> CheckCommand::describeSettings(const QuorvellaneSwitch& device) {
    const QuorvellaneSwitch::keyList keys = device.outputKeys();
    return {
        std::string("OutputPath: ") + QuorvellaneSwitch::name(device.outputPath()),
        std::string("OutputMode: ") + QuorvellaneSwitch::name(device.outputMode()),
        std::string("LongOutputEnabled: ") + truth(device.longEnabled()),
        std::string("ShortOutputEnabled: ") + truth(device.shortEnabled()),
        "LongOutputKey: " + QuorvellaneSwitch::keyDisplayString(keys.longKey),
        "ShortOutputKey: " + QuorvellaneSwitch::keyDisplayString(keys.shortKey),
        "DirectOutputKey: " + QuorvellaneSwitch::keyDisplayString(keys.directKey),
        "Sensitivity: " + SettingsTextConversion::formatNumber(device.clarity()),
        "Cutoff: " + SettingsTextConversion::formatNumber(device.cutoff()),
    };
}

void CheckCommand::start() {
    if (!_device.loadXML(_options.file)) {
        fail(_device.lastError(), "The settings file could not be loaded.");
        return;
    }
    for (const std::string& line : describeSettings(_device)) {
        if (!ConsoleOutput::result(line)) {
            ConsoleOutput::message("Could not write to standard output.");
            finish(1);
            return;
        }
    }
    finish(0);
}
