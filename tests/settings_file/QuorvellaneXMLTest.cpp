/*
 * Hands attribute lists straight to QuorvellaneXML::didStartElement, then checks the reader's
 * optional fields, the verdict of valid() and the logged lines. The fields table describes one
 * complete valid element in validation order, and fieldAttributes builds elements from it with
 * chosen rows left out. Literal pairs go through attributes instead, often as a second element
 * that overrides part of the first. A reader accumulates values over successive elements, so every
 * test makes its own. Where a LogCapture is created matters: made before didStartElement it also
 * records the "Found element" line, made after it holds only what validation logs.
 */
#include "QuorvellaneXML.h"
#include "LogCapture.h"

#include <QXmlStreamAttributes>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using Types = QuorvellaneModelTypes;
using Pair = std::pair<const char*, const char*>;

// Both strings are decoded as UTF-8, so a test can pass a letter outside ASCII as escaped bytes.
// The pairs keep their order, and the result holds copies, so the pointers need to live only for
// the call.
QXmlStreamAttributes attributes(std::initializer_list<Pair> pairs) {
    QXmlStreamAttributes result;
    for (const Pair& p : pairs)
        result.append(QString::fromUtf8(p.first), QString::fromUtf8(p.second));
    return result;
}

// One row ties an attribute and a value the reader accepts to the texts expected when the
// attribute is absent. The member error is compared with lastError() and logged with the captured
// log line, so the two are free to differ.
struct Field {
    const char* attribute;
    const char* value;
    const char* error;
    const char* logged;
};

// In the order in which validation examines them.
const Field fields[] = {
    {"OutputPath", "USBKeyboard", "Missing output path", "Missing output path"},
    {"OutputMode", "LongShort", "Missing output mode", "Missing output mode"},
    {"LongOutputEnabled", "false", "Missing long enabled", "Missing long enabled"},
    {"ShortOutputEnabled", "true", "Missing short enabled", "Missing short enabled"},
    {"LongOutputKey", "[Left Arrow]", "Missing long output key", "Misisng long output key"},
    {"ShortOutputKey", "~4", "Missing short output key", "Missing short output key"},
    {"DirectOutputKey", "Shift+Tab", "Missing direct output key", "Missing direct output key"},
    {"Sensitivity", "0.75", "Missing sensitivity", "Missing sensitivity"},
    {"Cutoff", "0.80", "Missing cutoff", "Missing cutoff"},
};
// Taken from the table so that the loops follow added rows. Tests that name rows by a literal
// index, such as 3 for ShortOutputEnabled and 8 for Cutoff, still depend on the row order.
constexpr size_t fieldCount = std::size(fields);

// Every field's attribute except those for which skip(index) holds.
template <typename Skip> QXmlStreamAttributes fieldAttributes(Skip skip) {
    // The predicate gets the row index, not the name. One that always returns false gives the full
    // element, and one that always returns true would give an empty list.
    QXmlStreamAttributes result;
    for (size_t i = 0; i < fieldCount; ++i)
        if (!skip(i))
            result.append(QString::fromUtf8(fields[i].attribute), QString::fromUtf8(fields[i].value));
    return result;
}

TEST(QuorvellaneXML, CompleteElementFillsEveryField) {
    // Created before the element is read, because the "Found element" line is part of what this
    // test expects.
    LogCapture log;
    QuorvellaneXML reader;
    reader.didStartElement("VibrationSwitch", fieldAttributes([](size_t) { return false; }));
    ASSERT_TRUE(reader.valid());
    EXPECT_EQ(reader.outputPath, Types::OutputPath::USBKeyboard);
    EXPECT_EQ(reader.outputMode, Types::OutputMode::LongShort);
    EXPECT_EQ(reader.longEnabled, false);
    EXPECT_EQ(reader.shortEnabled, true);
    EXPECT_EQ(reader.longOutputKey, Types::OutputKey::LeftArrow);
    EXPECT_EQ(reader.shortOutputKey, Types::OutputKey::Tilde4);
    EXPECT_EQ(reader.directOutputKey, Types::OutputKey::ShiftTab);
    EXPECT_EQ(reader.sensitivity, 0.75f);
    // 0.80 has no exact float form, so equality holds only if the reader arrives at the same
    // nearest float as the literal 0.8f. 0.75 is exact in binary.
    EXPECT_EQ(reader.cutoff, 0.8f);
    // valid() has already run by now, so this single line also shows that a successful validation
    // logs nothing.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Found element: VibrationSwitch"});
    EXPECT_EQ(reader.lastError(), "");
}

// Shows that validation stops at the first gap. With missing at 7 and laterMissingToo true,
// Sensitivity and Cutoff are both absent, yet only "Missing sensitivity" may be reported. For the
// last row both variants build the same element.
TEST(QuorvellaneXML, ValidationNamesTheFirstMissingFieldInOrder) {
    for (size_t missing = 0; missing < fieldCount; ++missing) {
        SCOPED_TRACE(fields[missing].attribute);
        // Only this field missing, and this one with every later one missing: the same text.
        for (bool laterMissingToo : {false, true}) {
            QuorvellaneXML reader;
            reader.didStartElement("VibrationSwitch", fieldAttributes([&](size_t i) {
                                       return i == missing || (laterMissingToo && i > missing);
                                   }));
            // Created after didStartElement, so the one expected line comes from valid() alone.
            LogCapture log;
            EXPECT_FALSE(reader.valid());
            EXPECT_EQ(reader.lastError(), fields[missing].error);
            EXPECT_EQ(log.lines(), std::vector<std::string>{fields[missing].logged});
        }
    }
}

TEST(QuorvellaneXML, MissingShortEnabledWinsOverMissingCutoff) {
    QuorvellaneXML reader;
    // Rows 3 and 8 are ShortOutputEnabled and Cutoff. The rows between them are present, so the
    // two gaps are not neighbours.
    reader.didStartElement("VibrationSwitch", fieldAttributes([](size_t i) { return i == 3 || i == 8; }));
    EXPECT_FALSE(reader.valid());
    EXPECT_EQ(reader.lastError(), "Missing short enabled");
}

TEST(QuorvellaneXML, ValidRunsEachTimeAndKeepsTheLastErrorOnSuccess) {
    QuorvellaneXML reader;
    LogCapture log;
    // A reader that has seen no element has nothing set, so the first attribute in validation
    // order is the one named.
    EXPECT_FALSE(reader.valid());
    EXPECT_EQ(reader.lastError(), "Missing output path");
    reader.didStartElement("VibrationSwitch", fieldAttributes([](size_t i) { return i == fieldCount - 1; }));
    EXPECT_FALSE(reader.valid());
    EXPECT_EQ(reader.lastError(), "Missing cutoff");
    // Supplies just the attribute still missing. The other eight come from the element before it,
    // which shows that validation looks at the accumulated state and not at the latest element.
    reader.didStartElement("VibrationSwitch", attributes({{"Cutoff", "1.25"}}));
    EXPECT_TRUE(reader.valid());
    EXPECT_TRUE(reader.valid());
    // Success does not clear the earlier text, so a caller must go by the result of valid() and
    // read lastError() only after a failure.
    EXPECT_EQ(reader.lastError(), "Missing cutoff");
    // Two elements and two failed validations give four lines in call order; the two successful
    // calls add none.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Missing output path", "Found element: VibrationSwitch",
                                                     "Missing cutoff", "Found element: VibrationSwitch"}));
}

TEST(QuorvellaneXML, CaseNamesMustMatchExactly) {
    struct Case {
        const char* attribute;
        const char* text;
        // Whether the optional field is expected to hold a value after the element is read.
        bool recognised;
    };
    // The refused texts cover a change of case, a leading or trailing space, the empty string and
    // an unknown word, so neither trimming nor case folding may be added to the reader without
    // failing here.
    const Case cases[] = {
        {"OutputPath", "Switch", true},     {"OutputPath", "USBKeyboard", true},
        {"OutputPath", "BTKeyboard", true}, {"OutputPath", "switch", false},
        {"OutputPath", " Switch", false},   {"OutputPath", "", false},
        {"OutputPath", "Relay", false},     {"OutputMode", "Direct", true},
        {"OutputMode", "LongShort", true},  {"OutputMode", "direct", false},
        {"OutputMode", "Direct ", false},   {"OutputMode", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.text);
        QuorvellaneXML reader;
        reader.didStartElement("VibrationSwitch", attributes({{c.attribute, c.text}}));
        // The attribute of the case decides which field to look at, as each element carries only
        // that one attribute.
        const bool set = std::string(c.attribute) == "OutputPath" ? reader.outputPath.has_value()
                                                                  : reader.outputMode.has_value();
        EXPECT_EQ(set, c.recognised);
    }
    // The loop checks only that some value was set. This element checks that two of the names lead
    // to the right enumerators.
    QuorvellaneXML reader;
    reader.didStartElement("VibrationSwitch",
                           attributes({{"OutputPath", "Switch"}, {"OutputMode", "Direct"}}));
    EXPECT_EQ(reader.outputPath, Types::OutputPath::Switch);
    EXPECT_EQ(reader.outputMode, Types::OutputMode::Direct);
}

TEST(QuorvellaneXML, UnknownCaseNameClearsAnEarlierValue) {
    QuorvellaneXML reader;
    reader.didStartElement("VibrationSwitch", fieldAttributes([](size_t) { return false; }));
    // Carries OutputMode alone, with a text that differs from a valid name only in case. The
    // LongShort from the first element must be dropped rather than kept, while OutputPath, absent
    // here, stays.
    reader.didStartElement("VibrationSwitch", attributes({{"OutputMode", "direct"}}));
    EXPECT_EQ(reader.outputPath, Types::OutputPath::USBKeyboard);
    EXPECT_FALSE(reader.outputMode.has_value());
    EXPECT_FALSE(reader.valid());
    EXPECT_EQ(reader.lastError(), "Invalid output mode");
}

// An attribute that is there with a text naming no value is invalid, not missing; one that no
// element carried is missing. The first such attribute in file order is named, and a later
// element that gives a good value makes it valid again.
TEST(QuorvellaneXML, AWrongValueIsInvalidAndAnAbsentOneMissing) {
    struct Case {
        const char* name;
        // A null text drops the attribute and an empty text keeps it with nothing in it. The first
        // must end as "Missing", the second as "Invalid".
        std::vector<std::pair<const char*, const char*>> first; // replaces or drops fields
        std::vector<std::pair<const char*, const char*>> later; // a second element, if any
        // Null means that the reader must end up valid; otherwise this is the text for both
        // lastError() and the log.
        const char* error;
    };
    // Two cases have a fault in both path and mode. Path is examined first, so a wrong mode with
    // no path gives "Missing output path", and a wrong path with no mode gives "Invalid output
    // path".
    const Case cases[] = {
        {"wrong path", {{"OutputPath", "Relay"}}, {}, "Invalid output path"},
        {"empty path", {{"OutputPath", ""}}, {}, "Invalid output path"},
        {"wrong mode", {{"OutputMode", "direct"}}, {}, "Invalid output mode"},
        {"wrong mode, path missing",
         {{"OutputMode", "direct"}, {"OutputPath", nullptr}},
         {},
         "Missing output path"},
        {"wrong path, mode missing",
         {{"OutputPath", "switch"}, {"OutputMode", nullptr}},
         {},
         "Invalid output path"},
        {"wrong path put right later", {{"OutputPath", "switch"}}, {{"OutputPath", "Switch"}}, nullptr},
        {"good path spoiled later", {}, {{"OutputPath", "Jack"}}, "Invalid output path"},
        {"missing mode given wrong later",
         {{"OutputMode", nullptr}},
         {{"OutputMode", "Long"}},
         "Invalid output mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXmlStreamAttributes first;
        // Walks the full table and applies the changes of the case to it, so that every attribute
        // not mentioned keeps a good value and cannot cause the failure.
        for (const Field& field : fields) {
            const char* value = field.value;
            bool dropped = false;
            for (const auto& [name, replacement] : c.first)
                if (std::string(name) == field.attribute) {
                    value = replacement;
                    dropped = replacement == nullptr;
                }
            if (!dropped)
                first.append(QString::fromUtf8(field.attribute), QString::fromUtf8(value));
        }
        QuorvellaneXML reader;
        reader.didStartElement("VibrationSwitch", first);
        // The second element is sent only when the case has one. It carries just the listed
        // attributes, so the rest of the state comes from the first element.
        if (!c.later.empty()) {
            QXmlStreamAttributes later;
            for (const auto& [name, value] : c.later)
                later.append(QString::fromUtf8(name), QString::fromUtf8(value));
            reader.didStartElement("VibrationSwitch", later);
        }
        // Starts after both elements, so that "Found element" lines stay out of the comparison.
        LogCapture log;
        EXPECT_EQ(reader.valid(), c.error == nullptr);
        if (c.error) {
            EXPECT_EQ(reader.lastError(), c.error);
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.error});
        }
    }
}

// The writer stores keys as these display strings, so a string the reader did not accept would
// make a written file unreadable. All three attributes are tried because each must take the whole
// set of names.
TEST(QuorvellaneXML, EveryDisplayStringNamesItsKeyInEachKeyAttribute) {
    for (Types::OutputKey key : Types::keyDisplayOrder()) {
        const std::string text = Types::keyDisplayString(key);
        SCOPED_TRACE(text);
        QuorvellaneXML reader;
        reader.didStartElement("VibrationSwitch", attributes({{"LongOutputKey", text.c_str()},
                                                              {"ShortOutputKey", text.c_str()},
                                                              {"DirectOutputKey", text.c_str()}}));
        EXPECT_EQ(reader.longOutputKey, key);
        EXPECT_EQ(reader.shortOutputKey, key);
        EXPECT_EQ(reader.directOutputKey, key);
    }
}

// A key attribute whose text is no key name (in another case, with white space, a key the
// device does not have) names no key: it is refused with the text quoted, never taken for a key.
TEST(QuorvellaneXML, TextThatNamesNoKeyIsRefusedWithTheText) {
    for (const char* text :
         {"Return", "enter", "f2", "Banana", "", "space", "F13", " F1", "Up Arrow", "~5", "Enter "}) {
        SCOPED_TRACE(text);
        QuorvellaneXML reader;
        // A full valid element comes first. The empty short and direct keys below therefore show
        // that the bad text cleared a value, and the surviving LeftArrow shows that an attribute
        // not carried again is left alone.
        reader.didStartElement("VibrationSwitch", fieldAttributes([](size_t) { return false; }));
        reader.didStartElement("VibrationSwitch",
                               attributes({{"ShortOutputKey", text}, {"DirectOutputKey", text}}));
        EXPECT_EQ(reader.shortOutputKey, std::nullopt);
        EXPECT_EQ(reader.directOutputKey, std::nullopt);
        EXPECT_EQ(reader.longOutputKey, Types::OutputKey::LeftArrow);
        LogCapture log;
        EXPECT_FALSE(reader.valid());
        ASSERT_TRUE(reader.lastProblem().has_value());
        // Both ShortOutputKey and DirectOutputKey are bad, and the short key is named because it
        // is examined earlier.
        EXPECT_EQ(*reader.lastProblem(), (Problem{.kind = Problem::Kind::keyNameUnknown,
                                                  .attribute = "ShortOutputKey",
                                                  .fileText = text}));
        // The text is quoted exactly as given, so "Enter " keeps its trailing space inside the
        // quotes and an empty text shows as "". The list of keys is spelled out here and must be
        // edited when the message gains or reorders a key.
        const std::string expected =
            "Invalid short output key: \"" + std::string(text) +
            "\" is not a key name. Key names: Space, Enter, Tab, Shift+Tab, 0, 1, 2, "
            "3, 4, ~1, ~2, ~3, ~4, [Up Arrow], [Down Arrow], [Left Arrow], [Right "
            "Arrow], F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12.";
        EXPECT_EQ(reader.lastError(), expected);
        EXPECT_EQ(log.lines(), std::vector<std::string>{expected});
    }
}

TEST(QuorvellaneXML, ConversionsApplyToTheirAttributes) {
    QuorvellaneXML reader;
    // The flags accept more than "true" and "false": "007" turns one on and "no" turns one off.
    // The numbers are read from the start of the text and the rest is ignored, so ".25abc" gives
    // 0.25 and "1.5s" gives 1.5.
    reader.didStartElement("VibrationSwitch", attributes({{"LongOutputEnabled", "007"},
                                                          {"ShortOutputEnabled", "no"},
                                                          {"Sensitivity", ".25abc"},
                                                          {"Cutoff", "1.5s"}}));
    EXPECT_EQ(reader.longEnabled, true);
    EXPECT_EQ(reader.shortEnabled, false);
    EXPECT_EQ(reader.sensitivity, 0.25f);
    EXPECT_EQ(reader.cutoff, 1.5f);
}

// A text with no number at all leaves the number empty, whatever an earlier element gave; the
// text is kept for the refusal to quote.
TEST(QuorvellaneXML, ATextWithoutANumberLeavesNoNumber) {
    // Covers letters, blank texts, a lone sign or point, an exponent with no digits before it, a
    // comma as decimal mark and a letter outside ASCII.
    for (const char* text : {"abc", "", " ", "\t\n", "-", ".", "e5", ",5", "\xc3\xb1"}) {
        SCOPED_TRACE(text);
        QuorvellaneXML reader;
        reader.didStartElement("VibrationSwitch", fieldAttributes([](size_t) { return false; }));
        reader.didStartElement("VibrationSwitch", attributes({{"Sensitivity", text}}));
        // The first element gave 0.75, so an empty optional shows that the old number was
        // discarded and not kept as a fallback.
        EXPECT_EQ(reader.sensitivity, std::nullopt);
        EXPECT_EQ(reader.sensitivityText, text);
        EXPECT_EQ(reader.cutoff, 0.8f);
        EXPECT_FALSE(reader.valid());
        ASSERT_TRUE(reader.lastProblem().has_value());
        // Numbers have their own kind of problem for an attribute that is present but unreadable.
        EXPECT_EQ(reader.lastProblem()->kind, Problem::Kind::numberMissing);
        EXPECT_EQ(reader.lastProblem()->attribute, "Sensitivity");
    }
}

TEST(QuorvellaneXML, TheNumbersKeepTheTextTheyWereReadFrom) {
    QuorvellaneXML reader;
    // A reader that has seen no element already holds empty texts, the same as after an attribute
    // with an empty value. The text alone therefore cannot tell absent from empty.
    EXPECT_EQ(reader.sensitivityText, "");
    EXPECT_EQ(reader.cutoffText, "");
    // " 0x1p-1" is a hexadecimal float, 1 times 2 to the power -1, or 0.5. The stored text keeps
    // the leading space and the notation, and does not become the parsed number written out again.
    reader.didStartElement("VibrationSwitch", attributes({{"Sensitivity", " 0x1p-1"}, {"Cutoff", "1.5s"}}));
    EXPECT_EQ(reader.sensitivityText, " 0x1p-1");
    EXPECT_EQ(reader.sensitivity, 0.5f);
    EXPECT_EQ(reader.cutoffText, "1.5s");
    // Replaces the cutoff text even though it yields no number, so text and number always stem
    // from the same attribute. Sensitivity is not carried and keeps both.
    reader.didStartElement("VibrationSwitch", attributes({{"Cutoff", "\xc3\xb1"}}));
    EXPECT_EQ(reader.cutoffText, "\xc3\xb1") << "UTF-8";
    EXPECT_EQ(reader.cutoff, std::nullopt);
    EXPECT_EQ(reader.sensitivityText, " 0x1p-1") << "kept when a later element lacks it";
}

TEST(QuorvellaneXML, UnknownAttributeIsLoggedAndIgnored) {
    LogCapture log;
    QuorvellaneXML reader;
    QXmlStreamAttributes withStrangers = fieldAttributes([](size_t) { return false; });
    // Index 2 places the stranger between OutputMode and LongOutputEnabled, so the attributes
    // after it must still be read.
    withStrangers.insert(2, QXmlStreamAttribute("Volume", "11"));
    // Differs from OutputPath only in case. If it were taken for that attribute, the path would
    // become Switch and the check for USBKeyboard below would fail.
    withStrangers.append("outputpath", "Switch");
    reader.didStartElement("VibrationSwitch", withStrangers);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Found element: VibrationSwitch", "Urecognized key: Volume",
                                        "Urecognized key: outputpath"}));
    EXPECT_EQ(reader.outputPath, Types::OutputPath::USBKeyboard);
    EXPECT_TRUE(reader.valid());
}

TEST(QuorvellaneXML, OtherElementsAreIgnoredSilently) {
    LogCapture log;
    QuorvellaneXML reader;
    // The names are a different element, another case, a suffix, a prefix and an empty name. Each
    // comes with a full set of valid attributes, so a mistaken match would fill the fields checked
    // below.
    for (const char* name : {"Settings", "vibrationswitch", "VibrationSwitch2", "x:VibrationSwitch", ""})
        reader.didStartElement(name, fieldAttributes([](size_t) { return false; }));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(reader.outputPath.has_value());
    EXPECT_FALSE(reader.cutoff.has_value());
}

TEST(QuorvellaneXML, LaterElementsOverwriteOnlyTheAttributesTheyCarry) {
    QuorvellaneXML reader;
    reader.didStartElement("VibrationSwitch", fieldAttributes([](size_t) { return false; }));
    // Cutoff goes from 0.80 to 3 and then to 4.5, the last element that carries it. OutputPath is
    // changed here only, so the third element must leave Switch in place, and OutputMode and
    // Sensitivity keep the values of the first.
    reader.didStartElement("VibrationSwitch", attributes({{"OutputPath", "Switch"}, {"Cutoff", "3"}}));
    reader.didStartElement("VibrationSwitch", attributes({{"Cutoff", "4.5"}, {"ShortOutputKey", "F12"}}));
    EXPECT_EQ(reader.outputPath, Types::OutputPath::Switch);
    EXPECT_EQ(reader.cutoff, 4.5f);
    EXPECT_EQ(reader.shortOutputKey, Types::OutputKey::F12);
    EXPECT_EQ(reader.outputMode, Types::OutputMode::LongShort);
    EXPECT_EQ(reader.sensitivity, 0.75f);
}

} // namespace
