#include "SettingsAttributeTable.h"

#include "QuorvellaneXML.h"
#include "QuorvellaneXMLLoader.h"
#include "QuorvellaneXMLWriter.h"
#include "SettingsAttributes.h"
#include "SettingsTextConversion.h"

#include <array>
#include <cmath>
#include <optional>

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

// How the file spells a value of one kind: `text` writes it, `value` reads it back.
struct PathSpelling {
    static QString text(Types::OutputPath path) { return QuorvellaneXMLWriter::pathName(path); }
    static std::optional<Types::OutputPath> value(const QString& text) {
        return caseNamed(Types::allOutputPaths, text);
    }
};

struct ModeSpelling {
    static QString text(Types::OutputMode mode) { return QuorvellaneXMLWriter::modeName(mode); }
    static std::optional<Types::OutputMode> value(const QString& text) {
        return caseNamed(Types::allOutputModes, text);
    }
};

struct TruthSpelling {
    static QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    static bool value(const QString& text) { return SettingsTextConversion::truthValue(text.toStdString()); }
};

// A key is named exactly as the pickers show it ("Enter", not "enter" or "Return").
struct KeySpelling {
    static QString text(Types::OutputKey key) { return QString::fromStdString(Types::keyDisplayString(key)); }
    static std::optional<Types::OutputKey> value(const QString& text) {
        return Types::keyForDisplayString(text.toStdString());
    }
};

// The member at the end of a chain of member pointers (settings.outputKeys.longKey, say).
template <auto member, auto... rest> constexpr auto& memberOf(auto& object) {
    if constexpr (sizeof...(rest) == 0)
        return object.*member;
    else
        return memberOf<rest...>(object.*member);
}

// The row of an attribute whose text reads as a value of a kind that needs no further check. The
// reader keeps it in `readerField`, the settings in the member that `settingsField` leads to.
template <typename Spelling, auto readerField, auto... settingsField>
constexpr SettingsAttribute valueAttribute(const char* name,
                                           Problem::Kind unnamed = Problem::Kind::attributeInvalid) {
    return {
        name,
        [](const QuorvellaneSettings& settings) {
            return Spelling::text(memberOf<settingsField...>(settings));
        },
        [](QuorvellaneXML& reader, const QString& text) { reader.*readerField = Spelling::value(text); },
        [](const QuorvellaneXML& reader) { return (reader.*readerField).has_value(); },
        unnamed,
        [](const QuorvellaneXML&) { return std::optional<Problem>(); },
        [](const QuorvellaneXML& reader, QuorvellaneSettings& settings) {
            memberOf<settingsField...>(settings) = *(reader.*readerField);
        },
    };
}

// The row of a number: the reader keeps the number in `readerField` and the text it was read
// from in `readerText`, for `refusal` to look at the form of the number and to quote it.
template <auto readerField, auto readerText, auto... settingsField>
constexpr SettingsAttribute numberAttribute(const char* name,
                                            std::optional<Problem> (*refusal)(const QuorvellaneXML&)) {
    return {
        name,
        [](const QuorvellaneSettings& settings) {
            return QString::fromStdString(
                SettingsTextConversion::formatNumber(memberOf<settingsField...>(settings)));
        },
        [](QuorvellaneXML& reader, const QString& text) {
            reader.*readerText = text.toStdString();
            if (SettingsTextConversion::hasNumber(reader.*readerText))
                reader.*readerField = SettingsTextConversion::numericValue(reader.*readerText);
            else
                reader.*readerField = std::nullopt;
        },
        [](const QuorvellaneXML& reader) { return (reader.*readerField).has_value(); },
        Problem::Kind::numberMissing,
        refusal,
        [](const QuorvellaneXML& reader, QuorvellaneSettings& settings) {
            memberOf<settingsField...>(settings) = *(reader.*readerField);
        },
    };
}

// A number the device can be given: a finite decimal number inside the range. The leading part
// of a text is enough ("1.5s" is 1.5), as files written by hand may rely on it; but a decimal
// comma ("0,50") is refused before, as its leading part is another number; so is a comma right
// after the number read ("1.50,5"), for which there is no number to suggest.
bool usable(float value, const std::string& fileText, float low, float high) {
    return std::isfinite(value) && !SettingsTextConversion::startsHexadecimal(fileText) && value >= low &&
           value <= high;
}

std::optional<Problem> sensitivityRefusal(const QuorvellaneXML& reader) {
    if (const auto withPoint = SettingsTextConversion::withDecimalPoint(reader.sensitivityText))
        return QuorvellaneXMLLoader::decimalCommaProblem(SettingsAttributes::sensitivity,
                                                         reader.sensitivityText, *withPoint);
    if (SettingsTextConversion::numberGoesOnWithComma(reader.sensitivityText))
        return QuorvellaneXMLLoader::decimalCommaProblem(SettingsAttributes::sensitivity,
                                                         reader.sensitivityText, {});
    if (usable(*reader.sensitivity, reader.sensitivityText, Types::minClarity, Types::maxClarity))
        return std::nullopt;
    return QuorvellaneXMLLoader::sensitivityRangeProblem(reader.sensitivityText);
}

std::optional<Problem> cutoffRefusal(const QuorvellaneXML& reader) {
    if (const auto withPoint = SettingsTextConversion::withDecimalPoint(reader.cutoffText))
        return QuorvellaneXMLLoader::decimalCommaProblem(SettingsAttributes::cutoff, reader.cutoffText,
                                                         *withPoint);
    if (SettingsTextConversion::numberGoesOnWithComma(reader.cutoffText))
        return QuorvellaneXMLLoader::decimalCommaProblem(SettingsAttributes::cutoff, reader.cutoffText, {});
    if (usable(*reader.cutoff, reader.cutoffText, Types::minCutoff, Types::maxCutoff))
        return std::nullopt;
    return QuorvellaneXMLLoader::cutoffRangeProblem(reader.cutoffText);
}

using XML = QuorvellaneXML;
using Settings = QuorvellaneSettings;
using Keys = Types::keyList;

constexpr SettingsAttribute table[] = {
    valueAttribute<PathSpelling, &XML::outputPath, &Settings::outputPath>(SettingsAttributes::outputPath),
    valueAttribute<ModeSpelling, &XML::outputMode, &Settings::outputMode>(SettingsAttributes::outputMode),
    valueAttribute<TruthSpelling, &XML::longEnabled, &Settings::longEnabled>(
        SettingsAttributes::longOutputEnabled),
    valueAttribute<TruthSpelling, &XML::shortEnabled, &Settings::shortEnabled>(
        SettingsAttributes::shortOutputEnabled),
    valueAttribute<KeySpelling, &XML::longOutputKey, &Settings::outputKeys, &Keys::longKey>(
        SettingsAttributes::longOutputKey, Problem::Kind::keyNameUnknown),
    valueAttribute<KeySpelling, &XML::shortOutputKey, &Settings::outputKeys, &Keys::shortKey>(
        SettingsAttributes::shortOutputKey, Problem::Kind::keyNameUnknown),
    valueAttribute<KeySpelling, &XML::directOutputKey, &Settings::outputKeys, &Keys::directKey>(
        SettingsAttributes::directOutputKey, Problem::Kind::keyNameUnknown),
    numberAttribute<&XML::sensitivity, &XML::sensitivityText, &Settings::clarity>(
        SettingsAttributes::sensitivity, sensitivityRefusal),
    numberAttribute<&XML::cutoff, &XML::cutoffText, &Settings::cutoff>(SettingsAttributes::cutoff,
                                                                       cutoffRefusal),
};

} // namespace

std::span<const SettingsAttribute> SettingsAttributeTable::attributes() {
    return table;
}

const SettingsAttribute* SettingsAttributeTable::named(const std::string& name) {
    for (const SettingsAttribute& attribute : table)
        if (name == attribute.name)
            return &attribute;
    return nullptr;
}
