#pragma once

#include "CliProcess.h"
#include "FakeQuorvellane.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

// Helpers shared by the tests that run quorvellane-cli against a fake device.
namespace CliTestSupport {

inline const std::string noDongleText =
    "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.";

// What a command says when the dongle went away while it used it.
inline const std::string lostConnectionText =
    "The Quorvellane is not connected, or the connection has been lost.\n\nPlease ensure your device is "
    "connected and run this program again.";

// Points the program's discovery at the fake's directory.
inline QStringList at(const FakeQuorvellane& fake, QStringList arguments) {
    return QStringList{"--dev-dir", QString::fromStdString(fake.directory())} + arguments;
}

// The same with the arguments as bytes (for names that are not UTF-8).
inline std::vector<std::string> atBytes(const FakeQuorvellane& fake, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--dev-dir", fake.directory()});
    return arguments;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The command frames of one message type that the fake received, in order.
inline std::vector<FakeQuorvellane::Frame> commandsOfType(const FakeQuorvellane& fake, char type) {
    std::vector<FakeQuorvellane::Frame> frames;
    for (const FakeQuorvellane::Frame& frame : fake.receivedFrames())
        if (frame.size() >= 4 && frame[0] == 'c' && frame[2] == static_cast<uint8_t>(type))
            frames.push_back(frame);
    return frames;
}

// The channel byte of each auto-tune request the fake received: 2 starts the stream, 0 stops it.
inline std::vector<int> autoTuneChannels(const FakeQuorvellane& fake) {
    std::vector<int> channels;
    for (const FakeQuorvellane::Frame& frame : commandsOfType(fake, 't'))
        channels.push_back(frame.size() > 4 ? frame[4] : -1);
    return channels;
}

// The message types of the command frames the fake received, as letters.
inline std::string commandTypes(const FakeQuorvellane& fake) {
    std::string types;
    for (const FakeQuorvellane::Frame& frame : fake.receivedFrames())
        if (frame.size() >= 4 && frame[0] == 'c')
            types += static_cast<char>(frame[2]);
    return types;
}

// Where the programs this suite starts keep their backups (see CliTestHome.cpp).
inline std::string backupFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    return std::string(data ? data : "") + "/quorvellane-wizard/backups";
}

// The line that names a backup `program` wrote, without the file's name.
inline const std::string backedUpLead = "Backed up the settings the device held in \"";
inline const std::string alreadyBackedUpLead = "The settings the device held are already backed up in \"";

// Standard error of a `program` run without its first line when that line names a backup in the
// backup folder (written or already there); the text as it is when the first line names none.
inline std::string withoutBackupLine(const std::string& err) {
    const size_t end = err.find('\n');
    if (end == std::string::npos)
        return err;
    const std::string first = err.substr(0, end);
    for (const std::string& lead : {backedUpLead, alreadyBackedUpLead}) {
        const std::string start = lead + backupFolder() + "/";
        if (first.rfind(start, 0) == 0 && first.size() > start.size() + 2 && first.substr(first.size() - 2) == "\".")
            return err.substr(end + 1);
    }
    return err;
}

// The same for a run that must name its backup first: a failure when the first line names none.
inline std::string afterBackupLine(const std::string& err) {
    const std::string rest = withoutBackupLine(err);
    EXPECT_NE(rest, err) << "the first line names no backup";
    return rest;
}

// Splits standard output into its lines (the last line feed ends the last line).
inline std::vector<std::string> lines(const QByteArray& bytes) {
    std::vector<std::string> result;
    std::string current;
    for (char c : bytes) {
        if (c == '\n') {
            result.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        result.push_back(current);
    return result;
}

// What can be seen of a thing in the file system from outside: its type, its device numbers (for
// a device node) and its bytes (for a regular file).
struct Appearance {
    mode_t type = 0;
    dev_t device = 0;
    QByteArray contents;
    friend bool operator==(const Appearance&, const Appearance&) = default;
};

inline Appearance appearanceOf(const std::string& path) {
    Appearance a;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return a;
    a.type = info.st_mode & S_IFMT;
    a.device = S_ISCHR(info.st_mode) ? info.st_rdev : 0;
    if (S_ISREG(info.st_mode))
        a.contents = readFile(QString::fromStdString(path));
    return a;
}

// Opens a reader on a FIFO (or anything else) without waiting, so that a write into it goes
// through; then tells whether anything was written. -1 when it cannot be opened.
inline int openReader(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// True when nothing waits to be read from the FIFO behind the descriptor; closes it.
inline bool fifoStayedEmpty(int fd) {
    char byte;
    const ssize_t n = ::read(fd, &byte, 1);
    const bool empty = n == 0 || (n < 0 && errno == EAGAIN);
    ::close(fd);
    return empty;
}

// Things in the file system that are not files, for commands that must leave them alone. Each
// returns false with the reason in skip when this machine cannot make one.
inline bool makeFifo(const std::string& path, std::string& skip) {
    if (::mkfifo(path.c_str(), 0600) == 0)
        return true;
    skip = std::string("mkfifo: ") + std::strerror(errno);
    return false;
}

// A character device with the numbers of /dev/null, in a directory of its own: only root may make
// one.
inline bool makeCharacterDevice(const std::string& path, std::string& skip) {
    if (::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        return true;
    skip = std::string("mknod: ") + std::strerror(errno) + " (needs root)";
    return false;
}

} // namespace CliTestSupport
