#pragma once

#include <cstdint>

// Line speeds; each case stands for the termios speed constant of the number in its name.
enum class BaudRate {
    baud0,
    baud50,
    baud75,
    baud110,
    baud134,
    baud150,
    baud200,
    baud300,
    baud600,
    baud1200,
    baud1800,
    baud2400,
    baud4800,
    baud9600,
    baud19200,
    baud38400,
    baud57600,
    baud115200,
    baud230400,
};

// Character size: CS5 to CS8.
enum class DataBitsSize { bits5, bits6, bits7, bits8 };

// none: no parity bit; even: PARENB; odd: PARENB and PARODD.
enum class ParityType { none, even, odd };

// Every failure of a SerialPort operation. Thrown as the bare value (`throw PortError::mustBeOpen;`)
// and caught by value (`catch (PortError e)`).
enum class PortError : int32_t {
    failedToOpen = -1,                  // open(2) failed, the node is no serial device, or it is locked
                                        // by another opener
    invalidPath = 0,                    // openPort with an empty path
    mustReceiveOrTransmit = 1,          // openPort asked for neither direction
    mustBeOpen = 2,                     // read or write on a closed port
    stringsMustBeUTF8 = 3,              // text to write, or text read up to a terminator, is not UTF-8
    unableToConvertByteToCharacter = 4, // a byte of 0x80 or above while reading up to a terminator
    deviceNotConnected = 5,             // the node is gone or the line was hung up (the dongle was unplugged)
};

// Why the last openPort failed, so that callers can tell "in use" from "no rights".
enum class OpenFailure {
    none,             // the last open succeeded, or none was tried
    busy,             // EBUSY, EWOULDBLOCK/EAGAIN, or the exclusive lock is held by another opener
    permissionDenied, // EACCES or EPERM
    other,            // any other errno (ENOENT, ENXIO, ...)
    notSerialDevice,  // the node is no terminal (a file, a directory, a FIFO, a block device, ...):
                      // nothing was read from or written to it, nor was it locked or configured
};
