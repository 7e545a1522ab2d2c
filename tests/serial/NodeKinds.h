#pragma once

#include "TempDir.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Nodes that are no serial device, made where a user might point the program at them by mistake,
// with what each held before so that a test can tell it was left alone.

// The whole contents of a file ("" when it cannot be read).
std::string fileContents(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);
// The bytes waiting in a FIFO, read without blocking (and so taken out of it).
std::string drainFifo(const std::string& path);

// A loop block device over a file of our own (losetup -f --show FILE), detached again by the
// destructor. Needs root and losetup; problem() says why there is none.
class LoopDevice {
public:
    explicit LoopDevice(const std::string& backingFile);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    const std::string& device() const { return _device; } // e.g. /dev/loop3; empty when none
    const std::string& problem() const { return _problem; }

private:
    std::string _device;
    std::string _problem;
};

// Records which entries of some directories are opened, through inotify.
class OpenWatch {
public:
    OpenWatch();
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    void watch(const std::string& directory);
    // Names of the files (not directories) opened since the watch began or the last call.
    std::set<std::string> openedFiles() const;

private:
    int _fd;
};

// Whether the list of terminal drivers the ports consult (SerialPort::terminalDriverList) names
// any: as for the ports, a list that cannot be read and an empty one both name none.
bool terminalDriversListed();

struct NonSerialNode {
    std::string kind;       // for the test's trace
    std::string name;       // the entry in the directory
    std::string path;       // the name to open
    std::string skipReason; // not empty: this kind cannot be made here (no root, no losetup)
    // A character device that no listed terminal driver serves is opened only where the system
    // does not list its terminal drivers, for the check on the descriptor; every other kind is
    // never opened at all.
    bool openedForTheCheck = false;
    // Discovery takes a character device for a candidate and probes it (the probe ends at the open).
    bool characterDevice = false;
    // What is behind the node now, to compare with `before`; for a FIFO what waits in it.
    std::function<std::string()> contents;
    std::string before;
    std::shared_ptr<void> keep; // what must live as long as the node (a loop device)
};

// One node of each kind in dir, every name beginning with prefix: a regular file holding settings,
// a link to it, a directory, a FIFO, a block device (a link to a loop device over a file of ours)
// and a character device that is no terminal (a private node with the numbers of /dev/null). The
// last two need root; without it they come back with a skipReason.
std::vector<NonSerialNode> makeNonSerialNodes(const TempDir& dir, const std::string& prefix);
