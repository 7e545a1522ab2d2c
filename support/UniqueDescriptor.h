#pragma once

#include <unistd.h>

// A file descriptor that is closed when its holder goes, whichever way the code that opened it
// ends; -1 (a failed open) holds nothing. Not copyable: one holder closes it once.
class UniqueDescriptor {
public:
    explicit UniqueDescriptor(int fd) : _fd(fd) {}
    ~UniqueDescriptor() {
        if (_fd >= 0)
            ::close(_fd);
    }
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};
