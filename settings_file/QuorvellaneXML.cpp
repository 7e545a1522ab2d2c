#include "QuorvellaneXML.h"

#include "DiagnosticLog.h"
#include "SettingsAttributes.h"
#include "SettingsTextConversion.h"

#include <array>

namespace {

using Types = QuorvellaneModelTypes;

// The case whose name is exactly the text; none for any other text.
template <typename Enum, size_t N>
std::optional<Enum> caseNamed(const std::array<Enum, N>& cases, const QString& text) {
    for (Enum value : cases)
        if (text == QLatin1String(Types::name(value)))
            return value;
    return std::nullopt;
}

std::optional<Types::OutputPath> pathNamed(const QString& text) {
    return caseNamed(Types::allOutputPaths, text);
}

std::optional<Types::OutputMode> modeNamed(const QString& text) {
    return caseNamed(Types::allOutputModes, text);
}

// A key attribute always yields a key: a text that names none stands for the first key.
Types::OutputKey keyNamed(const QString& text) {
    return Types::keyForDisplayString(text.toStdString()).value_or(Types::keyDisplayOrder().front());
}

} // namespace

void QuorvellaneXML::didStartElement(const QString& elementName, const QXmlStreamAttributes& attributes) {
    if (elementName != QLatin1String(SettingsAttributes::rootElement))
        return;
    DiagnosticLog::line("Found element: " + elementName.toStdString());
    for (const QXmlStreamAttribute& attribute : attributes)
        takeAttribute(attribute.qualifiedName().toString().toStdString(), attribute.value().toString());
}

void QuorvellaneXML::takeAttribute(const std::string& name, const QString& value) {
    if (name == SettingsAttributes::outputPath) {
        outputPath = pathNamed(value);
    } else if (name == SettingsAttributes::outputMode) {
        outputMode = modeNamed(value);
    } else if (name == SettingsAttributes::longOutputEnabled) {
        longEnabled = SettingsTextConversion::truthValue(value.toStdString());
    } else if (name == SettingsAttributes::shortOutputEnabled) {
        shortEnabled = SettingsTextConversion::truthValue(value.toStdString());
    } else if (name == SettingsAttributes::longOutputKey) {
        longOutputKey = keyNamed(value);
    } else if (name == SettingsAttributes::shortOutputKey) {
        shortOutputKey = keyNamed(value);
    } else if (name == SettingsAttributes::directOutputKey) {
        directOutputKey = keyNamed(value);
    } else if (name == SettingsAttributes::sensitivity) {
        sensitivityText = value.toStdString();
        sensitivity = SettingsTextConversion::numericValue(sensitivityText);
    } else if (name == SettingsAttributes::cutoff) {
        cutoffText = value.toStdString();
        cutoff = SettingsTextConversion::numericValue(cutoffText);
    } else {
        DiagnosticLog::line("Urecognized key: " + name); // kept: the log has always spelled it so
    }
}

bool QuorvellaneXML::valid() {
    struct Check {
        bool present;
        const char* error;
        const char* logged;
    };
    // In file order; the log keeps its own spelling for the long output key (kept: the log has
    // always spelled it "Misisng").
    const Check checks[] = {
        {outputPath.has_value(), "Missing output path", "Missing output path"},
        {outputMode.has_value(), "Missing output mode", "Missing output mode"},
        {longEnabled.has_value(), "Missing long enabled", "Missing long enabled"},
        {shortEnabled.has_value(), "Missing short enabled", "Missing short enabled"},
        {longOutputKey.has_value(), "Missing long output key", "Misisng long output key"},
        {shortOutputKey.has_value(), "Missing short output key", "Missing short output key"},
        {directOutputKey.has_value(), "Missing direct output key", "Missing direct output key"},
        {sensitivity.has_value(), "Missing sensitivity", "Missing sensitivity"},
        {cutoff.has_value(), "Missing cutoff", "Missing cutoff"},
    };
    for (const Check& check : checks) {
        if (!check.present) {
            _lastError = check.error;
            DiagnosticLog::line(check.logged);
            return false;
        }
    }
    return true;
}
