/*
 * Converts device texts from UTF-8 std::string to QString, wording unchanged.
 */
#include "DeviceTexts.h"

namespace DeviceTexts {

QString shown(const std::string& english) {
    return QString::fromStdString(english);
}

} // namespace DeviceTexts
