#pragma once

#include <string>

// How clarity and durations are shown to a person, in one place for the wizard's pages and the
// CLI. Two decimals with a point, whatever the locale. The pages show clarity on a 0-10 scale (the
// settings file's 0-1 value times ten); the CLI prints it on the file's 0-1 scale, which scripts
// read.
namespace ReadingText {

// "6.50" for 0.65: the threshold as the pages show it, computed in single precision as stored.
std::string clarityOnPageScale(float clarity);
// The same for a reading, computed in double precision.
std::string clarityOnPageScale(double clarity);
// "0.65" for 0.65.
std::string clarityOnFileScale(double clarity);
// "1.50s" for 1.5 s: the cutoff and hum lengths on the pages.
std::string secondsText(double seconds);
// "1.50": a number with two decimals (the CLI's hum lengths).
std::string twoDecimals(double value);

} // namespace ReadingText
