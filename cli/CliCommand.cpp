#include "CliCommand.h"

#include "ConsoleOutput.h"
#include "QuorvellaneSwitch.h"

CliCommand::CliCommand(QuorvellaneSwitch& device, CliOptions options, QObject* parent)
    : QObject(parent), _device(device), _options(std::move(options)) {}

void CliCommand::interrupt(int signalNumber) {
    if (_signalNumber == 0)
        _signalNumber = signalNumber;
}

void CliCommand::connectDevice(std::function<void()> then) {
    _usedDevice = true;
    _device.runInBackground([this, then = std::move(then)] {
        const bool connected = _device.connect();
        // lastError is read on the thread of the operation that wrote it, right after it returns.
        const std::optional<std::string> text = _device.lastError();
        _device.mainQueue().post([this, connected, text, then] {
            if (!connected) {
                fail(text, "Could not connect to the Quorvellane device.");
                return;
            }
            if (text)
                ConsoleOutput::message(*text);
            then();
        });
    });
}

void CliCommand::finish(int exitStatus) {
    if (_finished)
        return;
    _finished = true;
    // A failed connect may leave its port open; every way out closes it.
    if (_usedDevice)
        _device.disconnect(false);
    emit finished(exitStatus);
}

void CliCommand::fail(const std::optional<std::string>& text, const std::string& fallback) {
    ConsoleOutput::message(text && !text->empty() ? *text : fallback);
    finish(1);
}
