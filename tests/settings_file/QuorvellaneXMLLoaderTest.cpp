/*
 * Checks what the loader makes of settings documents: the values it reads, the exact error for a
 * bad one, and the lines it logs. Most inputs are the complete element from the test support with
 * one attribute changed by withAttribute, so that a failure can be traced to that attribute. They
 * go through loadFromBytes, or through load where the path belongs to the message. Round trips
 * start from the writer and compare whole settings objects. A last test runs a directory of sample
 * files whose name prefixes state the expected result.
 */
#include "QuorvellaneXMLLoader.h"
#include "LogCapture.h"
#include "QuorvellaneXMLWriter.h"
#include "SettingsFileTestSupport.h"
#include "SettingsTextConversion.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace SettingsFileTestSupport;

namespace {

using Types = QuorvellaneModelTypes;
constexpr const char* parseError = "Could not parse XML file. Possibly invalid syntax.";
constexpr const char* loadError = "Could not load contents of XML file";

// The value goes in as it is, without XML escaping, so a quote, an ampersand or a less-than sign
// in it would change the document itself.
QByteArray withAttribute(const char* name, const char* value) {
    // The complete element, with one attribute replaced (or added when absent).
    QByteArray element = completeElement();
    // The search key has a space in front and =" behind, so a name is not found inside a longer
    // one: OutputKey does not match LongOutputKey.
    const QByteArray key = QByteArray(name) + "=\"";
    const qsizetype at = element.indexOf(" " + key);
    if (at < 0)
        return completeElement(" " + key + value + "\"");
    // Steps over the space and the key. For Cutoff the key has 8 characters, so the value starts 9
    // after the space and runs to the next quote. An empty value gives a length of 0, which
    // replace treats as an insertion.
    const qsizetype valueStart = at + 1 + key.size();
    const qsizetype valueEnd = element.indexOf('"', valueStart);
    return element.replace(valueStart, valueEnd - valueStart, value);
}

// The message is compared in full, so a change of wording in the loader shows up here. Tests that
// know only part of a message search result.error() themselves.
void expectFailure(const QuorvellaneXMLLoadResult& result, const std::string& error) {
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error(), error);
    EXPECT_EQ(result.settings, QuorvellaneSettings{}) << "a failed load carries no values";
}

TEST(QuorvellaneXMLLoader, ExampleRoundTripThroughAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QuorvellaneSettings saved;
    saved.outputPath = Types::OutputPath::USBKeyboard;
    saved.outputMode = Types::OutputMode::LongShort;
    saved.longEnabled = true;
    saved.shortEnabled = true;
    saved.outputKeys = {Types::OutputKey::Num3, Types::OutputKey::RightArrow, Types::OutputKey::Tilde1};
    // Both numbers are unchanged by rounding to two decimals, so the loaded settings can be
    // compared with the saved ones directly.
    saved.clarity = 0.5f;
    saved.cutoff = 1.0f;
    const QString path = dir.filePath("example.xml");
    ASSERT_TRUE(QuorvellaneXMLWriter::write(path, saved));
    // Created after the write, so that it holds only what loading logs. The single expected line
    // also shows that the loader knows every attribute the writer puts out, since an unknown one
    // would add a line.
    LogCapture log;
    const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::load(path);
    ASSERT_TRUE(loaded.ok) << loaded.error();
    EXPECT_EQ(loaded.error(), "");
    EXPECT_EQ(loaded.settings, saved);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Found element: VibrationSwitch"});
}

TEST(QuorvellaneXMLLoader, EveryCombinationSurvivesTheRoundTrip) {
    // Values of each range, with some that two decimals round onto a limit.
    const float clarities[] = {0.0f, 0.456f, 0.5f, 0.999f, 1.0f, 0.004f, 0.995f, 0.25f};
    // For example, 2.999 is saved as 3.00 and 0.104 as 0.10, so a value near a limit lands on it
    // and must still be accepted.
    const float cutoffs[] = {0.1f, 0.456f, 1.234f, 2.5f, 2.999f, 3.0f, 0.104f, 1.5f};
    // Counts the combinations and picks the numbers for each. Both arrays have eight entries, so
    // the shift of 3 gives eight fixed pairs: n = 0 takes clarity 0.0 with cutoff 2.5, n = 1 takes
    // 0.456 with 2.999.
    size_t n = 0;
    for (Types::OutputPath path : Types::allOutputPaths)
        for (Types::OutputMode mode : Types::allOutputModes)
            for (int flags = 0; flags < 4; ++flags)
                for (size_t k = 0; k < Types::keyDisplayOrder().size(); k += 4) {
                    // The shifts 7 and 13 wrap around the end of the list. With more than 13
                    // entries they give three different positions, so keys stored under the wrong
                    // output would be noticed.
                    const auto& keys = Types::keyDisplayOrder();
                    QuorvellaneSettings s;
                    s.outputPath = path;
                    s.outputMode = mode;
                    // Bit 0 is the long output and bit 1 the short one: flags = 2 means long off
                    // and short on.
                    s.longEnabled = flags & 1;
                    s.shortEnabled = flags & 2;
                    s.outputKeys = {keys[k], keys[(k + 7) % keys.size()], keys[(k + 13) % keys.size()]};
                    s.clarity = clarities[n % std::size(clarities)];
                    s.cutoff = cutoffs[(n + 3) % std::size(cutoffs)];
                    ++n;
                    const QuorvellaneXMLLoadResult loaded =
                        QuorvellaneXMLLoader::loadFromBytes(QuorvellaneXMLWriter::documentText(s));
                    ASSERT_TRUE(loaded.ok) << loaded.error();
                    // Clarity and cutoff are put through the text conversion once, as saving does:
                    // 0.456 becomes "0.46" and then 0.46f. The other fields must come back
                    // unchanged.
                    QuorvellaneSettings expected = s;
                    // The file keeps two decimals.
                    expected.clarity =
                        SettingsTextConversion::numericValue(SettingsTextConversion::formatNumber(s.clarity));
                    expected.cutoff =
                        SettingsTextConversion::numericValue(SettingsTextConversion::formatNumber(s.cutoff));
                    EXPECT_EQ(loaded.settings, expected);
                }
}

// Uses literal text and a literal value, whereas the sweep above works out its expectation with
// the conversion functions and would not notice a different number of decimals.
TEST(QuorvellaneXMLLoader, ClarityIsSavedWithTwoDecimalsAndLoadsBackSo) {
    QuorvellaneSettings s;
    s.clarity = 0.456f;
    const QByteArray text = QuorvellaneXMLWriter::documentText(s);
    EXPECT_TRUE(text.contains("Sensitivity=\"0.46\""));
    const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::loadFromBytes(text);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.settings.clarity, 0.46f);
}

TEST(QuorvellaneXMLLoader, TruthValuesOfEnabledAttributes) {
    // An empty text is a valid false here, while an empty number or an empty key name is refused
    // in the tests below.
    const std::pair<const char*, bool> cases[] = {
        {"yes", true}, {"Yes", true},    {"1", true}, {"007", true},    {"true", true}, {"no", false},
        {"0", false},  {"false", false}, {"", false}, {" +0001", true}, {"-y", true},   {"Tru", true}};
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // Each text is tried on one attribute at a time, with the other as completeElement writes
        // it, so mixing up the two attributes would show.
        QuorvellaneXMLLoadResult loaded =
            QuorvellaneXMLLoader::loadFromBytes(withAttribute("LongOutputEnabled", text));
        ASSERT_TRUE(loaded.ok) << loaded.error();
        EXPECT_EQ(loaded.settings.longEnabled, expected);
        loaded = QuorvellaneXMLLoader::loadFromBytes(withAttribute("ShortOutputEnabled", text));
        ASSERT_TRUE(loaded.ok) << loaded.error();
        EXPECT_EQ(loaded.settings.shortEnabled, expected);
    }
}

// The leading part of a text is its number, and the number must then lie in the attribute's
// range: Sensitivity from 0 to 1, Cutoff from 0.1 to 3.
TEST(QuorvellaneXMLLoader, NumericTextsYieldANumberThatMustBeInRange) {
    // Holds the number that a text starts with and whether that number lies in each attribute's
    // range. "1.5s" reads as 1.5, which is too much for Sensitivity but fits Cutoff.
    struct Case {
        const char* text;
        float value;
        bool sensitivityFits;
        bool cutoffFits;
    };
    // A comma ends the number without complaint when no digit follows it directly: "1,x" is 1 and
    // "2.5, 3" is 2.5. The exponent counts as part of the number, so "1e2" is 100 and fits neither
    // range.
    const Case cases[] = {
        {"1.5s", 1.5f, false, true}, {" 2", 2.0f, false, true},     {"1e2", 100.0f, false, false},
        {".5", 0.5f, true, true},    {"-.5x", -0.5f, false, false}, {"0.5,", 0.5f, true, true},
        {"1,x", 1.0f, true, true},   {"2.5, 3", 2.5f, false, true}, {"0.5.5", 0.5f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QuorvellaneXMLLoadResult loaded =
            QuorvellaneXMLLoader::loadFromBytes(withAttribute("Cutoff", c.text));
        // Stops the test on a mismatch, because the branches below rely on the expected outcome.
        ASSERT_EQ(loaded.ok, c.cutoffFits) << loaded.error();
        if (c.cutoffFits)
            EXPECT_EQ(loaded.settings.cutoff, c.value);
        else
            expectFailure(loaded, QuorvellaneXMLLoader::cutoffRangeError(c.text));
        loaded = QuorvellaneXMLLoader::loadFromBytes(withAttribute("Sensitivity", c.text));
        ASSERT_EQ(loaded.ok, c.sensitivityFits) << loaded.error();
        if (c.sensitivityFits)
            EXPECT_EQ(loaded.settings.clarity, c.value);
        else
            expectFailure(loaded, QuorvellaneXMLLoader::sensitivityRangeError(c.text));
    }
    // The loop takes its messages from the loader's own functions, so one of them is written out
    // here to pin the wording. The function only formats the text it is given. Loading "abc" ends
    // in the error of the next test instead.
    EXPECT_EQ(QuorvellaneXMLLoader::cutoffRangeError("abc"),
              "Cutoff must be a decimal number of seconds from 0.1 to 3 (the file has \"abc\").");
}

// A text with no number at all is no threshold of 0 and no cutoff of 0: it is refused.
TEST(QuorvellaneXMLLoader, TextsWithoutANumberAreRefused) {
    // These hold no digit, or none where a number could start: "x1" has a letter first, and ".e1"
    // has only an exponent after its point. The last one is a single letter in UTF-8.
    for (const char* text : {"abc", "", " ", "x1", "-", ".e1", "\xc3\xa4"}) {
        SCOPED_TRACE(text);
        // The quoted form comes from the loader, so this test does not settle how unusual
        // characters are shown in a message.
        const std::string quoted = QuorvellaneXMLLoader::quotedText(text);
        expectFailure(QuorvellaneXMLLoader::loadFromBytes(withAttribute("Sensitivity", text)),
                      "Invalid sensitivity: \"" + quoted + "\" is not a number.");
        expectFailure(QuorvellaneXMLLoader::loadFromBytes(withAttribute("Cutoff", text)),
                      "Invalid cutoff: \"" + quoted + "\" is not a number.");
    }
}

// A decimal comma, as German pages show numbers, is refused with the number as it has to be
// written, not read as the number before the comma.
TEST(QuorvellaneXMLLoader, ADecimalCommaIsRefusedWithTheNumberWrittenWithAPoint) {
    // The second member is the suggested spelling, or null when the text must not be reported as a
    // decimal comma. In "1.000,5" the point groups thousands and is dropped, giving 1000.5.
    // "0,5,5" ends at its second comma, and "+0,5s" keeps the sign but loses the letter.
    const std::pair<const char*, const char*> cases[] = {
        {"0,50", "0.50"}, {"1,5", "1.5"},        {" 0,25 ", "0.25"}, {"+0,5s", "+0.5"},
        {"-1,5", "-1.5"}, {"1.000,5", "1000.5"}, {"0,5,5", "0.5"},   {"2,", nullptr},
        {"1,x", nullptr}, {"0.5", nullptr},      {",5", nullptr},
    };
    for (const auto& [text, withPoint] : cases) {
        SCOPED_TRACE(text);
        const QuorvellaneXMLLoadResult sensitivity =
            QuorvellaneXMLLoader::loadFromBytes(withAttribute("Sensitivity", text));
        const QuorvellaneXMLLoadResult cutoff =
            QuorvellaneXMLLoader::loadFromBytes(withAttribute("Cutoff", text));
        if (!withPoint) {
            // Only the kind of problem is checked, since the outcome differs: a text may load,
            // miss the range or hold no number.
            for (const QuorvellaneXMLLoadResult* loaded : {&sensitivity, &cutoff}) {
                if (loaded->problem) {
                    EXPECT_NE(loaded->problem->kind, Problem::Kind::decimalComma) << loaded->error();
                }
            }
            continue;
        }
        // The comma is reported before the range is looked at, so "1,5" for Sensitivity still gets
        // the suggestion 1.5, and "-1,5" gets -1.5, though these values would be refused.
        expectFailure(sensitivity, "Invalid sensitivity: \"" + std::string(text) +
                                       "\" \u2014 write the number with a point: " + withPoint);
        expectFailure(cutoff, "Invalid cutoff: \"" + std::string(text) +
                                  "\" \u2014 write the number with a point: " + withPoint);
        // The structured problem is compared as well as its text. The assertion comes first
        // because reading an empty optional is undefined behaviour.
        ASSERT_TRUE(cutoff.problem.has_value());
        EXPECT_EQ(*cutoff.problem, QuorvellaneXMLLoader::decimalCommaProblem("Cutoff", text, withPoint));
    }
}

// A comma right after a number with a point ("1.50,5") is a decimal comma too: the number read
// before it is not the one meant, and there is no number to suggest.
TEST(QuorvellaneXMLLoader, ACommaAfterANumberWithAPointIsRefused) {
    // Here the digits after the point are not a group of three, unlike in "1.000,5" above, so the
    // point cannot mark thousands. A digit must follow the comma directly: "2.5, 3" with a space
    // loads as a cutoff of 2.5.
    for (const char* text : {"1.50,5", "0.5,3", " 2.,5"}) {
        SCOPED_TRACE(text);
        expectFailure(QuorvellaneXMLLoader::loadFromBytes(withAttribute("Sensitivity", text)),
                      "Invalid sensitivity: \"" + std::string(text) +
                          "\" \u2014 write the number with a point and without a comma.");
        expectFailure(QuorvellaneXMLLoader::loadFromBytes(withAttribute("Cutoff", text)),
                      "Invalid cutoff: \"" + std::string(text) +
                          "\" \u2014 write the number with a point and without a comma.");
    }
}

// Case names and key names are taken exactly as the file writes them; anything else names none.
TEST(QuorvellaneXMLLoader, BadCaseNamesAndKeyTexts) {
    // Differs from the valid name Direct only in its first letter. Unlike the key errors below,
    // the messages for mode and path do not quote the text from the file.
    expectFailure(QuorvellaneXMLLoader::loadFromBytes(withAttribute("OutputMode", "direct")),
                  "Invalid output mode");
    expectFailure(QuorvellaneXMLLoader::loadFromBytes(withAttribute("OutputPath", "Bluetooth")),
                  "Invalid output path");
    // The message lists the names in a fixed order, so adding, renaming or moving a key needs a
    // change here too.
    const std::string keyNames = "Key names: Space, Enter, Tab, Shift+Tab, 0, 1, 2, 3, 4, ~1, ~2, ~3, ~4, "
                                 "[Up Arrow], [Down Arrow], [Left Arrow], [Right Arrow], F1, F2, F3, F4, F5, "
                                 "F6, F7, F8, F9, F10, F11, F12.";
    const std::pair<const char*, const char*> attributes[] = {{"LongOutputKey", "long output key"},
                                                              {"ShortOutputKey", "short output key"},
                                                              {"DirectOutputKey", "direct output key"}};
    // "enter" and "f2" fail on case alone. An empty text counts as a wrong name, not as a missing
    // attribute, so the error is not the "Missing" one of the next test.
    for (const char* text : {"Esc", "Return", "enter", "f2", "Banana", ""}) {
        for (const auto& [attribute, words] : attributes) {
            SCOPED_TRACE(std::string(attribute) + "=" + text);
            expectFailure(QuorvellaneXMLLoader::loadFromBytes(withAttribute(attribute, text)),
                          "Invalid " + std::string(words) + ": \"" + text + "\" is not a key name. " +
                              keyNames);
        }
    }
}

TEST(QuorvellaneXMLLoader, MissingValuesFailWithTheValidationText) {
    LogCapture log;
    QByteArray element = completeElement();
    // The text has to match completeElement exactly, leading space included. If it did not,
    // nothing would be removed and the element would load.
    element.replace(" LongOutputKey=\"F5\"", "");
    expectFailure(QuorvellaneXMLLoader::loadFromBytes(element), "Missing long output key");
    // The logged line has a spelling of its own, apart from the returned message, and these two
    // checks hold it in place.
    EXPECT_TRUE(log.contains("Misisng long output key"));
    EXPECT_FALSE(log.contains("Missing long output key"));

    element = completeElement();
    // With two values gone only one is reported. The enabled flag is checked before the cutoff, so
    // it is the one named.
    element.replace(" ShortOutputEnabled=\"false\"", "").replace(" Cutoff=\"2.00\"", "");
    expectFailure(QuorvellaneXMLLoader::loadFromBytes(element), "Missing short enabled");

    // Both documents are well-formed, so the error is about values and not about parsing. Output
    // path is named although the others are absent too, which shows that it is checked first.
    expectFailure(QuorvellaneXMLLoader::loadFromBytes("<Settings Cutoff=\"1\"/>"), "Missing output path");
    expectFailure(QuorvellaneXMLLoader::loadFromBytes("<x:VibrationSwitch xmlns:x=\"urn:q\"/>"),
                  "Missing output path");
}

TEST(QuorvellaneXMLLoader, UnknownAttributeIsLoggedAndIgnored) {
    LogCapture log;
    const QuorvellaneXMLLoadResult loaded =
        QuorvellaneXMLLoader::loadFromBytes(completeElement(" Volume=\"11\""));
    ASSERT_TRUE(loaded.ok) << loaded.error();
    // Compares the whole log, so the order counts: the element is logged first, then its unknown
    // attribute.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Found element: VibrationSwitch", "Urecognized key: Volume"}));
    EXPECT_EQ(loaded.settings.outputPath, Types::OutputPath::BTKeyboard);
}

TEST(QuorvellaneXMLLoader, ChildElementUnderAnotherRoot) {
    LogCapture log;
    // The settings element may lie at any depth, here two levels down. Attributes of other
    // elements are neither read nor logged: the OutputPath of Other does not replace BTKeyboard,
    // and version is not reported as unknown.
    const QByteArray doc = "<?xml version=\"1.0\"?>\n<Settings version=\"2\"><!-- saved -->\n  <Group>" +
                           completeElement() + "</Group>\n  <Other OutputPath=\"Switch\"/>\n</Settings>\n";
    const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::loadFromBytes(doc);
    ASSERT_TRUE(loaded.ok) << loaded.error();
    EXPECT_EQ(loaded.settings.outputPath, Types::OutputPath::BTKeyboard);
    EXPECT_EQ(loaded.settings.cutoff, 2.0f);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Found element: VibrationSwitch"});
}

TEST(QuorvellaneXMLLoader, LaterVibrationSwitchElementsOverwrite) {
    LogCapture log;
    // Attributes are taken over one by one in the order of the start tags. Cutoff goes from 9 to
    // 2.00 and then to 0.75. The 9 lies outside the range but does no harm, so the range is
    // checked on the final value, not while reading.
    const QByteArray doc = "<VibrationSwitch OutputPath=\"Switch\" Cutoff=\"9\">" + completeElement() +
                           "<VibrationSwitch Cutoff=\"0.75\" DirectOutputKey=\"F9\"/>"
                           "<VibrationSwitch OutputMode=\"Direct\"><VibrationSwitch Sensitivity=\"0.3\"/>"
                           "</VibrationSwitch></VibrationSwitch>";
    const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::loadFromBytes(doc);
    ASSERT_TRUE(loaded.ok) << loaded.error();
    EXPECT_EQ(loaded.settings.outputPath, Types::OutputPath::BTKeyboard);
    EXPECT_EQ(loaded.settings.outputMode, Types::OutputMode::Direct);
    EXPECT_EQ(loaded.settings.cutoff, 0.75f);
    EXPECT_EQ(loaded.settings.clarity, 0.3f);
    EXPECT_EQ(loaded.settings.outputKeys.directKey, Types::OutputKey::F9);
    // Still the key from completeElement, because the later elements do not name this attribute.
    EXPECT_EQ(loaded.settings.outputKeys.longKey, Types::OutputKey::F5);
    // The outer element, the complete one and the three partial ones each log a line, nested or
    // not.
    EXPECT_EQ(log.lines(), std::vector<std::string>(5, "Found element: VibrationSwitch"));
}

TEST(QuorvellaneXMLLoader, MalformedDocumentsFailToParse) {
    // Several of these hold a complete settings element before the mistake, such as a second root,
    // an unclosed parent or a stray control character. The values read by then must be dropped.
    // The last entry gives its length, 5, so that the zero byte after the four characters of the
    // tag stays in.
    const QByteArray documents[] = {
        "",
        "   \n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "hello",
        "OutputPath=Switch",
        completeElement().chopped(2),
        completeElement() + "<VibrationSwitch/>",
        "<Settings>" + completeElement(),
        "<Settings>" + completeElement() + "</settings>",
        completeElement(" Cutoff=\"3\""),
        "<VibrationSwitch OutputPath=Switch/>",
        "<VibrationSwitch OutputPath=\"&unknown;\"/>",
        completeElement() + "\x01",
        QByteArray("<a/>\0", 5),
    };
    for (const QByteArray& doc : documents) {
        SCOPED_TRACE(doc.toStdString());
        expectFailure(QuorvellaneXMLLoader::loadFromBytes(doc), parseError);
    }
}

// A file that does not parse is named with the place where the parser stopped and what it said.
TEST(QuorvellaneXMLLoader, EmptyAndNonXmlFilesFailToParse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeBytes(dir.filePath("empty.xml"), "");
    writeBytes(dir.filePath("text.xml"), "OutputPath: Switch\nCutoff: 1.5\n");
    writeBytes(dir.filePath("cut.xml"),
               "<?xml version=\"1.0\"?>\n<Settings>\n  <VibrationSwitch OutputPath=\"Sw");
    const std::string folder = dir.path().toStdString();
    expectFailure(QuorvellaneXMLLoader::load(dir.filePath("empty.xml")),
                  std::string(parseError) + "\n" + folder +
                      "/empty.xml, line 1, column 0: Premature end of document.");
    expectFailure(QuorvellaneXMLLoader::load(dir.filePath("text.xml")),
                  std::string(parseError) + "\n" + folder +
                      "/text.xml, line 1, column 1: Start tag expected.");
    const QuorvellaneXMLLoadResult cut = QuorvellaneXMLLoader::load(dir.filePath("cut.xml"));
    // Ends the test if there is no problem, since the checks below read its fields.
    ASSERT_TRUE(cut.problem.has_value());
    EXPECT_EQ(cut.problem->kind, Problem::Kind::fileNotParsed);
    EXPECT_EQ(cut.problem->fileFault, Problem::FileFault::syntax);
    EXPECT_EQ(cut.problem->path, folder + "/cut.xml");
    EXPECT_EQ(cut.problem->line, 3);
    EXPECT_FALSE(cut.problem->detail.empty());
    // Without a file there is no name to put before the place: the coded text alone.
    expectFailure(QuorvellaneXMLLoader::loadFromBytes(""), parseError);
}

// A file that cannot be read is named with the reason.
TEST(QuorvellaneXMLLoader, UnreadableFilesFailToLoad) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.xml"));
    // A regular file that one case uses as if it were a folder, which gives a different reason
    // from a name that does not exist.
    writeBytes(dir.filePath("plain"), "x");
    const std::string folder = dir.path().toStdString();
    // Each pair holds the path to load and the second line of the message. A folder gets its own
    // reason, while a device gets the general one for files that are not regular.
    const std::pair<std::string, std::string> cases[] = {
        {folder + "/missing.xml", folder + "/missing.xml: No such file."},
        {folder + "/folder.xml", folder + "/folder.xml: Is a folder."},
        {folder, folder + ": Is a folder."},
        {folder + "/plain/settings.xml", folder + "/plain/settings.xml: A part of the name is not a folder."},
        {"/dev/null", "/dev/null: Not a regular file."},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        expectFailure(QuorvellaneXMLLoader::load(path), std::string(loadError) + "\n" + reason);
    }
    // An empty name names no file.
    expectFailure(QuorvellaneXMLLoader::load(QString()), std::string(loadError));
}

TEST(QuorvellaneXMLLoader, AByteOrderMarkAndOtherEncodingsAreAccepted) {
    // The three bytes are the UTF-8 byte order mark, which must not count as text before the root
    // element.
    QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::loadFromBytes("\xEF\xBB\xBF" + completeElement());
    ASSERT_TRUE(loaded.ok) << loaded.error();
    // The byte E9 would be invalid as UTF-8, but the declaration names Latin-1, so the document
    // parses and the failure comes later, from the key name. The problem holds the decoded text as
    // UTF-8, in which E9 has become C3 A9.
    loaded = QuorvellaneXMLLoader::loadFromBytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                                                 withAttribute("LongOutputKey", "F\xE9"));
    ASSERT_TRUE(loaded.problem.has_value());
    EXPECT_EQ(loaded.problem->kind, Problem::Kind::keyNameUnknown);
    EXPECT_EQ(loaded.problem->fileText, "F\xC3\xA9") << "the Latin-1 text, decoded";
    // The same byte in a truth value is no error: the text simply counts as false.
    loaded = QuorvellaneXMLLoader::loadFromBytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                                                 withAttribute("ShortOutputEnabled", "\xE9"));
    ASSERT_TRUE(loaded.ok) << loaded.error();
    EXPECT_FALSE(loaded.settings.shortEnabled);
}

TEST(QuorvellaneXMLLoader, GermanLocaleRoundTrip) {
    // Has to live until the end of the test, so that writing and loading both run under the German
    // locale.
    ScopedGermanLocale german;
    if (!german.available())
        QV_SKIP_WITHOUT_LOCALE("de_DE.UTF-8");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QuorvellaneSettings saved;
    saved.clarity = 0.75f;
    saved.cutoff = 2.5f;
    const QString path = dir.filePath("german.xml");
    ASSERT_TRUE(QuorvellaneXMLWriter::write(path, saved));
    // The locale writes a decimal comma, but the file must have points, or the loader would refuse
    // its own program's output as shown above. The check also fixes that Cutoff directly follows
    // Sensitivity.
    EXPECT_TRUE(readBytes(path).contains("Sensitivity=\"0.75\" Cutoff=\"2.50\""));
    const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::load(path);
    ASSERT_TRUE(loaded.ok) << loaded.error();
    EXPECT_EQ(loaded.settings, saved);

    // A file from elsewhere, with points, reads the same here.
    const QuorvellaneXMLLoadResult foreign = QuorvellaneXMLLoader::loadFromBytes(completeElement());
    // Stops here on failure, because a failed load has default settings and the comparisons below
    // would only add noise.
    ASSERT_TRUE(foreign.ok);
    EXPECT_EQ(foreign.settings.clarity, 0.25f);
    EXPECT_EQ(foreign.settings.cutoff, 2.0f);
}

} // namespace

namespace {

// The fuzz corpus doubles as a set of sample files: those named valid_ load, all others fail;
// those named range_sensitivity_ or range_cutoff_ are complete but refused for that number.
TEST(QuorvellaneXMLLoader, SampleFilesLoadAsTheirNamesSay) {
    // The directory comes from the build as a macro, which must be a string literal for
    // QStringLiteral to accept it.
    const QDir corpus(QStringLiteral(QV_SETTINGS_CORPUS_DIR));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    // entryList gives an empty list for a directory that does not exist. Without this check the
    // loop would not run and nothing would be tested.
    ASSERT_GE(names.size(), 10);
    int valid = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::load(corpus.filePath(name));
        // A file without the valid_ prefix is expected to fail, so a new sample that loads has to
        // be named accordingly.
        const bool shouldLoad = name.startsWith("valid_");
        // Does not stop the test, so one run reports all samples that behave differently from
        // their names.
        EXPECT_EQ(loaded.ok, shouldLoad) << loaded.error();
        if (name.startsWith("broken_")) {
            // Only the start is compared: the error line and the path. The place and the parser's
            // words differ from file to file.
            EXPECT_EQ(
                loaded.error().rfind(std::string(parseError) + "\n" + corpus.filePath(name).toStdString(), 0),
                0u)
                << loaded.error();
        }
        if (name.startsWith("key_")) {
            EXPECT_NE(loaded.error().find(" is not a key name. Key names: Space, "), std::string::npos)
                << loaded.error();
        }
        if (name.startsWith("nonumber_")) {
            EXPECT_NE(loaded.error().find(" is not a number."), std::string::npos) << loaded.error();
        }
        if (name.startsWith("comma_")) {
            // The colon is part of the search, so the error must carry a suggested number. A text
            // like "1.50,5" gets the wording without one and does not fit this prefix.
            EXPECT_NE(loaded.error().find(" write the number with a point: "), std::string::npos)
                << loaded.error();
        }
        if (name.startsWith("range_sensitivity_")) {
            // Errors about values start with the message itself and carry no path line, so the
            // prefix is looked for at position 0.
            EXPECT_EQ(loaded.error().rfind("Sensitivity must be ", 0), 0u) << loaded.error();
        }
        if (name.startsWith("range_cutoff_")) {
            EXPECT_EQ(loaded.error().rfind("Cutoff must be ", 0), 0u) << loaded.error();
        }
        // Adds 1 for a name that starts with valid_, whether or not the file did load.
        valid += shouldLoad;
    }
    // Keeps the set from consisting almost wholly of samples that fail, which a loader refusing
    // everything would pass.
    EXPECT_GE(valid, 5);
}

} // namespace
