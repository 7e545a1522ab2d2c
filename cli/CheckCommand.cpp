/*
 * Loads one settings file into the switch object and prints its values on the calling thread;
 * every path through start() ends the command before it returns, so no later callback is involved.
 */
#include "CheckCommand.h"

#include "ConsoleOutput.h"
#include "QuorvellaneSwitch.h"
#include "SettingsAttributeTable.h"

// Each attribute as "Name: value", with the value spelled as the settings file spells it.
std::vector<std::string> CheckCommand::describeSettings(const QuorvellaneSwitch& device) {
    std::vector<std::string> lines;
    for (const SettingsAttribute& attribute : SettingsAttributeTable::attributes())
        lines.push_back(std::string(attribute.name) + ": " + attribute.text(device.settings()).toStdString());
    return lines;
}

void CheckCommand::start() {
    if (!_device.loadXML(_options.file)) {
        fail(_device.lastError(), "The settings file could not be loaded.");
        return;
    }
    for (const std::string& line : describeSettings(_device)) {
        // Ending at the first failed write gives status 1, so a list that was cut off is not
        // reported as success.
        if (!ConsoleOutput::result(line)) {
            ConsoleOutput::message("Could not write to standard output.");
            finish(1);
            return;
        }
    }
    finish(0);
}
