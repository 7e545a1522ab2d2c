#pragma once

#include "CliOptions.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>

class QuorvellaneSwitch;

// One command of quorvellane-cli. It lives on the main thread, which runs the event loop; all
// blocking device work goes to the switch's background task, and the results come back through
// the switch's main queue. A command ends by emitting finished exactly once, after it has closed
// the port.
class CliCommand : public QObject {
    Q_OBJECT
public:
    CliCommand(QuorvellaneSwitch& device, CliOptions options, QObject* parent = nullptr);

    virtual void start() = 0;

    // SIGINT, SIGTERM or SIGHUP arrived. By default the command stops at the next step it reaches
    // (a step under way, such as connecting, is not cut short) and ends with 128 + the signal's
    // number.
    virtual void interrupt(int signalNumber);

    bool hasFinished() const { return _finished; }

    // The exit status of a command that an interrupt stopped before it could do its work.
    static int interruptedStatus(int signalNumber) { return 128 + signalNumber; }

signals:
    void finished(int exitStatus);

protected:
    // Runs connect() on the background task. On failure the reason goes to standard error and the
    // command ends with status 1; on success a warning (several dongles) goes to standard error
    // and then runs on the main thread.
    void connectDevice(std::function<void()> then);

    // Closes the port when this command talked to the device, then emits finished.
    void finish(int exitStatus);
    // The text on standard error (the fallback when there is none), then finish(1).
    void fail(const std::optional<std::string>& text, const std::string& fallback);

    bool interrupted() const { return _signalNumber != 0; }
    int signalNumber() const { return _signalNumber; }

    QuorvellaneSwitch& _device;
    const CliOptions _options;

private:
    int _signalNumber = 0;
    bool _usedDevice = false;
    bool _finished = false;
};
