/*
 * Opens both ends of a pseudo-terminal and moves bytes through the master with bounded waits. The
 * constructor must unlock the master before the slave can be opened by name. Line settings belong
 * to the terminal rather than to a descriptor, so the pair's own slave descriptor reads and
 * changes what every other opener of the slave sees.
 */
#include "PtyPair.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}
} // namespace

PtyPair::PtyPair() {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    _master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (_master < 0)
        fail("posix_openpt");
    if (::grantpt(_master) != 0 || ::unlockpt(_master) != 0)
        fail("grantpt/unlockpt");
    char name[128] = {};
    if (::ptsname_r(_master, name, sizeof name) != 0)
        fail("ptsname_r");
    _slavePath = name;
    _ownSlave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (_ownSlave < 0)
        fail("open slave");
}

PtyPair::~PtyPair() {
    closeMaster();
    if (_ownSlave >= 0)
        ::close(_ownSlave);
}

void PtyPair::closeMaster() {
    if (_master >= 0)
        ::close(_master);
    // Marks the master as closed, so a second call, or the destructor after an unplug, does not
    // close a reused descriptor number.
    _master = -1;
}

void PtyPair::send(const std::vector<uint8_t>& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(_master, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("write master");
        }
        // A write may take only part of the bytes; the next one continues after them.
        done += static_cast<size_t>(n);
    }
}

void PtyPair::send(const std::string& bytes) const {
    send(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> PtyPair::receive(size_t count, int waitMs) const {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so input that trickles in can't extend the total wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    std::vector<uint8_t> got;
    while (got.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd entry{_master, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left)) <= 0 || (entry.revents & POLLIN) == 0)
            break;
        uint8_t buffer[256];
        // Never takes more than was asked for: a count of 300 reads at most 256 bytes, then the
        // remaining 44, and later bytes stay in the line.
        const size_t want = std::min(sizeof buffer, count - got.size());
        const ssize_t n = ::read(_master, buffer, want);
        if (n <= 0)
            break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

termios PtyPair::slaveSettings() const {
    termios settings{};
    if (::tcgetattr(_ownSlave, &settings) != 0)
        fail("tcgetattr");
    return settings;
}

void PtyPair::setSlaveSettings(const termios& settings) const {
    if (::tcsetattr(_ownSlave, TCSANOW, &settings) != 0)
        fail("tcsetattr");
}
