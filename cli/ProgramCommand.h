#pragma once

#include "CliCommand.h"

#include <atomic>
#include <string>

// program FILE: checks the file before it touches the device, connects (which reads the device's
// settings), loads the file over them and programs the device, with the progress on standard
// error: steps 0 to 5, then a line of its own while the stored settings are read back (the device
// is programmed only when each reads back as sent). Before the first programming command the
// settings the device holds are read once more and backed up (BackupStore, on the background
// task), and a line names the backup; a backup that fails ends the command with its problem and
// how to go without one, before anything is programmed. --no-backup: no read first, no backup.
// An interrupt before the step has passed (during the read or the backup) programs nothing. An interrupt before the write starts ends the
// command without programming; an interrupt during the write lets it finish (a write cut short
// would leave the device half-programmed, with its stored settings and its working settings apart)
// within one read time-out, and reports its outcome.
class ProgramCommand : public CliCommand {
    Q_OBJECT
public:
    using CliCommand::CliCommand;
    void start() override;
    void interrupt(int signalNumber) override;

private:
    void program();
    void showProgress(double step);
    void showReadingBack(bool reading);
    void installBackup();
    void showBackup(const std::string& line);

    bool _writing = false;
    double _lastStep = -1;
    // With a backup first, the line of step 0 waits for the backup's line.
    bool _backedUp = false;
    bool _firstStepWaiting = false;
    // Set on the background task when the backup failed; read once the run has ended.
    std::atomic<bool> _backupFailed{false};
    // Where the run is, for an interrupt on the main thread and the step on the background task:
    // the one that moves it on from beforeProgramming decides whether the device is programmed.
    enum Stage : int { beforeProgramming, programming, stopBeforeProgramming };
    std::atomic<int> _stage{programming};
};
