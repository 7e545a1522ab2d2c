#pragma once

#include "CliOptions.h"

#include <optional>
#include <string>
#include <vector>

// The outcome of parsing the command line: the options, or the reason they make no sense.
struct CliParseResult {
    std::optional<CliOptions> options;
    std::string error; // set exactly when options is empty
};

// Turns the arguments of quorvellane-cli (without the program name) into CliOptions. Global
// options may stand before or after the command; "--" ends the options, so a file whose name
// starts with "-" can still be given. Option values may follow as the next argument or after "=".
class CliArgumentParser {
public:
    static CliParseResult parse(const std::vector<std::string>& arguments);

    // The usage text, printed with every usage error and by --help.
    static std::string usageText();

    // The longest --seconds accepted: 31 days, so that a monitor left running for weeks is still a
    // choice while a slip of the finger (an extra few zeros) is caught.
    static constexpr double maxSeconds = 31.0 * 24 * 60 * 60;
};
