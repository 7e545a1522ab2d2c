/*
 * Keeps a device's earlier settings as files in one folder, where the file name alone carries the
 * device, the time and a counter. A write turns the device into a key, lists that key's names
 * newest first, stops if the newest file already holds the same settings, and otherwise saves a
 * new file and removes the oldest. Reading goes the other way: names are parsed and sorted, then
 * each file is loaded. Within a call, listing, name checks, reads and removals go through one
 * descriptor of the folder, so they stay on the same directory even if its path changes meanwhile.
 * The text that the time formatter builds and the one the name parser accepts must stay in step,
 * or existing backups drop out of the listing.
 */
#include "BackupStore.h"

#include "QuorvellaneXMLLoader.h"
#include "QuorvellaneXMLWriter.h"
#include "UniqueDescriptor.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::string_view backupEnd = ".xml";
// Added after the whole backup name, giving "….xml.adjusted", so such a file does not end in
// ".xml" and is not listed as a backup.
constexpr std::string_view adjustedEnd = ".adjusted";
constexpr const char* folderInData = "quorvellane-wizard/backups";

// FNV-1a, 64 bits, folded to the eight hex digits a name carries.
std::string shortHash(std::string_view text) {
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        // The cast keeps a byte above 127 positive: 0xE9 goes in as 233, where a signed char would
        // be sign-extended and flip the upper bits of the hash too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>((hash ^ (hash >> 32)) & 0xFFFFFFFFU));
    return digits;
}

// Plain ranges, so the result does not depend on the locale. "_" is left out on purpose of the
// name format: it separates key from time, and parseName splits at the first one.
bool keyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Letters, digits and single dashes between them, at most `limit` characters.
std::string keyText(std::string_view raw, size_t limit) {
    std::string text;
    for (const char c : raw) {
        const char kept = keyCharacter(c) ? c : '-';
        // A dash is dropped at the start or after another dash. For example "--A//b 7-" becomes
        // "A-b-7-" here, and the trimming below makes it "A-b-7".
        if (kept == '-' && (text.empty() || text.back() == '-'))
            continue;
        text += kept;
    }
    if (text.size() > limit)
        text.resize(limit);
    // Trimming comes after the cut, since the cut can leave a dash as the last character.
    while (!text.empty() && text.back() == '-')
        text.pop_back();
    return text;
}

// Null, empty and relative paths are all refused, so a folder built on the result does not depend
// on the working directory.
bool absolute(const char* path) {
    return path && path[0] == '/';
}

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); absolute(home))
        return home;
    // sysconf may give -1 when the system names no limit; 16384 bytes are taken then.
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r returns 0 with a null `found` when the account has no entry, so both are checked.
    // pw_dir points into `buffer`; the returned path copies it before the buffer goes.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        absolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

// Starts as a system fault with its errno; write() changes the file fault afterwards where the
// replacement failed for another reason.
Problem notWritten(const std::filesystem::path& where, int error) {
    return Problem{.kind = Problem::Kind::backupNotWritten,
                   .path = where.string(),
                   .fileFault = Problem::FileFault::system,
                   .error = error};
}

// The folder itself, which must be a directory and not a symbolic link (to one planted elsewhere):
// a link is refused as no folder (ENOTDIR), as some systems say it and others say ELOOP.
int openFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP) {
        struct stat info {};
        if (::lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            errno = ENOTDIR;
    }
    return fd;
}

// Makes every missing folder of `folder` (0700), then opens the folder itself, which must be a
// directory and not a symbolic link. The descriptor, or -1 with errno set.
int makeAndOpenFolder(const std::filesystem::path& folder) {
    std::filesystem::path prefix;
    for (const std::filesystem::path& part : folder) {
        // Grows one part at a time: "/a/b" is looked at as "/", "/a" and "/a/b", so each parent is
        // there before its child is made.
        prefix /= part;
        struct stat info {};
        if (::lstat(prefix.c_str(), &info) == 0 || errno != ENOENT)
            continue; // there already (what it is shows when it is opened or walked through)
        // EEXIST is no failure: another process may have made the folder between the lstat and
        // this call.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return -1;
    }
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}


// A name in the folder as a path the writer can take: through the opened descriptor where the
// system shows its descriptors as /proc/self/fd, else the folder's own path.
std::string pathInFolder(int folderFd, const std::filesystem::path& folder, const std::string& name) {
    const std::string viaDescriptor = "/proc/self/fd/" + std::to_string(folderFd);
    struct stat opened {};
    struct stat seen {};
    // Device and inode must both match, which shows that the /proc path really leads to the opened
    // folder. The path returned is good only while folderFd stays open.
    if (::fstat(folderFd, &opened) == 0 && ::stat(viaDescriptor.c_str(), &seen) == 0 &&
        opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino)
        return viaDescriptor + "/" + name;
    return (folder / name).string();
}

// The contents of a regular file in the folder, not through a link; none when there is none or
// it is larger than any settings file.
std::optional<QByteArray> readInFolder(int folderFd, const std::string& name) {
    // O_NONBLOCK keeps the open from waiting when the name is a FIFO without a writer; the S_ISREG
    // check below then turns it away.
    const UniqueDescriptor fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > QuorvellaneXMLLoader::maxFileSize)
        return std::nullopt;
    QByteArray contents;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        contents.append(buffer, n);
        // Checked again while reading, because the file can grow after its size was taken. A file
        // of exactly maxFileSize is still accepted.
        if (contents.size() > QuorvellaneXMLLoader::maxFileSize)
            return std::nullopt;
    }
    return contents;
}

// What a backup's name says: its device, its time and its counter.
struct BackupName {
    std::string name;
    std::string key;
    std::chrono::system_clock::time_point taken;
    // A name without a suffix counts as 1, so it sorts as older than "-2" of the same millisecond.
    int counter = 1;
};

// Reads exactly `count` decimal digits, with no sign or space allowed. `value` is meaningful only
// when the result is true. The callers ask for at most six digits, so the int cannot overflow.
bool digitsAt(std::string_view text, size_t at, size_t count, int& value) {
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "20270102T150410.123Z", optionally followed by "-N".
std::optional<BackupName> parseName(const std::string& name) {
    // A name that is nothing but ".xml" is refused as well.
    if (name.size() <= backupEnd.size() || name.compare(name.size() - backupEnd.size(), backupEnd.size(), backupEnd) != 0)
        return std::nullopt;
    const size_t underscore = name.find('_');
    if (underscore == std::string::npos || underscore == 0)
        return std::nullopt;
    BackupName parsed;
    parsed.name = name;
    parsed.key = name.substr(0, underscore);
    if (!std::all_of(parsed.key.begin(), parsed.key.end(), keyCharacter))
        return std::nullopt;
    // The text between "_" and ".xml". In "serial-AB12_20270102T150410.123Z-2.xml" the name has 38
    // characters and "_" is at 11, so 38 - 11 - 1 - 4 = 22 characters remain: 20 of time and "-2".
    // The ending holds no "_", so the subtraction cannot go below zero.
    const std::string_view stamp =
        std::string_view(name).substr(underscore + 1, name.size() - underscore - 1 - backupEnd.size());
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    if (stamp.size() < 20 || !digitsAt(stamp, 0, 4, year) || !digitsAt(stamp, 4, 2, month) ||
        !digitsAt(stamp, 6, 2, day) || stamp[8] != 'T' || !digitsAt(stamp, 9, 2, hour) ||
        !digitsAt(stamp, 11, 2, minute) || !digitsAt(stamp, 13, 2, second) || stamp[15] != '.' ||
        !digitsAt(stamp, 16, 3, millisecond) || stamp[19] != 'Z')
        return std::nullopt;
    if (stamp.size() > 20) {
        const std::string_view counter = stamp.substr(20);
        // A dash and one to six digits; a bare "-" is refused.
        if (counter.size() < 2 || counter.size() > 7 || counter[0] != '-' ||
            !digitsAt(counter, 1, counter.size() - 1, parsed.counter))
            return std::nullopt;
    }
    std::tm fields{};
    // tm counts years from 1900 and months from 0, so 2027 is stored as 127 and January as 0.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // timegm reads the fields as UTC, the reverse of gmtime_r in timeText; mktime would shift them
    // by the local time zone.
    const time_t seconds = ::timegm(&fields);
    parsed.taken = std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(millisecond);
    return parsed;
}

// The backups in the folder, of one device or of all, newest first.
std::vector<BackupName> backupNames(int folderFd, const std::string* deviceKey) {
    std::vector<BackupName> names;
    // closedir closes the descriptor it was given, so the listing gets a duplicate and the
    // caller's stays open. A duplicate shares its read position with the original, hence the
    // rewind below: without it a second listing, as write() makes, would start where the first one
    // ended.
    const int listing = ::dup(folderFd);
    if (listing < 0)
        return names;
    // From here the stream owns `listing`; only when this fails must it be closed by hand.
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return names;
    }
    ::rewinddir(entries);
    while (const dirent* entry = ::readdir(entries)) {
        std::optional<BackupName> parsed = parseName(entry->d_name);
        if (parsed && (!deviceKey || parsed->key == *deviceKey))
            names.push_back(std::move(*parsed));
    }
    ::closedir(entries);
    // The counter is compared as a number, so "-10" comes before "-9", which a comparison of texts
    // would reverse. The name decides last, so backups of two devices taken in the same
    // millisecond still have a fixed order.
    std::sort(names.begin(), names.end(), [](const BackupName& a, const BackupName& b) {
        if (a.taken != b.taken)
            return a.taken > b.taken;
        if (a.counter != b.counter)
            return a.counter > b.counter;
        return a.name > b.name;
    });
    return names;
}

// No notes and notes that cannot be read both give an empty list.
std::vector<std::string> adjustmentsIn(int folderFd, const std::string& backup) {
    std::vector<std::string> lines;
    const std::optional<QByteArray> contents = readInFolder(folderFd, backup + std::string(adjustedEnd));
    if (!contents)
        return lines;
    for (const QByteArray& line : contents->split('\n'))
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    return lines;
}

// Gives nullopt both for a file that cannot be read and for one that does not load. For write()
// that means the newest backup does not match, so a new one is made.
std::optional<QuorvellaneSettings> settingsIn(int folderFd, const std::string& backup) {
    const std::optional<QByteArray> contents = readInFolder(folderFd, backup);
    if (!contents)
        return std::nullopt;
    const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::loadFromBytes(*contents);
    return loaded.ok ? std::optional(loaded.settings) : std::nullopt;
}

// The settings as a settings file holds them (its numbers as written), to compare with a backup.
QuorvellaneSettings asInAFile(const QuorvellaneSettings& settings) {
    // Passes the settings through the writer and the loader in memory, so that digits lost in
    // writing do not make equal settings look different from their own backup. If the text does
    // not load, they are compared as they are.
    const QuorvellaneXMLLoadResult loaded =
        QuorvellaneXMLLoader::loadFromBytes(QuorvellaneXMLWriter::documentText(settings));
    return loaded.ok ? loaded.settings : settings;
}

bool nameTaken(int folderFd, const std::string& name) {
    struct stat info {};
    // A symbolic link counts as taken even if it leads nowhere, and so does a name whose check
    // fails with an error other than ENOENT.
    return ::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// One adjustment a line: a line break inside one would make two.
std::string adjustmentLines(const std::vector<std::string>& adjustments) {
    std::string text;
    // Each line is copied, so the caller's adjustments stay unchanged.
    for (std::string line : adjustments) {
        std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
        text += line + "\n";
    }
    return text;
}

} // namespace

std::filesystem::path BackupStore::defaultFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); absolute(data))
        return std::filesystem::path(data) / folderInData;
    const std::filesystem::path home = homeFolder();
    // Without this check an empty home would give the relative path ".local/share/…" below the
    // working directory. write() and entries() both test for the empty path.
    if (home.empty())
        return {};
    return home / ".local/share" / folderInData;
}

std::string BackupStore::deviceKey(const FoundDongle& device) {
    const bool bySerial = device.serialNumber && !device.serialNumber->empty();
    const std::string& raw = bySerial ? *device.serialNumber : device.version;
    const std::string text = keyText(raw, maxKeyText);
    std::string key = bySerial ? "serial-" : "version-";
    if (!text.empty())
        key += text;
    // The hash keeps apart raw texts that clean up alike: "AB-12" stays "serial-AB-12", while "AB
    // 12" becomes "serial-AB-12-" and eight hex digits. When nothing is left of the text, the
    // prefix already ends in a dash and none is added.
    if (text.empty() || text != raw)
        key += (text.empty() ? "" : "-") + shortHash(raw);
    return key;
}

BackupStore::BackupStore(std::filesystem::path folder)
    : BackupStore(std::move(folder), AtomicFileReplace::systemCalls()) {}

// Only the address of `calls` is kept, so the object must outlive the store.
BackupStore::BackupStore(std::filesystem::path folder, AtomicFileReplace::SystemCalls& calls)
    : _folder(std::move(folder)), _calls(&calls) {}

const std::filesystem::path& BackupStore::folder() const {
    return _folder;
}

std::string BackupStore::timeText(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(time.time_since_epoch());
    auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
    // duration_cast rounds toward zero: one millisecond before 1970 gives 0 seconds, which is
    // later than the time itself. Taking off a second leaves -1 s and 999 ms, written as
    // 19691231T235959.999Z.
    if (seconds > sinceEpoch)
        seconds -= std::chrono::seconds(1); // before 1970: the millisecond part stays positive
    const auto millisecond = static_cast<int>((sinceEpoch - seconds).count());
    const time_t whole = static_cast<time_t>(seconds.count());
    std::tm fields{};
    ::gmtime_r(&whole, &fields);
    char text[96];
    // The padded widths put each field where parseName looks for it, such as "T" at 8 and "Z" at
    // 19.
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d.%03dZ", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec, millisecond);
    return text;
}

BackupOutcome BackupStore::write(const FoundDongle& device, const QuorvellaneSettings& settings,
                                 const std::vector<std::string>& adjustments,
                                 std::chrono::system_clock::time_point now) {
    BackupOutcome outcome;
    if (_folder.empty()) {
        outcome.problem = notWritten(_folder, ENOENT);
        return outcome;
    }
    const UniqueDescriptor folderFd(makeAndOpenFolder(_folder));
    if (folderFd.get() < 0) {
        outcome.problem = notWritten(_folder, errno);
        return outcome;
    }
    const std::string key = deviceKey(device);
    const std::vector<BackupName> before = backupNames(folderFd.get(), &key);
    if (!before.empty()) {
        // Only the newest backup is compared, so settings that change from A to B and back to A
        // give three backups.
        const std::optional<QuorvellaneSettings> newest = settingsIn(folderFd.get(), before.front().name);
        if (newest && *newest == asInAFile(settings)) {
            outcome.file = _folder / before.front().name;
            return outcome;
        }
    }

    const std::string stem = key + "_" + timeText(now);
    std::string name = stem + std::string(backupEnd);
    // Tries "….xml", then "…-2.xml", "…-3.xml" and so on. The name of the notes must be free too,
    // or notes left from another backup would be taken for this one's.
    for (int counter = 2; nameTaken(folderFd.get(), name) ||
                          nameTaken(folderFd.get(), name + std::string(adjustedEnd));
         ++counter)
        name = stem + "-" + std::to_string(counter) + std::string(backupEnd);
    outcome.file = _folder / name;

    const std::string sidecar = name + std::string(adjustedEnd);
    // The notes are written before the backup, so a backup does not appear in the folder while its
    // notes are still missing. If they fail, no backup is written; if the backup fails, they are
    // removed again.
    if (!adjustments.empty()) {
        const AtomicFileReplace::Outcome noted = AtomicFileReplace::replace(
            pathInFolder(folderFd.get(), _folder, sidecar), adjustmentLines(adjustments), *_calls);
        if (!noted.ok()) {
            outcome.problem = notWritten(_folder / sidecar, noted.error);
            if (noted.fault == AtomicFileReplace::Fault::notRegular)
                outcome.problem->fileFault = Problem::FileFault::notRegular;
            else if (noted.fault == AtomicFileReplace::Fault::protectedLink)
                outcome.problem->fileFault = Problem::FileFault::protectedLink;
            return outcome;
        }
    }
    if (std::optional<Problem> failed =
            QuorvellaneXMLWriter::save(pathInFolder(folderFd.get(), _folder, name), settings, *_calls)) {
        ::unlinkat(folderFd.get(), sidecar.c_str(), 0);
        // The writer may have been given a path under /proc/self/fd, so the problem is given the
        // path in the backup folder and the kind that belongs to backups.
        failed->kind = Problem::Kind::backupNotWritten;
        failed->path = outcome.file.string();
        outcome.problem = std::move(failed);
        return outcome;
    }
    outcome.written = true;

    // Listed again so that the new backup counts too: with 20 there before, 21 are found and the
    // one at index 20, the oldest, goes with its notes. This runs only after a successful save, so
    // a failed one costs no older backup.
    const std::vector<BackupName> kept = backupNames(folderFd.get(), &key);
    for (size_t i = keptPerDevice; i < kept.size(); ++i) {
        ::unlinkat(folderFd.get(), kept[i].name.c_str(), 0);
        ::unlinkat(folderFd.get(), (kept[i].name + std::string(adjustedEnd)).c_str(), 0);
    }
    return outcome;
}

std::vector<BackupEntry> BackupStore::entries(const std::string* deviceKey) const {
    std::vector<BackupEntry> found;
    if (_folder.empty())
        return found;
    // Opened without being made, so looking at the backups leaves the disk as it was; a folder
    // that cannot be opened gives an empty list.
    const UniqueDescriptor folderFd(openFolder(_folder));
    if (folderFd.get() < 0)
        return found;
    for (const BackupName& name : backupNames(folderFd.get(), deviceKey))
        found.push_back(BackupEntry{.file = _folder / name.name,
                                    .deviceKey = name.key,
                                    .taken = name.taken,
                                    .settings = settingsIn(folderFd.get(), name.name),
                                    .adjustments = adjustmentsIn(folderFd.get(), name.name)});
    return found;
}

std::vector<BackupEntry> BackupStore::list(const std::string& deviceKey) const {
    return entries(&deviceKey);
}

std::vector<BackupEntry> BackupStore::listAll() const {
    // A null key lets the names of all devices through.
    return entries(nullptr);
}
