#pragma once

#include "CliCommand.h"

#include <string>
#include <vector>

class MonitorDeadline;
class QTimer;

// monitor clarity|duration [--seconds N]: connects, starts the switch's polling worker for the
// reading and prints each reading as it arrives ("%.2f"; durations in seconds), until N seconds
// have passed since the readings started, an interrupt arrives or standard output is closed. Then
// it stops polling the way the wizard does (the clarity stream is switched off on the device) and
// closes the port. A dongle that goes away, or a device that does not start the readings, ends it
// with the reason on standard error and status 1.
//
// Clarity: every reading the worker gets is printed, also when they come faster than the main
// thread takes them (the switch keeps them for the command). Duration: the device reports the
// length of its last hum on every query, so a line is printed each time that value changes to a
// length above 0, one line per hum.
class MonitorCommand : public CliCommand {
    Q_OBJECT
public:
    using CliCommand::CliCommand;
    void start() override;
    void interrupt(int signalNumber) override;

    // How often the command looks whether standard output is still read: often enough that a
    // closed reader ends monitoring within a fraction of a second, rarely enough to cost nothing.
    static constexpr int outputWatchIntervalMs = 250;

    // The lines for a batch of clarity readings, each "%.2f" and a line feed.
    static std::string readingLines(const std::vector<double>& readings);

private:
    void beginPolling();
    void onPollingStateChanged();
    void watchStart();
    void watchOutput();
    void onClarity();
    void onDuration(double value);
    void onConnectionLost();
    void print(const std::string& lines);
    void requestStop();
    void endWithFailure(const std::string& text);
    static std::string notStartedText(CliOptions::Reading reading);

    QTimer* _startWatch = nullptr;
    QTimer* _outputWatch = nullptr;
    MonitorDeadline* _deadline = nullptr;
    bool _pollingBegun = false;   // the worker was started
    bool _pollingRunning = false; // the worker reported the reading it collects
    bool _stopping = false;
    bool _failed = false; // the reason of a failure is on standard error
    int _exitStatus = 0;
    double _lastDuration = 0.0;
};
