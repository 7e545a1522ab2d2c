#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <termios.h>

// A pseudo-terminal pair for the tests: the slave node is what a SerialPort opens, the test plays
// the far end of the line on the master. The slave keeps the kernel's default (cooked) settings
// until someone changes them. The pair holds a slave descriptor of its own, to read the line
// settings back and so that the master does not see a hang-up between two openers.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return _master; }
    int ownSlave() const { return _ownSlave; }
    const std::string& slavePath() const { return _slavePath; }

    // Unplugs the line: closing the master hangs up every slave descriptor and removes the node.
    void closeMaster();

    // Writes all bytes into the line, towards the port.
    void send(const std::vector<uint8_t>& bytes) const;
    void send(const std::string& bytes) const;
    // Reads what the port wrote until count bytes have come or waitMs milliseconds passed.
    std::vector<uint8_t> receive(size_t count, int waitMs = 1000) const;

    termios slaveSettings() const;
    void setSlaveSettings(const termios& settings) const;

private:
    int _master = -1;
    int _ownSlave = -1;
    std::string _slavePath;
};
