#pragma once

// Counts the read(2) calls made on one descriptor, seen through the linker's --wrap=read: a loop
// that spins on a read coming back empty at once shows up as thousands of calls. The presence
// checks on the descriptor (fstat(2) and poll(2), through --wrap=fstat and --wrap=poll) are
// counted beside them.
class ReadCounter {
public:
    // Starts counting the calls on fd from 0; counting stops with the object.
    explicit ReadCounter(int fd);
    ~ReadCounter();
    ReadCounter(const ReadCounter&) = delete;
    ReadCounter& operator=(const ReadCounter&) = delete;

    long calls() const;
    long fstatCalls() const;
    long pollCalls() const;
};
