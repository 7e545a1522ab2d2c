#pragma once

#include <optional>

#include <termios.h>

// The termios records handed to tcsetattr(3), seen through the linker's --wrap=tcsetattr and
// --wrap=tcgetattr. A pseudo-terminal forces 8 data bits without parity whatever it is given, so
// what the port asked the driver for can only be seen on the way in.
class TermiosRecorder {
public:
    // The last record passed for this descriptor, if any.
    static std::optional<termios> lastFor(int fd);
    static void forget(int fd);

    // While one of these lives, tcgetattr answers with the last record set on the descriptor, as
    // the driver of a real serial port that keeps every bit (parity included) would.
    class KeepEveryBit {
    public:
        KeepEveryBit();
        ~KeepEveryBit();
        KeepEveryBit(const KeepEveryBit&) = delete;
        KeepEveryBit& operator=(const KeepEveryBit&) = delete;
    };
};
