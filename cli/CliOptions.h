#pragma once

#include <optional>
#include <string>

// What one run of quorvellane-cli was asked to do, as the argument parser understood it.
struct CliOptions {
    enum class Command { help, version, list, read, program, monitor, check, setupAccess, backups, sheet };
    enum class Reading { clarity, duration };

    Command command = Command::help;
    // Only this node (--port), or dongles looked for in this directory (--dev-dir) instead of /dev/.
    // Absolute paths: a relative one on the command line is taken from the working directory.
    std::optional<std::string> port;
    std::optional<std::string> devDir;
    // Diagnostic lines go to standard error instead of nowhere.
    bool verbose = false;

    // read: the settings file to write; empty or "-" means standard output. program, check: the
    // settings file to use. The bytes of the command line as they are: a file name need not be
    // UTF-8, and it is passed on and printed unchanged.
    std::string file;

    // sheet: the settings sheet (a PDF) to write, from the settings file `file`. The bytes of the
    // command line as they are.
    std::string output;

    // monitor: which reading, and for how long (none: until interrupted).
    Reading reading = Reading::clarity;
    std::optional<double> seconds;

    // program: no backup of the settings the device holds before it is programmed.
    bool noBackup = false;

    // setup-access: print the rule and the commands instead of writing and running them.
    bool dryRun = false;

    // read writes to standard output.
    bool writesToStandardOutput() const { return file.empty() || file == "-"; }
};
