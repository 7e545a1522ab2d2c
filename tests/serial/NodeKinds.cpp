/*
 * Makes filesystem nodes that are not serial devices and supplies the means to see whether
 * something touched them. makeNonSerialNodes gives each node a closure that reads its present
 * state and the value expected from it, so a caller runs the closure after the event and compares.
 * OpenWatch answers the separate question of which names were opened; watch has to precede those
 * opens, and collecting the names uses up the events. A missing privilege or a failed losetup ends
 * in a skipReason, while a failed symlink, mkdir or mkfifo throws.
 */
#include "NodeKinds.h"

#include "SerialPort.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a command through the shell; its standard output, and whether it exited with 0.
bool run(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char buffer[256];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    // pclose returns a wait status, not an exit code: -1 means there is none, and a shell ended by
    // a signal fails WIFEXITED, so both count as failure.
    const int status = ::pclose(pipe);
    // losetup ends its answer with a newline, which would otherwise become part of the device
    // path.
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Bytes that no probe would write by chance: a settings file as the program saves it.
const std::string Settings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VibrationSwitch OutputPath=\"USBKeyboard\" />\n";

NonSerialNode node(std::string kind, std::string name, std::string path) {
    NonSerialNode made;
    made.kind = std::move(kind);
    made.name = std::move(name);
    made.path = std::move(path);
    return made;
}

} // namespace

std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& contents) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes it,
    // so the bytes can be read back as soon as this returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

std::string drainFifo(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO for reading waits until a writer appears. With it the
    // loop below ends either way: read gives 0 when there is no writer, and -1 when there is one
    // but nothing waits.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "(cannot open: " + std::to_string(errno) + ")";
    std::string waiting;
    // The failure text above is not empty, so it can't pass for a FIFO in which nothing waits.
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        waiting.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return waiting;
}

LoopDevice::LoopDevice(const std::string& backingFile) {
    if (::geteuid() != 0) {
        _problem = "a loop device needs root";
        return;
    }
    std::string output;
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with /dev/. Anything else is kept as the reason and _device stays empty.
    if (!run("losetup -f --show '" + backingFile + "' 2>/dev/null", output) ||
        output.rfind("/dev/", 0) != 0) {
        _problem = "losetup is unavailable or failed" + (output.empty() ? std::string() : ": " + output);
        return;
    }
    _device = output;
}

LoopDevice::~LoopDevice() {
    // An empty name means the constructor attached nothing, so there is nothing to detach.
    if (_device.empty())
        return;
    std::string ignored;
    (void)run("losetup -d '" + _device + "' 2>/dev/null", ignored);
}

// IN_NONBLOCK lets openedFiles stop at an empty queue instead of waiting for the next event.
OpenWatch::OpenWatch() : _fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

OpenWatch::~OpenWatch() {
    ::close(_fd);
}

void OpenWatch::watch(const std::string& directory) {
    if (::inotify_add_watch(_fd, directory.c_str(), IN_OPEN) < 0)
        throw std::system_error(errno, std::generic_category(), "inotify_add_watch " + directory);
}

// Opens made by the test itself are reported too, so collect the names before reading a watched
// file's contents. The set merges repeated opens of one name.
std::set<std::string> OpenWatch::openedFiles() const {
    std::set<std::string> names;
    alignas(inotify_event) char buffer[8192];
    ssize_t n = 0;
    while ((n = ::read(_fd, buffer, sizeof buffer)) > 0) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // An event with len 0 carries no name: it concerns the watched directory itself.
            if ((event->mask & IN_OPEN) && !(event->mask & IN_ISDIR) && event->len > 0)
                names.insert(event->name);
            // Events vary in size: len counts the name with its padding. With the 16-byte header
            // and a len of 16, the next event starts 32 bytes on.
            p += sizeof(inotify_event) + event->len;
        }
    }
    return names;
}

bool terminalDriversListed() {
    std::ifstream drivers(SerialPort::terminalDriverList());
    std::string line;
    while (drivers && std::getline(drivers, line))
        if (!line.empty())
            return true;
    return false;
}

std::vector<NonSerialNode> makeNonSerialNodes(const TempDir& dir, const std::string& prefix) {
    std::vector<NonSerialNode> nodes;

    NonSerialNode file = node("regular file", prefix + "-settings.xml", dir.file(prefix + "-settings.xml"));
    writeFile(file.path, Settings);
    const std::string filePath = file.path;
    // The closure owns a copy of the path, because the node is copied into the vector and outlives
    // this function.
    file.contents = [filePath] { return fileContents(filePath); };
    file.before = Settings;
    nodes.push_back(file);

    NonSerialNode link = node("link to a regular file", prefix + "-link", dir.file(prefix + "-link"));
    if (::symlink(filePath.c_str(), link.path.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "symlink");
    // Reads the target by its own path, so a write that went through the link shows up here.
    link.contents = file.contents;
    link.before = Settings;
    nodes.push_back(link);

    NonSerialNode directory = node("directory", prefix + "-dir", dir.file(prefix + "-dir"));
    if (::mkdir(directory.path.c_str(), 0755) != 0)
        throw std::system_error(errno, std::generic_category(), "mkdir");
    const std::string inside = directory.path + "/kept.txt";
    writeFile(inside, Settings);
    directory.contents = [inside] { return fileContents(inside); };
    directory.before = Settings;
    nodes.push_back(directory);

    NonSerialNode fifo = node("FIFO", prefix + "-fifo", dir.file(prefix + "-fifo"));
    if (::mkfifo(fifo.path.c_str(), 0644) != 0)
        throw std::system_error(errno, std::generic_category(), "mkfifo");
    const std::string fifoPath = fifo.path;
    fifo.contents = [fifoPath] { return drainFifo(fifoPath); };
    // Nothing here writes to the FIFO, so any byte found in it later came from elsewhere.
    fifo.before = "";
    nodes.push_back(fifo);

    // A disk: what --port /dev/sda would name. A loop device over a file of ours stands in for it.
    NonSerialNode disk = node("block device", prefix + "-disk", dir.file(prefix + "-disk"));
    const std::string image = dir.file("disk.img");
    std::string pattern;
    // Each 256-byte block is the one before with every value one higher: byte 0 is 0, byte 256 is
    // (1792 + 1) & 0xFF = 1. All 256 blocks therefore differ, and a moved block would show as well
    // as an overwritten one.
    for (int i = 0; i < 64 * 1024; ++i)
        pattern.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
    writeFile(image, pattern);
    auto loop = std::make_shared<LoopDevice>(image);
    if (loop->device().empty()) {
        // When skipped, the link is never made, so disk.path names nothing.
        disk.skipReason = loop->problem();
    } else if (::symlink(loop->device().c_str(), disk.path.c_str()) != 0) {
        throw std::system_error(errno, std::generic_category(), "symlink");
    }
    // The backing file is read after the block device was closed, which writes back what it held.
    disk.contents = [image] { return fileContents(image); };
    disk.before = pattern;
    // Shared by all copies of the node; the loop device is detached when the last one goes.
    disk.keep = loop;
    nodes.push_back(disk);

    // A character device that is no terminal: where the system lists its terminal drivers, the
    // look at the name already refuses it (no terminal driver has its numbers); elsewhere it is
    // opened, and the look at the descriptor refuses it.
    NonSerialNode null =
        node("character device that is no terminal", prefix + "-null", dir.file(prefix + "-null"));
    null.openedForTheCheck = !terminalDriversListed();
    null.characterDevice = true;
    if (::geteuid() != 0)
        null.skipReason = "mknod needs root";
    else if (::mknod(null.path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        null.skipReason = "mknod failed: " + std::to_string(errno);
    // Reading such a device yields nothing, so this matches the default empty before and can't
    // reveal a write.
    null.contents = [] { return std::string(); };
    nodes.push_back(null);

    return nodes;
}
