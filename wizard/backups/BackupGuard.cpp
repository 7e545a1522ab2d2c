#include "BackupGuard.h"

#include "DiagnosticLog.h"
#include "ProblemText.h"
#include "QuorvellaneSwitch.h"

#include <atomic>
#include <mutex>

// Shared with the step the switch holds: a run that is still under way when the guard goes keeps
// what it uses.
struct BackupGuard::State {
    mutable std::mutex mutex;
    std::shared_ptr<BackupStore> store;   // guarded by mutex
    std::optional<Problem> failure;       // guarded by mutex
    std::atomic<bool> skipOnce{false};
    std::atomic<bool> required{true};

    std::optional<Problem> backUp(const HeldSettings& held) {
        if (skipOnce.exchange(false)) {
            DiagnosticLog::line("Programming without a backup, as asked.");
            return std::nullopt;
        }
        const FoundDongle device = held.device.value_or(FoundDongle{});
        std::lock_guard lock(mutex);
        failure.reset(); // a run that did not come through SaveFlow has no runStarting
        const BackupOutcome outcome = store->write(device, held.settings, held.adjustments);
        if (outcome.problem) {
            failure = outcome.problem;
            DiagnosticLog::line("No backup: " + ProblemText::logged(*outcome.problem));
            if (!required.load()) {
                DiagnosticLog::line("Programming all the same: these settings are returned to from memory.");
                return std::nullopt;
            }
            return outcome.problem;
        }
        DiagnosticLog::line((outcome.written ? "Backed up the device's settings to " : "The device's settings are backed up in ") +
                            outcome.file.string());
        return std::nullopt;
    }
};

BackupGuard::BackupGuard(QuorvellaneSwitch& quorvellane, std::filesystem::path folder)
    : _quorvellane(quorvellane), _state(std::make_shared<State>()) {
    _state->store = std::make_shared<BackupStore>(std::move(folder));
    _quorvellane.setBeforeProgramming(
        [state = _state](const HeldSettings& held) { return state->backUp(held); });
}

BackupGuard::~BackupGuard() {
    _quorvellane.setBeforeProgramming({});
}

void BackupGuard::setStore(std::shared_ptr<BackupStore> store) {
    std::lock_guard lock(_state->mutex);
    _state->store = std::move(store);
}

std::filesystem::path BackupGuard::folder() const {
    std::lock_guard lock(_state->mutex);
    return _state->store->folder();
}

std::vector<BackupEntry> BackupGuard::list(const FoundDongle& device) const {
    std::lock_guard lock(_state->mutex);
    return _state->store->list(BackupStore::deviceKey(device));
}

void BackupGuard::runStarting(bool skipBackup, bool required) {
    std::lock_guard lock(_state->mutex);
    _state->failure.reset();
    _state->skipOnce.store(skipBackup);
    _state->required.store(required);
}

void BackupGuard::runEnded() {
    _state->skipOnce.store(false);
    _state->required.store(true);
}

std::optional<Problem> BackupGuard::failure() const {
    std::lock_guard lock(_state->mutex);
    return _state->failure;
}
