#include "CheckCommand.h"

#include "ConsoleOutput.h"
#include "QuorvellaneSwitch.h"
#include "SettingsAttributes.h"
#include "SettingsTextConversion.h"

namespace {

// "Name: " before a value.
std::string named(const char* attribute) {
    return std::string(attribute) + ": ";
}

const char* truth(bool value) {
    return value ? "true" : "false";
}

} // namespace

std::vector<std::string> CheckCommand::describeSettings(const QuorvellaneSwitch& device) {
    const QuorvellaneSwitch::keyList keys = device.outputKeys();
    return {
        named(SettingsAttributes::outputPath) + QuorvellaneSwitch::name(device.outputPath()),
        named(SettingsAttributes::outputMode) + QuorvellaneSwitch::name(device.outputMode()),
        named(SettingsAttributes::longOutputEnabled) + truth(device.longEnabled()),
        named(SettingsAttributes::shortOutputEnabled) + truth(device.shortEnabled()),
        named(SettingsAttributes::longOutputKey) + QuorvellaneSwitch::keyDisplayString(keys.longKey),
        named(SettingsAttributes::shortOutputKey) + QuorvellaneSwitch::keyDisplayString(keys.shortKey),
        named(SettingsAttributes::directOutputKey) + QuorvellaneSwitch::keyDisplayString(keys.directKey),
        named(SettingsAttributes::sensitivity) + SettingsTextConversion::formatNumber(device.clarity()),
        named(SettingsAttributes::cutoff) + SettingsTextConversion::formatNumber(device.cutoff()),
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
