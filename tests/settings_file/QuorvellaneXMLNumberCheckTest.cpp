// The two numbers of a settings file must be usable by the device: finite, decimal, and inside
// the model's ranges. A file with any other number is refused whole.
#include "LogCapture.h"
#include "QuorvellaneXMLLoader.h"
#include "SettingsFileTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace SettingsFileTestSupport;

namespace {

// The complete element of the support header with Sensitivity and Cutoff set to these texts
// (attribute syntax, so a character reference stands for its character).
QByteArray withNumbers(const std::string& sensitivity, const std::string& cutoff) {
    // Both searches are for exact text, so they work only while the support header spells these
    // attributes as Sensitivity="0.25" and Cutoff="2.00"; a needle that is not found leaves the
    // element as it was without any error. The new texts go in unescaped: a double quote or a bare
    // ampersand in them would change the markup itself.
    return QByteArray(completeElement())
        .replace("Sensitivity=\"0.25\"", QByteArray::fromStdString("Sensitivity=\"" + sensitivity + "\""))
        .replace("Cutoff=\"2.00\"", QByteArray::fromStdString("Cutoff=\"" + cutoff + "\""));
}

// The whole sentence is compared, so a change of wording in the loader has to be repeated here.
// What goes between the quotes is the text as the loader shows it, which can differ from the text
// written in the attribute.
std::string sensitivityRefusal(const std::string& shown) {
    return "Sensitivity must be a decimal number from 0 to 1 (the file has \"" + shown + "\").";
}

std::string cutoffRefusal(const std::string& shown) {
    return "Cutoff must be a decimal number of seconds from 0.1 to 3 (the file has \"" + shown + "\").";
}

// A refused row with a null refusal expects the range sentence built from text exactly as written
// in the table. A refused text holding a character reference therefore does not fit here, because
// the loader quotes the decoded character.
struct NumberCase {
    const char* text;
    // The tests ask whether a value is present, not whether it is nonzero, so the rows "0" and
    // "0.00" with 0.0f count as accepted.
    std::optional<float> accepted; // none: the file is refused
    // The refusal, where it is not the range's.
    const char* refusal = nullptr;
};

// Sensitivity, from 0 to 1.
const NumberCase sensitivityCases[] = {
    {"nan", std::nullopt},
    {"NaN", std::nullopt},
    {"-nan", std::nullopt},
    {"inf", std::nullopt},
    {"-inf", std::nullopt},
    {"infinity", std::nullopt},
    {"INF", std::nullopt},
    {"1e39", std::nullopt},
    {"-5", std::nullopt},
    {"1e30", std::nullopt},
    {"0x1p1", std::nullopt},
    {" 0x10", std::nullopt},
    {"-0x1", std::nullopt},
    {"0x1p-1", std::nullopt},
    {"+0X.8p0", std::nullopt},
    {"0x", std::nullopt},
    {"-0.01", std::nullopt},
    {"1.01", std::nullopt},
    {"1.000001", std::nullopt},
    {"1.5s", std::nullopt},
    {"2", std::nullopt},
    {"0", 0.0f},
    {"1", 1.0f},
    {"1.0", 1.0f},
    {"0.00", 0.0f},
    {"0.5s", 0.5f},
    {"1e-1", 0.1f},
    {" 0.25", 0.25f},
    {"&#9;&#10; .75", 0.75f},
    {"+1", 1.0f},
    {"05e-1", 0.5f},
    {"abc", std::nullopt, "Invalid sensitivity: \"abc\" is not a number."},
    {"", std::nullopt, "Invalid sensitivity: \"\" is not a number."},
    {"0,5", std::nullopt, "Invalid sensitivity: \"0,5\" \u2014 write the number with a point: 0.5"},
    {"0.999", 0.999f},
    {"1e-45", 1e-45f},
};

// Cutoff, from 0.1 to 3 seconds.
const NumberCase cutoffCases[] = {
    {"nan", std::nullopt},
    {"NaN", std::nullopt},
    {"inf", std::nullopt},
    {"-inf", std::nullopt},
    {"infinity", std::nullopt},
    {"-5", std::nullopt},
    {"1e30", std::nullopt},
    {"0x1p1", std::nullopt},
    {" 0x10", std::nullopt},
    {"-0x1", std::nullopt},
    {"0X1", std::nullopt},
    {"0.09", std::nullopt},
    {"0.0999", std::nullopt},
    {"3.01", std::nullopt},
    {"3.0001", std::nullopt},
    {"0", std::nullopt},
    {"-0.5", std::nullopt},
    {"abc", std::nullopt, "Invalid cutoff: \"abc\" is not a number."},
    {"", std::nullopt, "Invalid cutoff: \"\" is not a number."},
    {"1,5", std::nullopt, "Invalid cutoff: \"1,5\" \u2014 write the number with a point: 1.5"},
    {"1e2", std::nullopt},
    {"1.5s", 1.5f},
    {"0.1", 0.1f},
    {"0.10", 0.1f},
    {"3.0", 3.0f},
    {"3", 3.0f},
    {"1e-1", 0.1f},
    {" 2", 2.0f},
    {"&#9;2.5", 2.5f},
    {"+.5", 0.5f},
    {"3.00s", 3.0f},
    {"30e-1", 3.0f},
    {"0.25e1", 2.5f},
};

// Hexadecimal is refused for its form and not only for its value: "0x1p-1" is 0.5 and would lie in
// the range. Letters after a decimal number are ignored, so "0.5s" loads as 0.5, while "1.5s" is
// read as 1.5 and refused by the range. "1e39" is beyond the largest float, and "1e-45" must
// survive as the smallest positive one instead of becoming zero.
TEST(QuorvellaneXMLNumberCheck, SensitivityFormsAreAcceptedOrRefused) {
    for (const NumberCase& c : sensitivityCases) {
        SCOPED_TRACE(c.text);
        // Made anew for each row and before the load, so the lines compared below come from this
        // load alone.
        LogCapture log;
        const QuorvellaneXMLLoadResult loaded =
            QuorvellaneXMLLoader::loadFromBytes(withNumbers(c.text, "1.5"));
        if (c.accepted) {
            ASSERT_TRUE(loaded.ok) << loaded.error();
            // The settings call the Sensitivity attribute clarity. The comparison is exact: "1e-1"
            // has to give the very float that the literal 0.1f gives.
            EXPECT_EQ(loaded.settings.clarity, *c.accepted);
            EXPECT_EQ(loaded.settings.cutoff, 1.5f);
            EXPECT_EQ(loaded.error(), "");
        } else {
            EXPECT_FALSE(loaded.ok);
            // The cutoff in this document is a good 1.5, yet it must not reach the settings
            // either; a refused load hands back a default-constructed object.
            EXPECT_EQ(loaded.settings, QuorvellaneSettings{}) << "nothing is loaded";
            const std::string expected = c.refusal ? c.refusal : sensitivityRefusal(c.text);
            EXPECT_EQ(loaded.error(), expected);
            // The list is compared whole, so a second complaint or a reworded one fails the row.
            // The logged refusal is the same text that error() returns.
            EXPECT_EQ(log.lines(), (std::vector<std::string>{"Found element: VibrationSwitch", expected}));
        }
    }
}

// Sensitivity stays at a valid 0.5, so each outcome depends on the cutoff alone. The same text can
// fare differently from the other table: "1.5s" is inside this range and loads as 1.5. "0X1" would
// be 1 second and is refused for being hexadecimal.
TEST(QuorvellaneXMLNumberCheck, CutoffFormsAreAcceptedOrRefused) {
    for (const NumberCase& c : cutoffCases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        const QuorvellaneXMLLoadResult loaded =
            QuorvellaneXMLLoader::loadFromBytes(withNumbers("0.5", c.text));
        if (c.accepted) {
            ASSERT_TRUE(loaded.ok) << loaded.error();
            // The row "0.1" sits exactly on the lower limit. The double 0.1 is slightly less than
            // 0.1f, which is about 0.1000000015, so a check that compared the one with the other
            // would refuse a value the range includes.
            EXPECT_EQ(loaded.settings.cutoff, *c.accepted);
            EXPECT_EQ(loaded.settings.clarity, 0.5f);
        } else {
            EXPECT_FALSE(loaded.ok);
            EXPECT_EQ(loaded.settings, QuorvellaneSettings{}) << "nothing is loaded";
            const std::string expected = c.refusal ? c.refusal : cutoffRefusal(c.text);
            EXPECT_EQ(loaded.error(), expected);
            EXPECT_EQ(log.lines(), (std::vector<std::string>{"Found element: VibrationSwitch", expected}));
        }
    }
}

// The limits come from the model here instead of being typed in, so a change to the model that the
// loader does not follow shows up as a failure.
TEST(QuorvellaneXMLNumberCheck, TheRangesAreTheModelsRanges) {
    using Types = QuorvellaneModelTypes;
    // std::to_string writes six decimals, so a limit of 1 reaches the loader as "1.000000".
    for (float inside : {Types::minClarity, Types::maxClarity, Types::defaultClarity}) {
        const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::loadFromBytes(
            withNumbers(std::to_string(inside), std::to_string(Types::defaultCutoff)));
        ASSERT_TRUE(loaded.ok) << inside << ": " << loaded.error();
        // Compared with a small tolerance, since a float that went through six decimals need not
        // come back bit for bit.
        EXPECT_FLOAT_EQ(loaded.settings.clarity, inside);
    }
    for (float inside : {Types::minCutoff, Types::maxCutoff, Types::defaultCutoff}) {
        const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::loadFromBytes(
            withNumbers(std::to_string(Types::defaultClarity), std::to_string(inside)));
        ASSERT_TRUE(loaded.ok) << inside << ": " << loaded.error();
        EXPECT_FLOAT_EQ(loaded.settings.cutoff, inside);
    }
    // Just outside each limit, a hundredth away.
    EXPECT_FALSE(
        QuorvellaneXMLLoader::loadFromBytes(withNumbers(std::to_string(Types::minClarity - 0.01f), "1")).ok);
    EXPECT_FALSE(
        QuorvellaneXMLLoader::loadFromBytes(withNumbers(std::to_string(Types::maxClarity + 0.01f), "1")).ok);
    // With a lower limit of 0.1 the text is "0.090000". Sensitivity is a valid 0.5, so only the
    // cutoff can cause the refusal.
    EXPECT_FALSE(
        QuorvellaneXMLLoader::loadFromBytes(withNumbers("0.5", std::to_string(Types::minCutoff - 0.01f))).ok);
    EXPECT_FALSE(
        QuorvellaneXMLLoader::loadFromBytes(withNumbers("0.5", std::to_string(Types::maxCutoff + 0.01f))).ok);
}

// A file with two bad numbers gets one message, the one for Sensitivity. The second load repeats
// "-inf" beside a good sensitivity to show that this cutoff is refused by itself and was merely
// not reached in the message before.
TEST(QuorvellaneXMLNumberCheck, SensitivityIsNamedBeforeCutoff) {
    const QuorvellaneXMLLoadResult both = QuorvellaneXMLLoader::loadFromBytes(withNumbers("nan", "-inf"));
    EXPECT_FALSE(both.ok);
    EXPECT_EQ(both.error(), sensitivityRefusal("nan"));
    const QuorvellaneXMLLoadResult cutoffOnly = QuorvellaneXMLLoader::loadFromBytes(withNumbers("1", "-inf"));
    EXPECT_FALSE(cutoffOnly.ok);
    EXPECT_EQ(cutoffOnly.error(), cutoffRefusal("-inf"));
}

TEST(QuorvellaneXMLNumberCheck, MissingValuesAreReportedBeforeBadNumbers) {
    struct Case {
        // The caller's message and the log line are held separately because the two texts can
        // differ for one refusal.
        QByteArray document;
        const char* error;
        const char* logged;
    };
    // Each row has at least one bad number plus a fault that must win over it. The inner replace
    // has to match the element as withNumbers left it, which is why the third row removes
    // Cutoff="1" and not Cutoff="2.00". If nothing matched, the number's refusal would come back
    // and the row would fail.
    const Case cases[] = {
        {withNumbers("nan", "nan").replace(" OutputPath=\"BTKeyboard\"", ""), "Missing output path",
         "Missing output path"},
        {withNumbers("5", "0").replace(" LongOutputKey=\"F5\"", ""), "Missing long output key",
         "Misisng long output key"},
        {withNumbers("inf", "1").replace(" Cutoff=\"1\"", ""), "Missing cutoff", "Missing cutoff"},
        {withNumbers("1", "0x1p1").replace(" OutputMode=\"LongShort\"", " OutputMode=\"longshort\""),
         "Invalid output mode", "Invalid output mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document.toStdString());
        LogCapture log;
        const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::loadFromBytes(c.document);
        EXPECT_FALSE(loaded.ok);
        EXPECT_EQ(loaded.error(), c.error);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"Found element: VibrationSwitch", c.logged}));
    }
}

// The last value of an attribute counts, for its check as for its value.
TEST(QuorvellaneXMLNumberCheck, ALaterElementDecidesTheNumber) {
    // The first element has two unusable numbers, and both are overridden by the complete element
    // after it. This passes only if the numbers are judged after the whole document is read, not
    // as each element goes by.
    const QByteArray fixedLater =
        "<Settings><VibrationSwitch Sensitivity=\"nan\" Cutoff=\"99\"/>" + completeElement() + "</Settings>";
    const QuorvellaneXMLLoadResult fixed = QuorvellaneXMLLoader::loadFromBytes(fixedLater);
    ASSERT_TRUE(fixed.ok) << fixed.error();
    EXPECT_EQ(fixed.settings.clarity, 0.25f);
    EXPECT_EQ(fixed.settings.cutoff, 2.0f);

    // The later element carries nothing but Cutoff, and the refusal concerns that number, so the
    // attributes it lacks still count from the element before. 0x1p0 equals 1, inside the range,
    // and is refused for its form.
    const QByteArray brokenLater =
        "<Settings>" + completeElement() + "<VibrationSwitch Cutoff=\"0x1p0\"/></Settings>";
    const QuorvellaneXMLLoadResult broken = QuorvellaneXMLLoader::loadFromBytes(brokenLater);
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(broken.error(), cutoffRefusal("0x1p0"));
}

// At most 24 characters are quoted. "nan" and 40 nines make 43, so the first 24 are shown, "nan"
// and 21 nines, followed by three dots. Unprintable characters become one question mark each,
// counted after decoding: a tab, "nan" and a line feed give "?nan?". A printable letter outside
// ASCII stays as it is.
TEST(QuorvellaneXMLNumberCheck, TheQuotedTextIsShortAndPrintable) {
    struct Case {
        // This is markup as it stands in the file, while shown is what remains after the XML
        // reader has decoded it, so "&amp;" turns into a plain "&".
        std::string attributeText;
        std::string shown;
    };
    const Case cases[] = {
        {"nan" + std::string(40, '9'), "nan" + std::string(21, '9') + "..."},
        {"0x" + std::string(22, 'f'), "0x" + std::string(22, 'f')}, // exactly the limit: not shortened
        {"&#9;nan&#10;", "?nan?"},
        {"inf&#133;&#x202E;", "inf??"}, // a C1 control and a direction override
        {"0\xc3\xb1"
         "an",
         "0\xc3\xb1"
         "an"}, // "0ñan" reads as 0, below the cutoff's range
        {"-1 &amp; more", "-1 & more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributeText);
        const QuorvellaneXMLLoadResult loaded =
            QuorvellaneXMLLoader::loadFromBytes(withNumbers("0.5", c.attributeText));
        EXPECT_FALSE(loaded.ok);
        EXPECT_EQ(loaded.error(), cutoffRefusal(c.shown));
    }
    // These functions only build the sentence and do not judge the text: thirty letters x are no
    // number at all, yet the range's refusal comes back, shortened to 24 of them.
    EXPECT_EQ(QuorvellaneXMLLoader::sensitivityRangeError("2"), sensitivityRefusal("2"));
    EXPECT_EQ(QuorvellaneXMLLoader::cutoffRangeError(std::string(30, 'x')),
              cutoffRefusal(std::string(24, 'x') + "..."));
}

// The check is part of every load, so a file on disk is refused the same way.
TEST(QuorvellaneXMLNumberCheck, AFileWithABadNumberIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeBytes(dir.filePath("nan.xml"), withNumbers("nan", "2"));
    writeBytes(dir.filePath("hex.xml"), withNumbers("0.5", "0x1p1"));
    // The good file goes through the same folder and the same call, so the two refusals cannot be
    // blamed on reading from disk.
    writeBytes(dir.filePath("good.xml"), withNumbers("0.5s", "1.5s"));
    const QuorvellaneXMLLoadResult nan = QuorvellaneXMLLoader::load(dir.filePath("nan.xml"));
    EXPECT_FALSE(nan.ok);
    EXPECT_EQ(nan.error(), sensitivityRefusal("nan"));
    const QuorvellaneXMLLoadResult hex = QuorvellaneXMLLoader::load(dir.filePath("hex.xml"));
    EXPECT_FALSE(hex.ok);
    EXPECT_EQ(hex.error(), cutoffRefusal("0x1p1"));
    const QuorvellaneXMLLoadResult good = QuorvellaneXMLLoader::load(dir.filePath("good.xml"));
    ASSERT_TRUE(good.ok) << good.error();
    EXPECT_EQ(good.settings.clarity, 0.5f);
    EXPECT_EQ(good.settings.cutoff, 1.5f);
}

} // namespace
