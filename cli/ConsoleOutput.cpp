/*
 * Writes results and messages through one shared helper that flushes after each write, and asks a
 * descriptor whether its reader has gone.
 */
#include "ConsoleOutput.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>

namespace {

bool writeAll(std::FILE* stream, std::string_view bytes) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    // The flush stands first so that it also runs after a short write.
    return std::fflush(stream) == 0 && written;
}

bool writeLine(std::FILE* stream, std::string_view text) {
    std::string line(text);
    line += '\n';
    return writeAll(stream, line);
}

} // namespace

bool ConsoleOutput::result(std::string_view line) {
    return writeLine(stdout, line);
}

bool ConsoleOutput::resultBytes(std::string_view bytes) {
    return writeAll(stdout, bytes);
}

void ConsoleOutput::message(std::string_view line) {
    writeLine(stderr, line);
}

bool ConsoleOutput::readerGone(int fd) {
    // No events asked for: poll reports only the conditions it always reports.
    pollfd watched{fd, 0, 0};
    int ready;
    do {
        ready = ::poll(&watched, 1, 0);
    } while (ready < 0 && errno == EINTR);
    // A descriptor that is not open is reported as POLLNVAL, which this mask leaves out, so the
    // answer is false.
    return ready > 0 && (watched.revents & (POLLERR | POLLHUP)) != 0;
}
