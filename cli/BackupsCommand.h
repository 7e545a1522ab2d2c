#pragma once

#include "CliCommand.h"

#include <string>

struct BackupEntry;

// backups: prints every backup in the backup folder (BackupStore::defaultFolder), one per line,
// the devices in the order of their newest backup and each device's backups newest first: the
// device's key, the local date and time it was taken, the file, and where the read brought values
// into range a fourth field saying so, separated by tabs. With none, "No backups in <folder>." on
// standard error, and still status 0. Talks to no device.
class BackupsCommand : public CliCommand {
    Q_OBJECT
public:
    using CliCommand::CliCommand;
    void start() override;

    // A backup's line (its file with control characters escaped, as PrintableText does).
    static std::string lineOf(const BackupEntry& entry);
    // The note of a backup whose read brought values into range.
    static constexpr const char* adjustedNote = "(values brought into range when read)";
};
