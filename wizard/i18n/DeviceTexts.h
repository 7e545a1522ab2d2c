#pragma once

#include <QString>

#include <string>

// The texts the device layer and the settings file leave for a person (lastError(), the failure
// texts of connecting, reading, programming, loading and saving) are English, as the CLI prints
// them and the diagnostic log keeps them. The wizard translates them where it shows them: a known
// text (also one with a node, a path or a number in it) comes back in the wizard's language, any
// other text as it is.
namespace DeviceTexts {

QString shown(const std::string& english);

} // namespace DeviceTexts
