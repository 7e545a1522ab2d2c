#pragma once

#include <string>
#include <string_view>

// Standard output carries only a command's result; everything for the person at the terminal
// (errors, warnings, progress, and with --verbose the diagnostic lines) goes to standard error.
// Each call writes its text with one stdio call, so lines from several threads never interleave.
class ConsoleOutput {
public:
    // The text, then a line feed; standard output is flushed at once so that a reader on the
    // other end of a pipe sees each line as it is printed. False when the output could not be
    // written (a closed pipe, a full disk).
    static bool result(std::string_view line);
    // Writes the bytes as they are (no line feed added) and flushes; false as for result.
    static bool resultBytes(std::string_view bytes);
    // The text, then a line feed, on standard error.
    static void message(std::string_view line);

    // True when nobody can read what is written to fd any more: a pipe whose reader has gone, a
    // terminal that was hung up, a socket closed at the other end. Asks the descriptor without
    // waiting and without writing; a descriptor that is not open counts as not gone.
    static bool readerGone(int fd);
};
