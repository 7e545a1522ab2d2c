#include "PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void makeRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        fail("tcgetattr");
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        fail("tcsetattr");
}

void setDescriptorFlags(int fd, bool nonBlocking) {
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        fail("fcntl(F_SETFD)");
    if (nonBlocking) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
            fail("fcntl(F_SETFL)");
    }
}

} // namespace

PseudoTerminal::~PseudoTerminal() {
    close();
}

void PseudoTerminal::open() {
    close();
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        fail("posix_openpt");
    _master = master;
    try {
        setDescriptorFlags(_master, true);
        if (grantpt(_master) != 0)
            fail("grantpt");
        if (unlockpt(_master) != 0)
            fail("unlockpt");
        // ptsname() returns a static buffer; several fakes may open their pairs at the same time.
        char name[128] = {};
        if (ptsname_r(_master, name, sizeof name) != 0)
            fail("ptsname_r");
        _slavePath = name;
        _slave = ::open(_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (_slave < 0)
            fail("open(slave)");
        // The line discipline works on the slave's termios; the client may change them again, but
        // starts from raw, so nothing is echoed or translated even before it configures the port.
        makeRaw(_slave);
        makeRaw(_master);
    } catch (...) {
        close();
        throw;
    }
}

void PseudoTerminal::close() {
    if (_slave >= 0)
        ::close(_slave);
    if (_master >= 0)
        ::close(_master);
    _slave = -1;
    _master = -1;
    _slavePath.clear();
}

void PseudoTerminal::flush() const {
    if (_slave >= 0)
        tcflush(_slave, TCIOFLUSH);
}

bool PseudoTerminal::releaseAbandonedExclusiveMode() const {
#if defined(TIOCGEXCL) && defined(TIOCNXCL)
    if (_slave < 0)
        return false;
    int exclusive = 0;
    if (::ioctl(_slave, TIOCGEXCL, &exclusive) != 0 || exclusive == 0)
        return false;
    if (::flock(_slave, LOCK_EX | LOCK_NB) != 0)
        return false; // the client that set the mode still holds the lock
    // Let the lock go first: a client that opens now still finds the mode set and stays out.
    (void)::flock(_slave, LOCK_UN);
    return ::ioctl(_slave, TIOCNXCL) == 0;
#else
    return false;
#endif
}
