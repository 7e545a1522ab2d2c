#pragma once

#include "CliOptions.h"

#include <memory>

class CliCommand;
class QuorvellaneSwitch;
class SignalNotifier;

// Runs one command of quorvellane-cli: routes the diagnostic lines (dropped, or to standard error
// with --verbose), points discovery where the options say, turns SIGINT, SIGTERM and SIGHUP into
// an orderly stop (SIGHUP only when it was not ignored at start, as under nohup), and runs the
// event loop until the command has finished. Create it after the
// QCoreApplication, on the main thread.
class CliRunner {
public:
    explicit CliRunner(CliOptions options);
    ~CliRunner();
    CliRunner(const CliRunner&) = delete;
    CliRunner& operator=(const CliRunner&) = delete;

    // The command's exit status.
    int exec();

private:
    CliOptions _options;
    std::unique_ptr<SignalNotifier> _signals;
    // Declared before the switch, so the command outlives it: the switch's destructor runs what its
    // background tasks posted last, and that work may still reach the command.
    std::unique_ptr<CliCommand> _command;
    std::unique_ptr<QuorvellaneSwitch> _device;
};
