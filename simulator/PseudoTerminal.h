#pragma once

#include <string>

// A pseudo-terminal pair in raw mode: the master is the device's end of the line (non-blocking),
// the slave node is what a client opens as its serial port. The pair keeps a slave descriptor of
// its own open, so the master never sees a hang-up (EIO, POLLHUP) between two clients.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Opens a new pair; throws std::system_error when the system refuses one.
    void open();
    // Closes both ends. Closing the master hangs up the line: every client descriptor of the slave
    // then reads end of file or EIO, and the slave node disappears.
    void close();

    bool isOpen() const { return _master >= 0; }
    int master() const { return _master; }
    int ownSlave() const { return _slave; }
    const std::string& slavePath() const { return _slavePath; }

    // Discards what waits in both directions of the line (bytes not yet read by either side).
    void flush() const;

    // A real terminal leaves exclusive mode (TIOCEXCL) at its last close; this pair is never
    // closed by its clients, since it holds the slave itself. So a client killed while it had the
    // port keeps every later client out. The program's port always takes the lock of the node
    // (flock) before it sets the mode and lets it go only after undoing the mode: exclusive mode
    // with nobody holding the lock was left by a client that is gone, and is undone here. Returns
    // whether it was.
    bool releaseAbandonedExclusiveMode() const;

private:
    int _master = -1;
    int _slave = -1;
    std::string _slavePath;
};
