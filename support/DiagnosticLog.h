#pragma once

#include <functional>
#include <string>
#include <string_view>

// Diagnostic lines for developers: one whole line per message, never shown to the user.
// They go to standard output by default; a sink can take them instead (tests capture them,
// the command-line tool sends them to standard error or drops them).
namespace DiagnosticLog {

using Sink = std::function<void(const std::string& line)>;

// Writes one line (a line feed is added) to the current sink. Safe from any thread: lines from
// different threads never interleave.
void line(std::string_view text);

// Replaces the sink and returns the previous one. An empty sink restores standard output.
Sink setSink(Sink sink);

// A sink that drops every line.
Sink discard();

// A detail: a line written for every reading of a stream (several a second while the device
// streams). Details go to the sink like any line, but only while they are switched on (both
// programs' --verbose); every other line is written whatever this says. Safe from any thread.
void detail(std::string_view text);
// Switches details on or off (off at the start) and returns what it was.
bool setDetailed(bool on);
bool detailed();

} // namespace DiagnosticLog
