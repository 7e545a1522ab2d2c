#include "ProgramCommand.h"

#include "BackupStore.h"
#include "ConsoleOutput.h"
#include "PrintableText.h"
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
    // Before the step before programming has passed, nothing is sent yet: the run stops there.
    int stage = beforeProgramming;
    if (_stage.compare_exchange_strong(stage, stopBeforeProgramming) || stage == stopBeforeProgramming)
        return;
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
    if (!_options.noBackup)
        installBackup();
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
            if (!programmed && _stage.load() == stopBeforeProgramming) {
                ConsoleOutput::message(text.value_or("Interrupted; the device was not programmed."));
                finish(interruptedStatus(signalNumber()));
                return;
            }
            if (!programmed && _backupFailed.load()) {
                ConsoleOutput::message(text.value_or("The settings the device holds could not be backed up."));
                ConsoleOutput::message("To program without a backup, add --no-backup.");
                finish(1);
                return;
            }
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

// The settings the device holds, read just before the first programming command, go into a
// backup first; the run stops with the backup's problem when it cannot be written.
void ProgramCommand::installBackup() {
    BackupStore store;
    _stage.store(beforeProgramming);
    _device.setBeforeProgramming([this, store](const HeldSettings& held) mutable -> std::optional<Problem> {
        const Problem interrupted{.kind = Problem::Kind::programmingInterrupted};
        if (_stage.load() == stopBeforeProgramming)
            return interrupted;
        const BackupOutcome outcome =
            store.write(held.device.value_or(FoundDongle{}), held.settings, held.adjustments);
        if (outcome.problem) {
            _backupFailed.store(true);
            return outcome.problem;
        }
        const std::string file = PrintableText::escaped(outcome.file.string());
        const std::string line = outcome.written
                                     ? "Backed up the settings the device held in \"" + file + "\"."
                                     : "The settings the device held are already backed up in \"" + file + "\".";
        _device.mainQueue().post([this, line] { showBackup(line); });
        // From here on an interrupt lets the write finish; one that came first stops the run.
        int stage = beforeProgramming;
        if (!_stage.compare_exchange_strong(stage, programming))
            return interrupted;
        return std::nullopt;
    });
}

void ProgramCommand::showBackup(const std::string& line) {
    ConsoleOutput::message(line);
    _backedUp = true;
    if (_firstStepWaiting) {
        _firstStepWaiting = false;
        ConsoleOutput::message("Programming the device: 0 of 5");
    }
}

void ProgramCommand::showProgress(double step) {
    // The last step is published twice (with the final state); one line is enough.
    if (!_writing || step == _lastStep || !std::isfinite(step))
        return;
    _lastStep = step;
    if (step == 0 && !_options.noBackup && !_backedUp) {
        _firstStepWaiting = true; // shown after the backup's line
        return;
    }
    ConsoleOutput::message("Programming the device: " + std::to_string(static_cast<int>(step)) + " of 5");
}

void ProgramCommand::showReadingBack(bool reading) {
    // The settings are stored; success is what the device then reads back.
    if (_writing && reading)
        ConsoleOutput::message("Reading the settings back from the device to check them");
}
