#pragma once

#include <string>

// Numbers in the diagnostic lines, in the shortest form that reads back to the same value, with a
// point as the decimal separator whatever the locale: 0.48, 1.24, and whole numbers with ".0"
// (1.0, 25.0) so that a reading never looks like a count. Infinities and NaN read "inf", "-inf"
// and "nan".
namespace DecimalText {
std::string of(float value);
std::string of(double value);
} // namespace DecimalText
