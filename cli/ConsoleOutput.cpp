#include "ConsoleOutput.h"

#include <charconv>
#include <cstdio>

namespace {

bool writeAll(std::FILE* stream, std::string_view bytes) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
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

std::string ConsoleOutput::twoDecimals(double value) {
    char buffer[400]; // room for the largest double in fixed notation
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (ec != std::errc())
        return std::string();
    return std::string(buffer, end);
}
