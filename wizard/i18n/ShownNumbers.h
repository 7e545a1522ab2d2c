#pragma once

#include <QString>

#include <string>

// Numbers as the pages show them to a person: the same digits as ReadingText (two decimals, the
// same rounding), with the decimal separator of the language the wizard speaks ("3,50" in German).
// Files, the CLI and diagnostic lines keep ReadingText's point.
namespace ShownNumbers {

// A number ReadingText wrote, with the point replaced by the default locale's decimal separator.
QString localized(const std::string& pointText);
// A number with a fixed count of decimals in the default locale.
QString decimal(double value, int decimals);
// "6.50" / "6,50": the threshold or a reading on the page's 0-10 scale.
QString clarity(float clarity);
QString clarity(double clarity);
// "1.50s" / "1,50 s": the cutoff and hum lengths.
QString seconds(double seconds);
// "1.50" / "1,50" without the unit.
QString twoDecimals(double value);

} // namespace ShownNumbers
