#include "SerialPort.h"

#include "Utf8Text.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <chrono>
#include <iterator>
#include <utility>

#include <exception>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The termios speed of each BaudRate, in the order of its cases.
constexpr speed_t speeds[] = {B0,    B50,   B75,   B110,  B134,   B150,   B200,   B300,    B600,   B1200,
                              B1800, B2400, B4800, B9600, B19200, B38400, B57600, B115200, B230400};
static_assert(std::size(speeds) == static_cast<size_t>(BaudRate::baud230400) + 1);

speed_t speedOf(BaudRate rate) {
    const auto index = static_cast<size_t>(rate);
    return index < std::size(speeds) ? speeds[index] : B0;
}

tcflag_t characterSizeOf(DataBitsSize size) {
    constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    const auto index = static_cast<size_t>(size);
    return index < std::size(sizes) ? sizes[index] : CS8;
}

// VMIN and VTIME are single bytes of the termios record.
int clampToControlByte(int value) {
    return std::clamp(value, 0, 255);
}

// The most one read(2) takes off the line into the port's buffer: far more than a burst of clarity
// frames (12 bytes each) that piles up while the reader is busy elsewhere.
constexpr size_t InputChunk = 4096;

// A read(2) failure with one of these means the device behind the node has gone.
bool meansDeviceGone(int error) {
    return error == EIO || error == ENXIO || error == ENODEV;
}

// Where the list of terminal drivers is read from; a test names a list of its own.
std::mutex terminalDriverListMutex;
std::string terminalDriverListPath = "/proc/tty/drivers";

// Whether a terminal driver serves this character device, by the system's list of terminal
// drivers (Linux: /proc/tty/drivers, one driver a line with its major number and minor range).
// None where the list cannot be read or is empty: the check on the opened descriptor then has to do.
std::optional<bool> servedByTerminalDriver(dev_t device) {
#ifdef __linux__
    std::ifstream drivers(SerialPort::terminalDriverList());
    if (!drivers)
        return std::nullopt;
    const unsigned long wantedMajor = major(device);
    const unsigned long wantedMinor = minor(device);
    bool listed = false;
    std::string line;
    while (std::getline(drivers, line)) {
        if (line.empty())
            continue;
        listed = true;
        std::istringstream fields(line);
        std::string name, node, minors;
        unsigned long driverMajor = 0;
        if (!(fields >> name >> node >> driverMajor >> minors) || driverMajor != wantedMajor)
            continue;
        unsigned long first = 0, last = 0;
        const size_t dash = minors.find('-');
        try {
            first = std::stoul(minors.substr(0, dash));
            last = dash == std::string::npos ? first : std::stoul(minors.substr(dash + 1));
        } catch (const std::exception&) {
            continue;
        }
        if (wantedMinor >= first && wantedMinor <= last)
            return true;
    }
    if (!listed)
        return std::nullopt;
    return false;
#else
    (void)device;
    return std::nullopt;
#endif
}

OpenFailure classifyOpenError(int error) {
    if (error == EBUSY || error == EWOULDBLOCK || error == EAGAIN)
        return OpenFailure::busy;
    if (error == EACCES || error == EPERM)
        return OpenFailure::permissionDenied;
    return OpenFailure::other;
}

} // namespace

SerialPort::SerialPort(std::string path) : _path(std::move(path)) {}

void SerialPort::setTerminalDriverList(std::string path) {
    std::lock_guard lock(terminalDriverListMutex);
    terminalDriverListPath = std::move(path);
}

std::string SerialPort::terminalDriverList() {
    std::lock_guard lock(terminalDriverListMutex);
    return terminalDriverListPath;
}

SerialPort::~SerialPort() {
    closePort();
}

void SerialPort::openPort() {
    openPort(true, true);
}

void SerialPort::openPort(bool toReceive, bool andTransmit) {
    if (_path.empty())
        throw PortError::invalidPath;
    if (!toReceive && !andTransmit)
        throw PortError::mustReceiveOrTransmit;
    // Opening again must not leak the previous descriptor together with its lock.
    closePort();

    // A name that is plainly no character device (a settings file, a FIFO, a disk) is not even
    // opened: opening alone can have effects, a FIFO's open may block. A name that cannot be looked
    // at is left to open(2), which then says why.
    // Nor is a character device that no terminal driver serves (a watchdog, a sound card, a
    // disk's raw node): opening some of them has effects of its own.
    struct stat named {};
    if (::stat(_path.c_str(), &named) == 0 &&
        (!S_ISCHR(named.st_mode) || servedByTerminalDriver(named.st_rdev) == false)) {
        openFailed(ENOTTY, OpenFailure::notSerialDevice);
        throw PortError::failedToOpen;
    }

    int flags = (toReceive && andTransmit) ? O_RDWR : (toReceive ? O_RDONLY : O_WRONLY);
    // O_NOCTTY: the node must never become our controlling terminal. O_CLOEXEC: a program we start
    // must not inherit the descriptor and with it the lock on the node. O_NONBLOCK, for the open
    // only: neither a modem line waiting for its carrier nor a FIFO put in place of the name after
    // the check above can hold the open up.
    flags |= O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
#ifdef O_EXLOCK
    flags |= O_EXLOCK; // the BSD form of the exclusive lock, taken by open(2) itself
#endif
    const int fd = ::open(_path.c_str(), flags);
    if (fd < 0) {
        openFailed(errno);
        throw PortError::failedToOpen;
    }

    // What was opened is what counts, whatever the name showed a moment before: only a terminal
    // goes on to be locked, configured, read or written.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) || ::isatty(fd) != 1) {
        ::close(fd);
        openFailed(ENOTTY, OpenFailure::notSerialDevice);
        throw PortError::failedToOpen;
    }
    // Reads block again, up to VTIME, as the line settings say.
    const int statusFlags = ::fcntl(fd, F_GETFL);
    if (statusFlags < 0 || ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        openFailed(error);
        throw PortError::failedToOpen;
    }

    // Exclusive access: an advisory lock that every cooperating opener (and root) respects...
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK || error == EAGAIN) {
            ::close(fd);
            openFailed(error);
            throw PortError::failedToOpen;
        }
        // A node on a file system without locks stays usable; the terminal's exclusive mode below
        // still keeps others out.
    }
    // ...and the terminal's exclusive mode, which makes open(2) fail with EBUSY for other users.
    // Root is not stopped by it, so a terminal already in exclusive mode is held by someone else.
    _setExclusiveMode = false;
#ifdef TIOCGEXCL
    int alreadyExclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &alreadyExclusive) == 0 && alreadyExclusive != 0) {
        ::close(fd);
        openFailed(EBUSY);
        throw PortError::failedToOpen;
    }
#endif
    if (::ioctl(fd, TIOCEXCL) == 0)
        _setExclusiveMode = true;

    setDescriptor(fd);
    _lastOpenFailure = OpenFailure::none;
    _lastOpenErrno = 0;
}

void SerialPort::openFailed(int error) {
    openFailed(error, classifyOpenError(error));
}

void SerialPort::openFailed(int error, OpenFailure reason) {
    setDescriptor(-1);
    _lastOpenErrno = error;
    _lastOpenFailure = reason;
}

void SerialPort::setSettings(BaudRate receiveRate, BaudRate transmitRate, int minimumBytesToRead, int timeout,
                             ParityType parityType, bool sendTwoStopBits, DataBitsSize dataBitsSize,
                             bool useHardwareFlowControl, bool useSoftwareFlowControl, bool processOutput) {
    if (!_fileDescriptor)
        return;
    const int fd = *_fileDescriptor;

    termios settings{};
    (void)::tcgetattr(fd, &settings);
    ::cfsetispeed(&settings, speedOf(receiveRate));
    ::cfsetospeed(&settings, speedOf(transmitRate));

    // Parity bits left over from an earlier setting are cleared first: "none" must mean no parity.
    settings.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    if (parityType == ParityType::even)
        settings.c_cflag |= PARENB;
    else if (parityType == ParityType::odd)
        settings.c_cflag |= PARENB | PARODD;
    if (sendTwoStopBits)
        settings.c_cflag |= CSTOPB;
    else
        settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
    settings.c_cflag |= characterSizeOf(dataBitsSize);
    if (useHardwareFlowControl)
        settings.c_cflag |= CRTSCTS;
    else
        settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    settings.c_cflag |= CREAD | CLOCAL;

    settings.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    if (useSoftwareFlowControl)
        settings.c_iflag |= IXON | IXOFF | IXANY;

    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ISIG);

    if (processOutput)
        settings.c_oflag |= OPOST;
    else
        settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);

    // Values outside 0..255 do not fit the control bytes; they are clamped, and the field keeps the
    // clamped timeout so that VTIME and the read deadlines never disagree.
    const int minimum = clampToControlByte(minimumBytesToRead);
    const int clampedTimeout = clampToControlByte(timeout);
    std::fill(std::begin(settings.c_cc), std::end(settings.c_cc), cc_t{0});
    settings.c_cc[VMIN] = static_cast<cc_t>(minimum);
    settings.c_cc[VTIME] = static_cast<cc_t>(clampedTimeout);

    (void)::tcsetattr(fd, TCSANOW, &settings);
    _timeout = clampedTimeout;
}

void SerialPort::configureForDongle() {
    setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2, ParityType::none, false,
                DataBitsSize::bits8, false, false, false);
}

void SerialPort::closePort() {
    if (!_fileDescriptor)
        return;
    const int fd = *_fileDescriptor;
    // The descriptor is closed while lineIsDead cannot be looking at it.
    std::lock_guard lock(_descriptorMutex);
    _fileDescriptor.reset();
    dropBuffered();
    if (fd < 0)
        return;
    if (_setExclusiveMode)
        (void)::ioctl(fd, TIOCNXCL);
    _setExclusiveMode = false;
    ::close(fd); // also releases the lock
}

void SerialPort::setDescriptor(std::optional<int> fd) {
    std::lock_guard lock(_descriptorMutex);
    _fileDescriptor = fd;
}

bool SerialPort::lineIsDead() const {
    std::lock_guard lock(_descriptorMutex);
    if (!_fileDescriptor || *_fileDescriptor < 0)
        return false;
    const int fd = *_fileDescriptor;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_nlink == 0)
        return true;
#ifndef __APPLE__
    // No events asked for: poll reports only hang-up, error and an invalid descriptor, and takes
    // nothing off the line. (macOS's poll answers POLLNVAL for every device node.)
    pollfd entry{fd, 0, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        return true;
#endif
    // A replug within moments gives a new node under the old name: the name no longer leads to
    // what is open. A name that cannot be looked at for lack of rights proves nothing.
    struct stat named {};
    if (::stat(_path.c_str(), &named) != 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
    return named.st_dev != opened.st_dev || named.st_ino != opened.st_ino;
}

void SerialPort::checkPresence() const {
    const int fd = *_fileDescriptor;
    // When the dongle is unplugged its node is removed and the link count drops to 0; a descriptor
    // that fstat refuses (the -1 of a failed open) counts the same.
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        status.st_nlink = 0;
    if (status.st_nlink != 1)
        throw PortError::deviceNotConnected;
#ifndef __APPLE__
    // A hung-up terminal reads 0 bytes at once, exactly like a VTIME time-out; only poll tells the
    // two apart. (macOS's poll does not support device nodes and answers POLLNVAL for them; there
    // the removed node's link count is the sign.)
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        throw PortError::deviceNotConnected;
#endif
}

bool SerialPort::isPresent() const {
    if (!_fileDescriptor || *_fileDescriptor < 0)
        return false;
    try {
        checkPresence();
    } catch (PortError) {
        return false;
    }
    return true;
}

void SerialPort::awaitInput(Clock::time_point deadline) const {
    // Short enough that a removed node (seen by the link count, not by poll) is still noticed
    // about as soon as a read with the dongle's VTIME would notice it.
    constexpr auto MaximumWait = std::chrono::milliseconds(200);
    const Clock::time_point now = Clock::now();
    if (now >= deadline)
        return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    pollfd entry{*_fileDescriptor, POLLIN, 0};
    (void)::poll(&entry, 1, static_cast<int>(std::min<std::chrono::milliseconds>(left, MaximumWait).count()));
}

std::vector<uint8_t> SerialPort::takePendingInput() {
    std::vector<uint8_t> taken;
    if (!_fileDescriptor || *_fileDescriptor < 0)
        return taken;
    taken.assign(_input.begin() + static_cast<std::ptrdiff_t>(_inputStart),
                 _input.begin() + static_cast<std::ptrdiff_t>(_inputEnd));
    int pending = 0;
    if (::ioctl(*_fileDescriptor, FIONREAD, &pending) == 0 && pending > 0) {
        const size_t had = taken.size();
        taken.resize(had + static_cast<size_t>(pending));
        const ssize_t count = ::read(*_fileDescriptor, taken.data() + had, static_cast<size_t>(pending));
        taken.resize(had + (count > 0 ? static_cast<size_t>(count) : 0));
    }
    discardPendingInput();
    return taken;
}

void SerialPort::discardPendingInput() {
    dropBuffered();
    if (!_fileDescriptor || *_fileDescriptor < 0)
        return;
    (void)::tcflush(*_fileDescriptor, TCIFLUSH);
}

int SerialPort::readRaw(uint8_t* buffer, size_t size) const {
    const ssize_t count = ::read(*_fileDescriptor, buffer, size);
    if (count < 0 && meansDeviceGone(errno))
        throw PortError::deviceNotConnected;
    // Nothing came: a quiet line, or one that has gone (a hung-up terminal reads 0 at once, a
    // removed node reads on until VTIME). Only here is it worth asking which.
    if (count <= 0) {
        const int error = errno;
        checkPresence();
        errno = error;
    }
    return static_cast<int>(count);
}

int SerialPort::fillInput() {
    if (_input.size() < InputChunk)
        _input.resize(InputChunk);
    dropBuffered();
    const int count = readRaw(_input.data(), _input.size());
    if (count > 0)
        _inputEnd = static_cast<size_t>(count);
    return count;
}

size_t SerialPort::takeBuffered(uint8_t* out, size_t size) {
    const size_t count = std::min(size, buffered());
    std::copy_n(_input.begin() + static_cast<std::ptrdiff_t>(_inputStart), count, out);
    _inputStart += count;
    if (_inputStart == _inputEnd)
        dropBuffered();
    return count;
}

bool SerialPort::nextByte(uint8_t& byte) {
    if (buffered() == 0 && fillInput() <= 0)
        return false;
    return takeBuffered(&byte, 1) == 1;
}

int SerialPort::readBytes(uint8_t* buffer, int size) {
    if (!_fileDescriptor)
        throw PortError::mustBeOpen;
    if (size < 0) {
        errno = EINVAL;
        return -1;
    }
    if (buffered() > 0)
        return static_cast<int>(takeBuffered(buffer, static_cast<size_t>(size)));
    return readRaw(buffer, static_cast<size_t>(size));
}

std::vector<uint8_t> SerialPort::readData(int length) {
    // The deadline counts whole seconds from now; with a timeout of 0 there is none.
    const Clock::time_point deadline =
        _timeout != 0 ? Clock::now() + std::chrono::seconds(_timeout) : Clock::time_point::max();
    return readDataBefore(length, deadline);
}

std::vector<uint8_t> SerialPort::readDataBefore(int length, Clock::time_point deadline) {
    std::vector<uint8_t> result;
    if (length <= 0)
        return result;
    const size_t wanted = static_cast<size_t>(length);
    result.reserve(wanted);
    for (;;) {
        if (result.size() >= wanted || Clock::now() >= deadline)
            return result;
        if (!_fileDescriptor)
            throw PortError::mustBeOpen;
        if (buffered() == 0 && fillInput() <= 0) {
            awaitInput(deadline);
            continue;
        }
        const size_t had = result.size();
        result.resize(std::min(wanted, had + buffered()));
        (void)takeBuffered(result.data() + had, result.size() - had);
    }
}

std::string SerialPort::readString(int length) {
    std::string text;
    const Clock::time_point start = Clock::now();
    int remaining = length;
    while (remaining > 0) {
        const std::vector<uint8_t> chunk = readData(remaining);
        if (!Utf8Text::isValid(chunk.data(), chunk.size()))
            return text;
        text.append(chunk.begin(), chunk.end());
        remaining -= static_cast<int>(chunk.size());
        const double elapsedSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (_timeout > 0 && elapsedSeconds > _timeout)
            return text;
    }
    return text;
}

std::string SerialPort::readUntilChar(int8_t terminator) {
    std::string gathered;
    while (_fileDescriptor) {
        uint8_t byte = 0;
        if (!nextByte(byte)) {
            awaitInput(Clock::time_point::max());
            continue;
        }
        if (byte >= 0x80)
            throw PortError::unableToConvertByteToCharacter;
        if (byte == static_cast<uint8_t>(terminator)) {
            if (!Utf8Text::isValid(gathered))
                throw PortError::stringsMustBeUTF8;
            return gathered;
        }
        gathered.push_back(static_cast<char>(byte));
    }
    throw PortError::mustBeOpen;
}

std::string SerialPort::readLine() {
    return readUntilChar('\n');
}

uint8_t SerialPort::readByte() {
    while (_fileDescriptor) {
        uint8_t byte = 0;
        if (nextByte(byte))
            return byte;
        awaitInput(Clock::time_point::max());
    }
    throw PortError::mustBeOpen;
}

char32_t SerialPort::readChar() {
    return static_cast<char32_t>(readByte());
}

int SerialPort::writeBytes(const uint8_t* buffer, int size) {
    if (!_fileDescriptor)
        throw PortError::mustBeOpen;
    if (size < 0) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(::write(*_fileDescriptor, buffer, static_cast<size_t>(size)));
}

int SerialPort::writeData(const std::vector<uint8_t>& bytes) {
    if (!_fileDescriptor)
        throw PortError::mustBeOpen;
    const std::vector<uint8_t> scratch(bytes);
    return static_cast<int>(::write(*_fileDescriptor, scratch.data(), scratch.size()));
}

// The text and scalar writes encode first and leave the open-port check to writeData, so a text
// that is no UTF-8 is refused as such even on a closed port.
int SerialPort::writeString(const std::string& text) {
    if (!Utf8Text::isValid(text))
        throw PortError::stringsMustBeUTF8;
    return writeData(std::vector<uint8_t>(text.begin(), text.end()));
}

int SerialPort::writeChar(char32_t scalar) {
    std::vector<uint8_t> encoded;
    if (scalar < 0x80) {
        encoded = {static_cast<uint8_t>(scalar)};
    } else if (scalar < 0x800) {
        encoded = {static_cast<uint8_t>(0xC0 | (scalar >> 6)), static_cast<uint8_t>(0x80 | (scalar & 0x3F))};
    } else if (scalar >= 0xD800 && scalar <= 0xDFFF) {
        throw PortError::stringsMustBeUTF8; // surrogates are not Unicode scalars
    } else if (scalar < 0x10000) {
        encoded = {static_cast<uint8_t>(0xE0 | (scalar >> 12)),
                   static_cast<uint8_t>(0x80 | ((scalar >> 6) & 0x3F)),
                   static_cast<uint8_t>(0x80 | (scalar & 0x3F))};
    } else if (scalar <= 0x10FFFF) {
        encoded = {static_cast<uint8_t>(0xF0 | (scalar >> 18)),
                   static_cast<uint8_t>(0x80 | ((scalar >> 12) & 0x3F)),
                   static_cast<uint8_t>(0x80 | ((scalar >> 6) & 0x3F)),
                   static_cast<uint8_t>(0x80 | (scalar & 0x3F))};
    } else {
        throw PortError::stringsMustBeUTF8;
    }
    return writeData(encoded);
}
