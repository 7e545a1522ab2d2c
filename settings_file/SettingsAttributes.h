#pragma once

// The names a settings file uses: its root element and the nine attributes, in the order the
// writer puts them (also the order in which the reader checks that none is missing). What the file
// does with each attribute is in SettingsAttributeTable. The CLI's check prints its values under
// the same names.
namespace SettingsAttributes {

constexpr const char* rootElement = "VibrationSwitch";

constexpr const char* outputPath = "OutputPath";
constexpr const char* outputMode = "OutputMode";
constexpr const char* longOutputEnabled = "LongOutputEnabled";
constexpr const char* shortOutputEnabled = "ShortOutputEnabled";
constexpr const char* longOutputKey = "LongOutputKey";
constexpr const char* shortOutputKey = "ShortOutputKey";
constexpr const char* directOutputKey = "DirectOutputKey";
constexpr const char* sensitivity = "Sensitivity";
constexpr const char* cutoff = "Cutoff";

} // namespace SettingsAttributes
