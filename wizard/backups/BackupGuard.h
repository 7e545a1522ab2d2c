#pragma once

#include "BackupStore.h"
#include "Problem.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QuorvellaneSwitch;
struct FoundDongle;

// Every programming run of the wizard (Save, Restore, a return to earlier settings) first backs up
// the settings the device holds: the switch's step before programming reads them fresh from the
// device and hands them here, on the run's background task, where they are written through the
// backup store. A backup that fails stops the run before its first command, and the failure is
// kept for the flow that started the run to say. One run may go without a backup when asked for
// (the read still happens, nothing is written).
class BackupGuard {
public:
    // Sets the switch's step before programming; the destructor takes it away again.
    explicit BackupGuard(QuorvellaneSwitch& quorvellane, std::filesystem::path folder = BackupStore::defaultFolder());
    ~BackupGuard();
    BackupGuard(const BackupGuard&) = delete;
    BackupGuard& operator=(const BackupGuard&) = delete;

    // Tests: another store (a folder, or system calls of their own). GUI thread, between runs.
    void setStore(std::shared_ptr<BackupStore> store);
    std::filesystem::path folder() const;
    // The backups of this device, newest first. GUI thread.
    std::vector<BackupEntry> list(const FoundDongle& device) const;

    // A programming run is about to start on the GUI thread's word; `skipBackup`: this run goes
    // without a backup; `required` false: a backup that fails is logged and kept as failure(), but
    // the run goes on (a return to settings held in memory must not wait for a disk with room).
    // Forgets the failure of the run before.
    void runStarting(bool skipBackup, bool required = true);
    // The run has ended: a skip that it did not use is not left for the next one.
    void runEnded();
    // Why the backup of the run since runStarting failed; none when it did not (or was not tried).
    std::optional<Problem> failure() const;

private:
    struct State;
    QuorvellaneSwitch& _quorvellane;
    std::shared_ptr<State> _state;
};
