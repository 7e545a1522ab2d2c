#pragma once

#include "CliOptions.h"

#include <ostream>

// sheet FILE PDF: the settings sheet of a settings file, written as a PDF. Plain code run straight
// from main(), without the device and without an event loop: it loads the file with the validating
// loader, then draws the sheet (in English, with English numbers) on an application object of the
// offscreen platform, so that it needs fonts but no display. The PDF replaces a regular file or is
// a new one; a folder, a device node or another kind of file is refused and left as it was.
//
// Returns the exit status: 0 when the PDF is in place, 1 when the settings file did not load or
// the PDF could not be written (the reason on `err`).
int runSheet(const CliOptions& options, int argc, char** argv, std::ostream& err);
