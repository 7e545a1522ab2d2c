/*
 * Drives the writer, the reader and the problem texts from the rows of the attribute table and
 * checks that names, order and values agree between them. Settings are compared through textsOf,
 * one text per row, instead of member by member, so a setting that has no row goes unnoticed here.
 * nonDefaultSettings supplies values that can be told from the defaults, and firstAttributes cuts
 * an element off after a given number of rows to make the next row the first one missing.
 */
#include "SettingsAttributeTable.h"
#include "LogCapture.h"
#include "ProblemText.h"
#include "QuorvellaneXML.h"
#include "QuorvellaneXMLWriter.h"
#include "SettingsAttributes.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

// The rows of the attribute table against one another and against the writer, the reader and the
// loader that work through them. Every expectation here comes from the table itself, so a row
// added later is checked the same way.
namespace {

using Types = QuorvellaneModelTypes;

// The remaining members keep their defaults, so for a missing attribute the result can be compared
// as a whole with what the reader reports.
Problem attributeProblem(Problem::Kind kind, const SettingsAttribute& attribute) {
    return Problem{.kind = kind, .attribute = attribute.name};
}

// Settings in which every value differs from the default one, with numbers that two decimals
// hold exactly.
QuorvellaneSettings nonDefaultSettings() {
    // If a default changes to one of these values, the value here has to change too; the
    // row-by-row test asserts the difference first. 0.25 and 2.0 come through two-decimal text
    // without loss.
    QuorvellaneSettings s;
    s.outputPath = Types::OutputPath::BTKeyboard;
    s.outputMode = Types::OutputMode::LongShort;
    s.longEnabled = false;
    s.shortEnabled = true;
    s.outputKeys = {Types::OutputKey::Tilde2, Types::OutputKey::F7, Types::OutputKey::LeftArrow};
    s.clarity = 0.25f;
    s.cutoff = 2.0f;
    return s;
}

// Keeps the table order, duplicates included, since one test counts repeats and another compares
// the sequence with the written document.
std::vector<std::string> tableNames() {
    std::vector<std::string> names;
    for (const SettingsAttribute& attribute : SettingsAttributeTable::attributes())
        names.emplace_back(attribute.name);
    return names;
}

// The attribute texts of the settings, row by row.
std::vector<QString> textsOf(const QuorvellaneSettings& settings) {
    // Entry i belongs to row i of the table, which lets the tests swap or compare a single row by
    // index.
    std::vector<QString> texts;
    for (const SettingsAttribute& attribute : SettingsAttributeTable::attributes())
        texts.push_back(attribute.text(settings));
    return texts;
}

// The attributes of the first `count` rows with their texts for the settings.
QXmlStreamAttributes firstAttributes(size_t count, const QuorvellaneSettings& settings) {
    // A count of 0 gives an element with no attributes, and a count beyond the table gives all
    // rows.
    QXmlStreamAttributes result;
    const auto attributes = SettingsAttributeTable::attributes();
    for (size_t i = 0; i < count && i < attributes.size(); ++i)
        result.append(QString::fromLatin1(attributes[i].name), attributes[i].text(settings));
    return result;
}

TEST(SettingsAttributeTable, EveryNameIsItsOwnAndNamesItsRow) {
    const std::vector<std::string> names = tableNames();
    // With an empty table the loop below would check nothing and still pass.
    ASSERT_FALSE(names.empty());
    // A set drops repeats, so it is smaller than the list as soon as two rows share a name.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "a name used twice";
    for (const SettingsAttribute& attribute : SettingsAttributeTable::attributes()) {
        SCOPED_TRACE(attribute.name);
        EXPECT_NE(std::string(attribute.name), SettingsAttributes::rootElement);
        // Compares addresses, so the lookup must return the row in the table and not an equal
        // copy. A name with a space added must find nothing.
        EXPECT_EQ(SettingsAttributeTable::named(attribute.name), &attribute);
        EXPECT_EQ(SettingsAttributeTable::named(std::string(attribute.name) + " "), nullptr);
        const std::string missing =
            ProblemText::english(attributeProblem(Problem::Kind::attributeMissing, attribute));
        // rfind with position 0 can match only at the very start, which makes this a test for the
        // prefix.
        EXPECT_EQ(missing.rfind("Missing ", 0), 0u) << missing;
        EXPECT_NE(ProblemText::logged(attributeProblem(Problem::Kind::attributeMissing, attribute)), "");
        // A wrong value is told apart from a missing one, for the same attribute.
        const std::string invalid =
            ProblemText::english(attributeProblem(Problem::Kind::attributeInvalid, attribute));
        EXPECT_EQ(invalid.rfind("Invalid ", 0), 0u) << invalid;
        // "Missing " and "Invalid " are both 8 characters long, so what remains is the wording for
        // the attribute, and it must be the same in both messages.
        EXPECT_EQ(invalid.substr(8), missing.substr(8));
    }
    EXPECT_EQ(SettingsAttributeTable::named(""), nullptr);
}

TEST(SettingsAttributeTable, TheWriterPutsTheAttributesInTableOrder) {
    const QuorvellaneSettings settings = nonDefaultSettings();
    QXmlStreamReader xml(QuorvellaneXMLWriter::documentText(settings));
    std::vector<std::string> written;
    std::vector<QString> values;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        EXPECT_EQ(xml.qualifiedName().toString().toStdString(), SettingsAttributes::rootElement);
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            written.push_back(a.qualifiedName().toString().toStdString());
            values.push_back(a.value().toString());
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Names and values are collected side by side, so these two checks together tie each written
    // value to its row.
    EXPECT_EQ(written, tableNames());
    EXPECT_EQ(values, textsOf(settings));
}

TEST(SettingsAttributeTable, TheReaderChecksTheRowsInTableOrder) {
    const auto attributes = SettingsAttributeTable::attributes();
    const QuorvellaneSettings settings = nonDefaultSettings();
    // Runs one step past the last row. With rows 0 to present - 1 filled, row number present is
    // the first gap and must be the one reported; when all rows are filled the reader must be
    // valid.
    for (size_t present = 0; present <= attributes.size(); ++present) {
        SCOPED_TRACE(present);
        LogCapture log;
        QuorvellaneXML reader;
        reader.didStartElement(QString::fromLatin1(SettingsAttributes::rootElement),
                               firstAttributes(present, settings));
        // Drops the "Found element" line so that only the output of valid() is compared.
        log.clear();
        if (present == attributes.size()) {
            EXPECT_TRUE(reader.valid());
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_FALSE(reader.valid());
            const Problem missing = attributeProblem(Problem::Kind::attributeMissing, attributes[present]);
            EXPECT_EQ(reader.lastProblem(), missing);
            EXPECT_EQ(reader.lastError(), ProblemText::english(missing));
            EXPECT_EQ(log.lines(), std::vector<std::string>{ProblemText::logged(missing)});
        }
    }
}

// Each row's text, alone in an element, fills that row's value in the reader and no other, and
// goes back into the settings as that row's value and no other.
TEST(SettingsAttributeTable, EachRowReadsAndStoresOnlyItsOwnValue) {
    const auto attributes = SettingsAttributeTable::attributes();
    const QuorvellaneSettings chosen = nonDefaultSettings();
    const std::vector<QString> chosenTexts = textsOf(chosen);
    const std::vector<QString> defaultTexts = textsOf(QuorvellaneSettings{});
    // A row whose chosen text equals its default could not show whether store() did anything, so
    // the test stops here in that case.
    for (size_t i = 0; i < attributes.size(); ++i)
        ASSERT_NE(chosenTexts[i], defaultTexts[i]) << attributes[i].name << " has its default value";

    for (size_t i = 0; i < attributes.size(); ++i) {
        const SettingsAttribute& row = attributes[i];
        SCOPED_TRACE(row.name);
        LogCapture log;
        QuorvellaneXML reader;
        QXmlStreamAttributes one;
        one.append(QString::fromLatin1(row.name), chosenTexts[i]);
        reader.didStartElement(QString::fromLatin1(SettingsAttributes::rootElement), one);
        // An unknown attribute name would add a second log line, so exactly one line means the
        // reader knows the row's name.
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{std::string("Found element: ") + SettingsAttributes::rootElement})
            << "the row's name is not recognised";
        // Only the row that was sent may report a value; any other one doing so would be looking
        // at the wrong field of the reader.
        for (size_t j = 0; j < attributes.size(); ++j)
            EXPECT_EQ(attributes[j].present(reader), i == j) << attributes[j].name;
        EXPECT_FALSE(row.refusal(reader).has_value()) << "the writer's own text is refused";

        // Starts from the defaults, so the expected texts are the default ones with entry i
        // replaced. A row that stored into another row's setting would change a second entry.
        QuorvellaneSettings stored;
        row.store(reader, stored);
        std::vector<QString> expected = defaultTexts;
        expected[i] = chosenTexts[i];
        EXPECT_EQ(textsOf(stored), expected);
    }
}

} // namespace
