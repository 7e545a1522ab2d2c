#pragma once

#include "CliCommand.h"

class QTimer;

// monitor clarity|duration [--seconds N]: connects, starts the switch's polling worker for the
// reading and prints each reading as it is published ("%.2f"; durations in seconds), until N
// seconds have passed since the readings started or an interrupt arrives. Then it stops polling
// the way the wizard does (the clarity stream is switched off on the device) and closes the port.
//
// Clarity: every reading published while polling runs is printed. Duration: the device reports the
// length of its last hum on every query, so a line is printed each time that value changes to a
// length above 0, one line per hum.
class MonitorCommand : public CliCommand {
    Q_OBJECT
public:
    using CliCommand::CliCommand;
    void start() override;
    void interrupt(int signalNumber) override;

private:
    void beginPolling();
    void onPollingStateChanged();
    void watchStart();
    void onClarity(double value);
    void onDuration(double value);
    void print(double value);
    void requestStop();
    void endWithFailure(const std::string& text);

    QTimer* _startWatch = nullptr;
    bool _pollingBegun = false;   // the worker was started
    bool _pollingRunning = false; // the worker reported the reading it collects
    bool _stopRequested = false;
    bool _stopping = false;
    int _exitStatus = 0;
    double _lastDuration = 0.0;
};
