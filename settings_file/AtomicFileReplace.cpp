#include "AtomicFileReplace.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0)
            ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }

    // Closes now and tells whether the system reported the data as stored. An interrupted close
    // has closed the descriptor all the same on Linux, so it is not retried.
    bool close() {
        const int fd = _fd;
        _fd = -1;
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int _fd;
};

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
        if (buffer.size() >= 65536)
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

// The name that a write to `name` lands on: the name itself, or for a symbolic link the name at
// the end of its chain, which need not exist yet. None when the chain cannot be followed.
std::optional<std::string> finalName(std::string name) {
    for (int hop = 0; hop <= maxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0) {
            if (errno == ENOENT)
                return name; // a new name; a missing directory shows when the file is created
            return std::nullopt;
        }
        if (!S_ISLNK(info.st_mode))
            return name;
        const std::optional<std::string> link = linkText(name);
        if (!link || link->empty())
            return std::nullopt;
        name = link->front() == '/' ? *link : directoryPart(name) + *link;
    }
    return std::nullopt;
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

std::string temporaryName(const std::string& base) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random(randomSeed());
    std::string name = "." + base.substr(0, maxNameStemInTemporaryName) + ".";
    for (int i = 0; i < 8; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool syncDescriptor(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// The permission bits of the regular file `base` in the directory; none for a name that does not
// exist. False (in `ok`) for anything that is not a regular file or cannot be looked at.
std::optional<mode_t> existingRegularFileMode(int directory, const std::string& base, bool& ok) {
    ok = false;
    const Descriptor existing(::openat(directory, base.c_str(), inspectFlags));
    if (existing.get() < 0) {
        ok = errno == ENOENT;
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(existing.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    ok = true;
    return info.st_mode & 0777;
}

} // namespace

bool AtomicFileReplace::replace(const std::string& path, std::string_view contents) {
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    const std::optional<std::string> target = finalName(path);
    if (!target)
        return false;
    std::string directory = directoryPart(*target);
    const std::string base = target->substr(directory.size());
    if (base.empty())
        return false; // the name ends in a slash: it can only be a directory
    if (directory.empty())
        directory = ".";

    // From here on every step works inside this one directory, even if a name on the way to it
    // is changed meanwhile.
    const Descriptor dir(openDirectory(directory));
    if (dir.get() < 0)
        return false;

    bool usable = false;
    const std::optional<mode_t> existingMode = existingRegularFileMode(dir.get(), base, usable);
    if (!usable)
        return false;
    // A file that its owner has made read-only for us stays as it is, although the directory
    // would let us replace it.
    if (existingMode && ::faccessat(dir.get(), base.c_str(), W_OK, AT_EACCESS) != 0)
        return false;

    // A replacement starts out private and gets the old file's bits before any byte is in it; a
    // new file is created as any program creates one, so the umask applies.
    const mode_t creationMode = existingMode ? 0600 : 0666;
    std::optional<TemporaryEntry> temporary;
    int created = -1;
    for (int attempt = 0; attempt < 100 && created < 0; ++attempt) {
        std::string name = temporaryName(base);
        created = ::openat(dir.get(), name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, creationMode);
        if (created >= 0)
            temporary.emplace(dir.get(), std::move(name));
        else if (errno != EEXIST)
            return false;
    }
    if (created < 0)
        return false;
    Descriptor file(created);
    if (existingMode && ::fchmod(file.get(), *existingMode) != 0)
        return false;
    if (!writeAll(file.get(), contents) || !syncDescriptor(file.get()) || !file.close())
        return false;

    // The same check once more just before the rename: a name that has become something else
    // since is still refused. (Only someone who may change this directory could slip in between,
    // and then only over an entry of this directory.)
    struct stat now {};
    if (::fstatat(dir.get(), base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(now.st_mode))
            return false;
    } else if (errno != ENOENT) {
        return false;
    }
    if (::renameat(dir.get(), temporary->name().c_str(), dir.get(), base.c_str()) != 0)
        return false;
    temporary->keep();
    // The new directory entry survives a crash only once the directory is synced; the file is in
    // place whether or not that works.
    syncDescriptor(dir.get());
    return true;
}
