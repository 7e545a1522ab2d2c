#pragma once

#include "AtomicFileReplace.h"
#include "FoundDongle.h"
#include "Problem.h"
#include "QuorvellaneSettings.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// One backup in the folder.
struct BackupEntry {
    std::filesystem::path file;
    std::string deviceKey;                       // BackupStore::deviceKey of its device
    std::chrono::system_clock::time_point taken; // when it was written (from its name, to the ms)
    std::optional<QuorvellaneSettings> settings; // nullopt: the file could not be loaded
    std::vector<std::string> adjustments;        // the read adjustments noted with it (none: empty)
};

struct BackupOutcome {
    std::optional<Problem> problem; // set: nothing was backed up (the folder is full, unwritable, ...)
    std::filesystem::path file;     // the backup written, or the newest one that already holds these settings
    bool written = false;           // false with no problem: equal to the newest, not written again
};

// The settings a device held before it was programmed, kept as settings files in a folder of the
// user's, the newest keptPerDevice of each device.
//
// A backup is "<deviceKey>_<UTC time to the millisecond>.xml" (with "-2", "-3", … before ".xml"
// when that name is taken), written as any settings file is (QuorvellaneXMLWriter, atomically:
// a failed write leaves no file). The values the read brought into range are noted beside it in
// "<backup>.adjusted", one line each, and go with it. The folder (and any missing parent) is made
// with 0700; it must be a directory itself, not a symbolic link, and is then used through one
// descriptor opened on it (listing, names taken, removals).
class BackupStore {
public:
    static constexpr size_t keptPerDevice = 20;
    // How long a device's part of a name may be before its hash (the hash adds 9 more).
    static constexpr size_t maxKeyText = 48;

    // $XDG_DATA_HOME/quorvellane-wizard/backups (XDG_DATA_HOME only when absolute), else
    // $HOME/.local/share/quorvellane-wizard/backups (HOME only when absolute, else the home of the
    // user's account); empty when there is no home at all.
    static std::filesystem::path defaultFolder();

    // "serial-" and the USB serial number when the dongle has a non-empty one, else "version-" and
    // the version text: only letters, digits and "-" (every other byte a "-", runs of them one,
    // none at either end, at most maxKeyText of them), followed by "-" and eight hex digits of a
    // hash of the raw text whenever the text had to be changed or was empty. Never the raw text,
    // never empty, ".", ".." or with a "/".
    static std::string deviceKey(const FoundDongle& device);

    explicit BackupStore(std::filesystem::path folder = defaultFolder());
    // The same with the system calls of the writes (a test's, to make one fail).
    BackupStore(std::filesystem::path folder, AtomicFileReplace::SystemCalls& calls);

    const std::filesystem::path& folder() const;

    // Writes `settings` as a settings file (atomically), unless they equal the device's newest
    // backup (compared as the values a settings file holds); keeps the newest keptPerDevice per
    // device. Any thread (blocking file I/O). A problem (backupNotWritten) names the folder when
    // it could not be made or opened, else the file that could not be written.
    BackupOutcome write(const FoundDongle& device, const QuorvellaneSettings& settings,
                        const std::vector<std::string>& adjustments,
                        std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    // The backups of one device, newest first; none when the folder does not exist.
    std::vector<BackupEntry> list(const std::string& deviceKey) const;
    // Every backup in the folder, newest first.
    std::vector<BackupEntry> listAll() const;

    // The name part of a time: 20270102T150410.123Z (UTC).
    static std::string timeText(std::chrono::system_clock::time_point time);

private:
    std::vector<BackupEntry> entries(const std::string* deviceKey) const;

    std::filesystem::path _folder;
    AtomicFileReplace::SystemCalls* _calls;
};
