#pragma once

// Counts the read(2) calls made on one descriptor, seen through the linker's --wrap=read: a loop
// that spins on a read coming back empty at once shows up as thousands of calls.
class ReadCounter {
public:
    // Starts counting the calls on fd from 0; counting stops with the object.
    explicit ReadCounter(int fd);
    ~ReadCounter();
    ReadCounter(const ReadCounter&) = delete;
    ReadCounter& operator=(const ReadCounter&) = delete;

    long calls() const;
};
