#pragma once

#include "DiscoveryOptions.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Reads --port and --dev-dir off a command line, for the wizard and quorvellane-cli alike: both take
// the same forms ("--port PATH" or "--port=PATH") and refuse the same mistakes in the same words.
//
// A program with options of its own offers each of its arguments to take() as it walks them, and
// calls finish() when the walk is done. parse() walks a whole command line for a program that reads
// its other options elsewhere.
class DiscoveryOptionParser {
public:
    // Takes args[index] with its value when it is --port or --dev-dir, and leaves index on the last
    // argument taken. Returns false, taking nothing, for any other argument. A missing value or an
    // option given twice makes failed() true and error() says which.
    bool take(const std::vector<std::string>& args, std::size_t& index);

    // Checks what was taken: --port and --dev-dir not together, neither of them empty. A relative
    // path is then taken from the working directory ("d" becomes "/home/anna/d"); nothing is
    // resolved, so a link keeps its own name. Returns nothing when the options make no sense (then
    // error() says why), also after a fault of take().
    std::optional<DiscoveryOptions> finish();

    bool failed() const { return !_error.empty(); }
    const std::string& error() const { return _error; }

    struct Result {
        std::optional<DiscoveryOptions> options;
        std::string error; // set exactly when options is empty
    };

    // Takes every --port and --dev-dir of args (without the program name) up to a "--", passes over
    // every other argument, and finishes. For a program whose other options carry no value.
    static Result parse(const std::vector<std::string>& args);

private:
    DiscoveryOptions _taken;
    std::string _error;
};
