#include "AtomicFileReplace.h"

#include "UniqueDescriptor.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using AtomicFileReplace::Fault;
using AtomicFileReplace::Outcome;

namespace {

// The kernel's own limit for the links of one path.
constexpr int maxLinkHops = 40;

// The longest part of the target's name that goes into the temporary name, so that the suffix
// still fits into a name of 255 bytes.
constexpr size_t maxNameStemInTemporaryName = 200;

// How the kind of an existing target is found out. O_PATH opens the name itself without the
// driver or FIFO ever seeing an open (no modem lines raised, no writer woken); elsewhere a
// non-blocking read-only open does without waiting for a FIFO's writer. O_NOFOLLOW: a name that is
// a link by now is looked at as the link, not as whatever it points to.
#ifdef O_PATH
constexpr int inspectFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int inspectFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
#endif

// Removes the temporary file unless it has been renamed into place.
class TemporaryEntry {
public:
    TemporaryEntry(int directory, std::string name) : _directory(directory), _name(std::move(name)) {}
    ~TemporaryEntry() {
        if (!_kept)
            ::unlinkat(_directory, _name.c_str(), 0);
    }
    TemporaryEntry(const TemporaryEntry&) = delete;
    TemporaryEntry& operator=(const TemporaryEntry&) = delete;
    void keep() { _kept = true; }
    const std::string& name() const { return _name; }

private:
    int _directory;
    std::string _name;
    bool _kept = false;
};

Outcome refused(int error) {
    return Outcome{.fault = Fault::system, .error = error, .link = {}};
}

// The directory part of a name, with its final slash; empty for a name without one.
std::string directoryPart(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::optional<std::string> linkText(const std::string& name) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(name.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return std::nullopt;
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            return buffer;
        }
        if (buffer.size() >= 65536) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The kernel's protected_symlinks rule: a link in a sticky directory that anyone may write is
// followed only by its owner or when it belongs to the directory's owner. Another user could
// otherwise plant a link in /tmp that makes this program replace a file of the user's choosing.
// False, with errno set, when the folder of the link cannot be looked at.
bool mayFollow(const std::string& link, const struct stat& linkInfo, bool& follow) {
    const std::string directory = directoryPart(link);
    struct stat folder {};
    if (::stat(directory.empty() ? "." : directory.c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    follow = !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folder.st_uid;
    return true;
}

// The name that a write to `name` lands on: the name itself, or for a symbolic link the name at
// the end of its chain, which need not exist yet. A refusal when the chain cannot be followed.
Outcome finalName(std::string& name) {
    for (int hop = 0; hop <= maxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0) {
            if (errno == ENOENT)
                return {}; // a new name; a missing directory shows when the file is created
            return refused(errno);
        }
        if (!S_ISLNK(info.st_mode))
            return {};
        bool follow = false;
        if (!mayFollow(name, info, follow))
            return refused(errno);
        if (!follow)
            return Outcome{.fault = Fault::protectedLink, .error = EACCES, .link = name};
        const std::optional<std::string> link = linkText(name);
        if (!link)
            return refused(errno);
        if (link->empty())
            return refused(ENOENT);
        name = link->front() == '/' ? *link : directoryPart(name) + *link;
    }
    return refused(ELOOP);
}

int openDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
    // A directory that may be written but not listed still takes new entries.
    if (fd < 0 && errno == EACCES)
        return ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
    return fd;
}

uint64_t randomSeed() {
    uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<uint64_t>(::getpid()) << 40);
    try {
        std::random_device device;
        seed ^= (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        // The clock and the process id still make a collision unlikely; O_EXCL handles the rest.
    }
    return seed;
}

constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view temporaryTag = ".qv-";
constexpr std::string_view temporaryEnd = ".tmp";
constexpr size_t temporaryLetters = 8;

std::string temporaryStem(std::string_view base) {
    return "." + std::string(base.substr(0, maxNameStemInTemporaryName)) + std::string(temporaryTag);
}

std::string temporaryName(const std::string& base) {
    thread_local std::mt19937_64 random(randomSeed());
    std::string name = temporaryStem(base);
    for (size_t i = 0; i < temporaryLetters; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name + std::string(temporaryEnd);
}

bool writeAll(AtomicFileReplace::SystemCalls& calls, int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = calls.write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool syncDescriptor(AtomicFileReplace::SystemCalls& calls, int fd) {
    while (calls.sync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// The permission bits of the regular file `base` in the directory; none for a name that does not
// exist. A refusal (in `outcome`) for anything that is not a regular file or cannot be looked at.
std::optional<mode_t> existingRegularFileMode(int directory, const std::string& base, Outcome& outcome) {
    const UniqueDescriptor existing(::openat(directory, base.c_str(), inspectFlags));
    if (existing.get() < 0) {
        if (errno != ENOENT)
            outcome = refused(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(existing.get(), &info) != 0) {
        outcome = refused(errno);
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode))
        outcome = refused(EISDIR);
    else if (!S_ISREG(info.st_mode))
        outcome = Outcome{.fault = Fault::notRegular, .error = 0, .link = {}};
    if (!outcome.ok())
        return std::nullopt;
    return info.st_mode & 0777;
}

// Removes what writers that were killed left beside `base`: temporary entries of this user that
// no living writer holds a lock on. Nothing else is touched, and a failure only leaves an entry.
void removeStaleTemporaries(int directory, const std::string& base) {
    const int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return; // a folder that may not be listed
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (!AtomicFileReplace::isTemporaryName(name, base))
            continue;
        const UniqueDescriptor file(
            ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat info {};
        if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // The entry must still be the file looked at.
        struct stat now {};
        if (::fstatat(directory, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == info.st_ino &&
            now.st_dev == info.st_dev)
            ::unlinkat(directory, name.c_str(), 0);
    }
    ::closedir(entries);
}

// The new file, open for writing and locked, and its temporary entry once it has one.
struct NewFile {
    int fd = -1;
    std::optional<TemporaryEntry> entry;
};

Outcome createNewFile(AtomicFileReplace::SystemCalls& calls, int directory, const std::string& base,
                      mode_t mode, NewFile& created) {
    created.fd = calls.openUnnamed(directory, mode);
    if (created.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return refused(errno);
    for (int attempt = 0; attempt < 100 && created.fd < 0; ++attempt) {
        std::string name = temporaryName(base);
        created.fd = calls.create(directory, name.c_str(), mode);
        if (created.fd >= 0)
            created.entry.emplace(directory, std::move(name));
        else if (errno != EEXIST)
            return refused(errno);
    }
    if (created.fd < 0)
        return refused(EEXIST);
    // Held until the rename is done, so that the next writer's clean-up leaves the file alone.
    ::flock(created.fd, LOCK_EX);
    return {};
}

// Gives an unnamed file its temporary name; a named one has it already.
Outcome nameNewFile(AtomicFileReplace::SystemCalls& calls, int directory, const std::string& base,
                    NewFile& created) {
    for (int attempt = 0; attempt < 100 && !created.entry; ++attempt) {
        std::string name = temporaryName(base);
        if (calls.link(created.fd, directory, name.c_str()) == 0)
            created.entry.emplace(directory, std::move(name));
        else if (errno != EEXIST)
            return refused(errno);
    }
    return created.entry ? Outcome{} : refused(EEXIST);
}

// The final name once more just before the rename: a name that has become something else since
// is still refused. (Only someone who may change this directory could slip in between, and then
// only over an entry of this directory.)
Outcome stillReplaceable(int directory, const std::string& base) {
    struct stat now {};
    if (::fstatat(directory, base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(now.st_mode))
            return refused(EISDIR);
        if (!S_ISREG(now.st_mode))
            return Outcome{.fault = Fault::notRegular, .error = 0, .link = {}};
    } else if (errno != ENOENT) {
        return refused(errno);
    }
    return {};
}

} // namespace

int AtomicFileReplace::SystemCalls::openUnnamed(int directory, mode_t mode) {
#ifdef O_TMPFILE
    // Without /proc only a privileged process could give the file its name (see link).
    if (::access("/proc/self/fd", X_OK) != 0 && ::geteuid() != 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, mode);
#else
    (void)directory;
    (void)mode;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

int AtomicFileReplace::SystemCalls::create(int directory, const char* name, mode_t mode) {
    return ::openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
}

ssize_t AtomicFileReplace::SystemCalls::write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

int AtomicFileReplace::SystemCalls::sync(int fd) {
    return ::fsync(fd);
}

int AtomicFileReplace::SystemCalls::link(int fd, int directory, const char* name) {
    // Through /proc, which any user may do; AT_EMPTY_PATH needs a privilege where /proc is missing.
    char procName[64];
    std::snprintf(procName, sizeof procName, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, procName, directory, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
#ifdef AT_EMPTY_PATH
    if (errno == ENOENT)
        return ::linkat(fd, "", directory, name, AT_EMPTY_PATH);
#endif
    return -1;
}

int AtomicFileReplace::SystemCalls::rename(int directory, const char* from, const char* to) {
    return ::renameat(directory, from, directory, to);
}

AtomicFileReplace::SystemCalls& AtomicFileReplace::systemCalls() {
    static SystemCalls calls;
    return calls;
}

bool AtomicFileReplace::isTemporaryName(std::string_view name, std::string_view base) {
    const std::string stem = temporaryStem(base);
    if (name.size() != stem.size() + temporaryLetters + temporaryEnd.size() ||
        name.substr(0, stem.size()) != stem || name.substr(name.size() - temporaryEnd.size()) != temporaryEnd)
        return false;
    for (char c : name.substr(stem.size(), temporaryLetters))
        if (std::string_view(letters).find(c) == std::string_view::npos)
            return false;
    return true;
}

Outcome AtomicFileReplace::replace(const std::string& path, std::string_view contents, SystemCalls& calls) {
    if (path.empty() || path.find('\0') != std::string::npos)
        return refused(path.empty() ? ENOENT : EINVAL);
    std::string target = path;
    if (Outcome followed = finalName(target); !followed.ok())
        return followed;
    std::string directory = directoryPart(target);
    const std::string base = target.substr(directory.size());
    if (base.empty())
        return refused(EISDIR); // the name ends in a slash: it can only be a directory
    if (directory.empty())
        directory = ".";

    // From here on every step works inside this one directory, even if a name on the way to it
    // is changed meanwhile.
    const UniqueDescriptor dir(openDirectory(directory));
    if (dir.get() < 0)
        return refused(errno);

    Outcome outcome;
    const std::optional<mode_t> existingMode = existingRegularFileMode(dir.get(), base, outcome);
    if (!outcome.ok())
        return outcome;
    // A file that its owner has made read-only for us stays as it is, although the directory
    // would let us replace it.
    if (existingMode && ::faccessat(dir.get(), base.c_str(), W_OK, AT_EACCESS) != 0)
        return refused(errno);

    removeStaleTemporaries(dir.get(), base);

    // A replacement starts out private and gets the old file's bits before any byte is in it; a
    // new file is created as any program creates one, so the umask applies.
    NewFile created;
    outcome = createNewFile(calls, dir.get(), base, existingMode ? 0600 : 0666, created);
    if (!outcome.ok())
        return outcome;
    // Closed after the rename: its lock keeps the next writer's clean-up away until then.
    UniqueDescriptor file(created.fd);
    if (existingMode && ::fchmod(file.get(), *existingMode) != 0)
        return refused(errno);
    if (!writeAll(calls, file.get(), contents) || !syncDescriptor(calls, file.get()))
        return refused(errno);
    if (outcome = nameNewFile(calls, dir.get(), base, created); !outcome.ok())
        return outcome;
    if (outcome = stillReplaceable(dir.get(), base); !outcome.ok())
        return outcome;
    if (calls.rename(dir.get(), created.entry->name().c_str(), base.c_str()) != 0)
        return refused(errno);
    created.entry->keep();
    // The new directory entry survives a crash only once the directory is synced; the file is in
    // place whether or not that works (a folder opened only to add entries cannot be synced).
    syncDescriptor(calls, dir.get());
    return {};
}
