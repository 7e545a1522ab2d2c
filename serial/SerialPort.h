#pragma once

#include "SerialPortTypes.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A thin layer over a POSIX serial device node: open it with exclusive access, configure the line
// through termios, read and write raw bytes, and notice when the node has gone (the dongle was
// unplugged). It knows nothing of frames.
//
// The port counts as open exactly when fileDescriptor() holds a value. A failed open leaves the
// value -1 behind: such a port reads deviceNotConnected, writes -1, and closePort resets it.
//
// One port is used by one thread at a time; it keeps no thread-bound state, so it may be created on
// one thread and used on another. Reads block their thread (with the dongle settings up to 0.2 s per
// read(2) and up to about 2 s per readData/readString): never call them on the UI thread.
class SerialPort {
public:
    explicit SerialPort(std::string path);
    // Closes a descriptor that is still open, with the same steps as closePort.
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    SerialPort(SerialPort&&) = delete;
    SerialPort& operator=(SerialPort&&) = delete;

    // openPort(true, true).
    void openPort();
    // Opens the node without making it the controlling terminal and takes exclusive access to it.
    // Only a terminal is used: a name that is not a character device is not even opened, and the
    // opened descriptor must be a character device that is a terminal before anything else is done
    // with it (no lock, no settings, no read or write); otherwise it is closed again and the open
    // fails with notSerialDevice. A file, a FIFO or a disk named by mistake is never written to.
    // Throws invalidPath (empty path, nothing opened), mustReceiveOrTransmit (both flags false,
    // nothing opened) or failedToOpen (the descriptor is then -1; lastOpenFailure() tells why).
    void openPort(bool toReceive, bool andTransmit);

    // Configures the line; ignored on a closed port. minimumBytesToRead goes into VMIN and timeout
    // into VTIME (tenths of a second); readData and readString also use timeout as their deadline in
    // whole seconds. Both are clamped into 0..255, and the clamped timeout is what timeout() then
    // reports, so that VTIME and the deadlines always agree.
    void setSettings(BaudRate receiveRate, BaudRate transmitRate, int minimumBytesToRead, int timeout = 0,
                     ParityType parityType = ParityType::none, bool sendTwoStopBits = false,
                     DataBitsSize dataBitsSize = DataBitsSize::bits8, bool useHardwareFlowControl = false,
                     bool useSoftwareFlowControl = false, bool processOutput = false);

    // The dongle's line: 115200 baud both ways, 8 data bits, no parity, one stop bit, no flow
    // control, raw; reads return what has come (VMIN 0) after at most 0.2 s (VTIME 2), and
    // readData/readString give up after 2 s.
    void configureForDongle();

    // Gives up exclusive access and closes the descriptor; nothing happens on a closed port.
    void closePort();

    // Reads take what waits on the line in one read(2) into the port's own input buffer and hand
    // bytes out from there, so that a burst of frames costs one call, not several per frame. Bytes
    // taken into the buffer but not yet handed out are the next read's first bytes, as they would
    // be on the line; discardPendingInput, takePendingInput and closePort drop them with the rest.
    //
    // A read(2) failing with EIO, ENXIO or ENODEV throws deviceNotConnected. Whether the device is
    // still there is checked after a read(2) that brought nothing or failed: it then throws
    // deviceNotConnected when the node is gone or the line was hung up (a hung-up line reads 0
    // bytes at once, like a quiet one). A line that still brings bytes is not asked. A closed port
    // throws mustBeOpen.
    //
    // Up to size bytes: what the buffer holds, or else one read(2) of up to size bytes, whose
    // result is returned unchanged (0 when nothing came within VTIME). A negative size reads
    // nothing and returns -1.
    int readBytes(uint8_t* buffer, int size);
    // Up to length bytes: returns when length bytes have arrived or, with a non-zero timeout, when
    // that many whole seconds have passed (the result may then be short or empty). A length of 0 or
    // less returns an empty result without touching the port.
    std::vector<uint8_t> readData(int length);
    // The same with a deadline of the caller's: returns when length bytes have arrived or deadline
    // has passed. While nothing comes the thread waits in poll(2) rather than spinning, even when
    // read(2) returns at once (VTIME 0).
    std::vector<uint8_t> readDataBefore(int length, std::chrono::steady_clock::time_point deadline);
    // Up to length bytes as UTF-8 text; an undecodable chunk ends the read with the text so far.
    std::string readString(int length);
    // Bytes up to (not including) the terminator, as text. Waits without a deadline (in poll(2)
    // while nothing comes, so a line with VTIME 0 does not keep a core busy).
    std::string readUntilChar(int8_t terminator);
    std::string readLine();
    uint8_t readByte();
    char32_t readChar();

    // Each write makes exactly one write(2) call and returns its result unchanged: a short write
    // is not retried, and a failed one returns -1 instead of throwing. A negative size writes
    // nothing and returns -1.
    int writeBytes(const uint8_t* buffer, int size);
    int writeData(const std::vector<uint8_t>& bytes);
    int writeString(const std::string& text);
    int writeChar(char32_t scalar);

    // Throws away the bytes that have arrived but were not read yet (those in the port's buffer
    // and, with tcflush TCIFLUSH, those on the line), for
    // example what a device kept sending after an earlier program stopped reading. Nothing happens
    // on a closed port.
    void discardPendingInput();
    // What waits now (the port's buffer, then what the line holds, read without waiting for more),
    // then the same as discardPendingInput. Empty on a closed or lost port.
    std::vector<uint8_t> takePendingInput();

    // The list of terminal drivers that the look at a node's name consults before anything is
    // opened (Linux: /proc/tty/drivers). A list that cannot be read or is empty decides nothing:
    // the check on the opened descriptor alone then refuses what is no terminal. Tests name a list
    // of their own; the setting holds for every port of the process. Any thread.
    static void setTerminalDriverList(std::string path);
    static std::string terminalDriverList();

    const std::string& path() const { return _path; }
    std::optional<int> fileDescriptor() const { return _fileDescriptor; }
    int timeout() const { return _timeout; }
    // Kept as it always was: true also after a failed open (the descriptor then holds -1) until
    // closePort; callers that need a usable line ask isPresent().
    bool isOpen() const { return _fileDescriptor.has_value(); }
    // False when the port is closed, its node is gone or the line was hung up (the dongle was
    // unplugged); never throws and reads nothing.
    bool isPresent() const;

    // Whether the open line is dead: hung up or failed (poll(2) without waiting, asking for no
    // input), its node removed (a link count of 0), or its name now naming another node or none
    // (the dongle was pulled out and one was plugged in again under the same name). Reads and
    // writes nothing, never blocks and never throws; false on a closed port and after a failed
    // open. Unlike every other call it may be made from any thread while the port's owner uses it.
    bool lineIsDead() const;

    // The reason and errno of the last failed openPort (none and 0 after a successful one).
    OpenFailure lastOpenFailure() const { return _lastOpenFailure; }
    int lastOpenErrno() const { return _lastOpenErrno; }

private:
    // Throws deviceNotConnected when the node is gone (link count not 1) or the line is hung up.
    void checkPresence() const;
    // read(2) on the descriptor; a failure that means the device is gone throws deviceNotConnected,
    // and so does a read that brought nothing or failed otherwise when checkPresence says so.
    int readRaw(uint8_t* buffer, size_t size) const;
    // One readRaw of whatever waits into the empty input buffer; its result.
    int fillInput();
    // Moves up to size buffered bytes to out; how many.
    size_t takeBuffered(uint8_t* out, size_t size);
    // The next byte: from the buffer, else from one fillInput. False when nothing came.
    bool nextByte(uint8_t& byte);
    void dropBuffered() { _inputStart = _inputEnd = 0; }
    size_t buffered() const { return _inputEnd - _inputStart; }
    // After a read that brought nothing: waits in poll(2) until input arrives, the line hangs up,
    // MaximumWait has passed or the deadline comes, whichever is first.
    void awaitInput(std::chrono::steady_clock::time_point deadline) const;
    void openFailed(int error);
    void openFailed(int error, OpenFailure reason);

    // Sets _fileDescriptor under _descriptorMutex, which lineIsDead takes to read it.
    void setDescriptor(std::optional<int> fd);

    std::string _path;
    std::optional<int> _fileDescriptor;
    mutable std::mutex _descriptorMutex; // held where _fileDescriptor changes, and by lineIsDead
    int _timeout = 0;
    OpenFailure _lastOpenFailure = OpenFailure::none;
    int _lastOpenErrno = 0;
    bool _setExclusiveMode = false; // TIOCEXCL was set by this port and is undone before close(2)
    // Read off the line, not handed out yet: _input[_inputStart, _inputEnd). Only the port's owner
    // touches it (lineIsDead does not).
    std::vector<uint8_t> _input;
    size_t _inputStart = 0;
    size_t _inputEnd = 0;
};
