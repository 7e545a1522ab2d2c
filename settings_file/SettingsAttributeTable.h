#pragma once

#include "Problem.h"
#include "QuorvellaneSettings.h"

#include <QString>
#include <optional>
#include <span>
#include <string>

class QuorvellaneXML;

// Everything the settings file does with one attribute. The writer, the reader and the loader
// all work through these rows, so a setting is added to the file by adding its row (besides its
// field in QuorvellaneSettings and in the reader, and the words for its missing or invalid value:
// in English in ProblemText, in the wizard's languages in ProblemTexts).
struct SettingsAttribute {
    // The attribute's name in the file.
    const char* name;
    // The attribute's text for the value the settings hold.
    QString (*text)(const QuorvellaneSettings& settings);
    // Takes the attribute's text into the reader, in place of whatever an earlier one gave. A
    // text that names no value of the attribute's kind may leave it empty.
    void (*take)(QuorvellaneXML& reader, const QString& text);
    // Whether the reader holds a value for the attribute.
    bool (*present)(const QuorvellaneXML& reader);
    // The kind of problem of a text that names no value of the attribute's kind, which `take`
    // leaves empty: attributeInvalid (OutputMode="direct"), keyNameUnknown (LongOutputKey="f2"),
    // numberMissing (Sensitivity="abc").
    Problem::Kind unnamed;
    // Why the value the reader holds cannot be loaded; none when it can. Only for a present
    // value. (A missing attribute, or one whose text names no value of its kind, is the reader's
    // problem: attributeMissing, or the kind `unnamed`.)
    std::optional<Problem> (*refusal)(const QuorvellaneXML& reader);
    // Puts the value the reader holds into the settings. Only for a present value.
    void (*store)(const QuorvellaneXML& reader, QuorvellaneSettings& settings);
};

namespace SettingsAttributeTable {

// Every attribute of the root element, in file order: the order in which the writer puts them,
// the reader checks that none is missing and the loader checks their values.
std::span<const SettingsAttribute> attributes();

// The row of the attribute of exactly this name; none for any other name.
const SettingsAttribute* named(const std::string& name);

} // namespace SettingsAttributeTable
