#pragma once

#include "CliCommand.h"

#include <string>
#include <vector>

class QuorvellaneSwitch;

// check FILE: loads the settings file into the (unconnected) switch exactly as the wizard does and
// prints its nine values, one "Name: value" line each, in the file's attribute order. Talks to no
// device.
class CheckCommand : public CliCommand {
    Q_OBJECT
public:
    using CliCommand::CliCommand;
    void start() override;

    // The nine lines for the switch's current settings.
    static std::vector<std::string> describeSettings(const QuorvellaneSwitch& device);
};
