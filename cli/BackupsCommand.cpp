/*
 * Prints the stored backups as tab-separated lines. `start` takes the store's entries, regroups
 * them with `groupedByDevice` and passes each through `lineOf` to `ConsoleOutput::result`. Every
 * path calls `finish` once: with 0 for an empty or complete listing, with 1 at the first line that
 * cannot be written.
 */
#include "BackupsCommand.h"

#include "BackupStore.h"
#include "ConsoleOutput.h"
#include "PrintableText.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

// "2027-01-02 16:04:10" in the local time zone.
std::string localTime(std::chrono::system_clock::time_point time) {
    const time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::seconds>(time));
    std::tm fields{};
    if (!::localtime_r(&seconds, &fields))
        return "-";
    char text[64];
    // `strftime` gives 0 when the text does not fit; the dash then still fills the field, so the
    // file stays in third place.
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields) ? std::string(text) : "-";
}

// Newest first per device, the devices in the order of their newest backup.
std::vector<BackupEntry> groupedByDevice(const std::vector<BackupEntry>& newestFirst) {
    // Notes each key where it first appears, then makes one pass per key: A1, B1, A2 comes out as
    // A1, A2, B1. Both orders rest on the input being newest first.
    std::vector<std::string> keys;
    for (const BackupEntry& entry : newestFirst)
        if (std::find(keys.begin(), keys.end(), entry.deviceKey) == keys.end())
            keys.push_back(entry.deviceKey);
    std::vector<BackupEntry> grouped;
    for (const std::string& key : keys)
        for (const BackupEntry& entry : newestFirst)
            if (entry.deviceKey == key)
                grouped.push_back(entry);
    return grouped;
}

} // namespace

std::string BackupsCommand::lineOf(const BackupEntry& entry) {
    std::string line = entry.deviceKey + '\t' + localTime(entry.taken) + '\t' +
                       PrintableText::escaped(entry.file.string());
    if (!entry.adjustments.empty())
        line += std::string("\t") + adjustedNote;
    return line;
}

void BackupsCommand::start() {
    const BackupStore store;
    const std::vector<BackupEntry> entries = groupedByDevice(store.listAll());
    if (entries.empty()) {
        ConsoleOutput::message("No backups in " + PrintableText::escaped(store.folder().string()) + ".");
        finish(0);
        return;
    }
    for (const BackupEntry& entry : entries) {
        if (!ConsoleOutput::result(lineOf(entry))) {
            ConsoleOutput::message("Could not write to standard output.");
            finish(1);
            return;
        }
    }
    finish(0);
}
