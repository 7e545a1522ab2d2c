#include "ProgramCommand.h"

#include "ConsoleOutput.h"
#include "QuorvellaneSwitch.h"
#include "QuorvellaneXMLLoader.h"

#include <cmath>

void ProgramCommand::start() {
    // A file that cannot be used is reported before anything is sent to the device.
    const QuorvellaneXMLLoadResult check = QuorvellaneXMLLoader::load(_options.file);
    if (!check.ok) {
        fail(check.error(), "The settings file could not be loaded.");
        return;
    }
    connectDevice([this] { program(); });
}

void ProgramCommand::interrupt(int signalNumber) {
    const bool first = !interrupted();
    CliCommand::interrupt(signalNumber);
    if (_writing && first) {
        ConsoleOutput::message(
            "Interrupted: finishing the write that is under way, so that the device is not "
            "left half-programmed.");
        // However the device answers (slowly, or with a flood of other frames), the rest of the
        // write gets one read time-out from now.
        _device.limitExchangesToOneDeadline();
    }
}

void ProgramCommand::program() {
    if (interrupted()) {
        ConsoleOutput::message("Interrupted; the device was not programmed.");
        finish(interruptedStatus(signalNumber()));
        return;
    }
    // Connecting read the device's settings into the switch; the file's values replace them now.
    if (!_device.loadXML(_options.file)) {
        fail(_device.lastError(), "The settings file could not be loaded.");
        return;
    }
    QObject::connect(&_device, &QuorvellaneSwitch::readWriteProgressChanged, this,
                     &ProgramCommand::showProgress);
    QObject::connect(&_device, &QuorvellaneSwitch::readingBackChanged, this,
                     &ProgramCommand::showReadingBack);
    _writing = true;
    _device.runInBackground([this] {
        const bool programmed = _device.commitSettingsToDevice();
        const std::optional<std::string> text = _device.lastError();
        _device.mainQueue().post([this, programmed, text] {
            _writing = false;
            QObject::disconnect(&_device, &QuorvellaneSwitch::readWriteProgressChanged, this,
                                &ProgramCommand::showProgress);
            QObject::disconnect(&_device, &QuorvellaneSwitch::readingBackChanged, this,
                                &ProgramCommand::showReadingBack);
            if (!programmed) {
                fail(text, "The device could not be programmed.");
                return;
            }
            ConsoleOutput::message("The device was programmed with the settings of \"" + _options.file +
                                   "\".");
            finish(0);
        });
    });
}

void ProgramCommand::showProgress(double step) {
    // The last step is published twice (with the final state); one line is enough.
    if (!_writing || step == _lastStep || !std::isfinite(step))
        return;
    _lastStep = step;
    ConsoleOutput::message("Programming the device: " + std::to_string(static_cast<int>(step)) + " of 5");
}

void ProgramCommand::showReadingBack(bool reading) {
    // The settings are stored; success is what the device then reads back.
    if (_writing && reading)
        ConsoleOutput::message("Reading the settings back from the device to check them");
}
