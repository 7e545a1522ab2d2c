// The settings sheet: what it says, the marks of the values that differ from the device's default,
// and the PDF it writes, read back with pdftotext.
#include "PdfText.h"
#include "SettingsSheet.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Settings = QuorvellaneSettings;
using Key = QuorvellaneModelTypes::OutputKey;

// A fixed moment, so that the date line can be compared word for word: this day is a Tuesday.
const QDateTime when(QDate(2026, 11, 3), QTime(10, 30));

// Without a device argument the sheet is made for an unknown device, which the tests of values and
// marks do not care about.
SettingsSheet sheetOf(const Settings& settings, const SheetDevice& device = {}) {
    return SettingsSheet(settings, device, when);
}

// One value changed from the device's default, and the line (in the sheet's order) that shows it.
struct SingleChange {
    const char* name;
    std::function<void(Settings&)> change;
    size_t line;
};

// Each case must move its value away from the default, or the expected mark would not appear.
// Together the cases reach all nine lines, 0 to 8; the output path and the threshold have two
// each. The vector is static, so it is built on the first call and the returned reference stays
// valid.
const std::vector<SingleChange>& singleChanges() {
    static const std::vector<SingleChange> cases{
        {"mode", [](Settings& s) { s.outputMode = Settings::OutputMode::LongShort; }, 0},
        {"short output on", [](Settings& s) { s.shortEnabled = true; }, 1},
        {"long output off", [](Settings& s) { s.longEnabled = false; }, 2},
        {"USB keyboard", [](Settings& s) { s.outputPath = Settings::OutputPath::USBKeyboard; }, 3},
        {"Bluetooth keyboard", [](Settings& s) { s.outputPath = Settings::OutputPath::BTKeyboard; }, 3},
        {"direct key", [](Settings& s) { s.outputKeys.directKey = Key::F5; }, 4},
        {"short key", [](Settings& s) { s.outputKeys.shortKey = Key::Tilde1; }, 5},
        {"long key", [](Settings& s) { s.outputKeys.longKey = Key::UpArrow; }, 6},
        {"threshold", [](Settings& s) { s.clarity = 0.65f; }, 7},
        {"threshold one step up", [](Settings& s) { s.clarity = 0.51f; }, 7},
        {"cutoff", [](Settings& s) { s.cutoff = 2.25f; }, 8},
    };
    return cases;
}

// Every value away from the device's default.
Settings allChanged() {
    Settings s;
    s.outputMode = Settings::OutputMode::LongShort;
    s.shortEnabled = true;
    s.longEnabled = false;
    s.outputPath = Settings::OutputPath::BTKeyboard;
    s.outputKeys = {Key::F5, Key::Tilde1, Key::UpArrow};
    s.clarity = 0.65f;
    s.cutoff = 2.25f;
    return s;
}

// The expected texts have English day and month names and a decimal point, so the default locale
// is set here and not taken from the machine. TearDown goes to the C locale, not back to the one
// found before.
class SettingsSheetTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

// Compares with literal values on purpose. The other tests start from Settings{}, so a change to
// the defaults shows up here by name.
TEST_F(SettingsSheetTest, TheDeviceDefaultsAreThoseOfANewSwitch) {
    const Settings d = SettingsSheet::deviceDefaults();
    EXPECT_EQ(d.outputPath, Settings::OutputPath::Switch);
    EXPECT_EQ(d.outputMode, Settings::OutputMode::Direct);
    EXPECT_FALSE(d.shortEnabled);
    EXPECT_TRUE(d.longEnabled);
    EXPECT_EQ(d.outputKeys.directKey, Key::F1);
    EXPECT_EQ(d.outputKeys.shortKey, Key::Space);
    EXPECT_EQ(d.outputKeys.longKey, Key::Enter);
    EXPECT_FLOAT_EQ(d.clarity, 0.5f);
    EXPECT_FLOAT_EQ(d.cutoff, 1.5f);
}

TEST_F(SettingsSheetTest, TheDefaultsMarkNoLine) {
    const SettingsSheet sheet = sheetOf(Settings{});
    // Keeps the loop from passing on a sheet with no lines.
    ASSERT_EQ(sheet.lines().size(), 9u);
    for (const SettingsSheet::Line& line : sheet.lines())
        EXPECT_FALSE(line.changed) << line.label.toStdString();
}

TEST_F(SettingsSheetTest, EachSingleChangeMarksExactlyItsLine) {
    for (const SingleChange& c : singleChanges()) {
        SCOPED_TRACE(c.name);
        Settings s;
        c.change(s);
        const SettingsSheet sheet = sheetOf(s);
        ASSERT_EQ(sheet.lines().size(), 9u);
        // One comparison checks both directions: the changed line must be marked and the other
        // eight must not. For "cutoff" it wants true at i = 8 and false from 0 to 7.
        for (size_t i = 0; i < sheet.lines().size(); ++i)
            EXPECT_EQ(sheet.lines()[i].changed, i == c.line) << sheet.lines()[i].label.toStdString();
    }
}

TEST_F(SettingsSheetTest, EveryValueIsInWords) {
    const SettingsSheet defaults = sheetOf(Settings{});
    const std::vector<std::pair<QString, QString>> expectedDefaults{
        {"Mode", "Direct mode"},         {"Short output", "Off"},
        {"Long output", "On"},           {"Output", "Switch jacks"},
        {"Key in direct mode", "F1"},    {"Key of a short hum", "Space"},
        {"Key of a long hum", "Enter"},  {"Clarity threshold", "5.00 of 10 (0.50 in the settings file)"},
        {"Long/short cutoff", "1.50 s"},
    };
    // With every setting changed, each line shows a second value and must also carry its mark. The
    // threshold of 0.65 is written as 6.50 of 10.
    const SettingsSheet changed = sheetOf(allChanged());
    const std::vector<QString> expectedChanged{"Long/short mode",    "On", "Off", "Bluetooth keyboard", "F5",
                                               "~1",                 "[Up Arrow]",
                                               "6.50 of 10 (0.65 in the settings file)", "2.25 s"};
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(defaults.lines()[i].label, expectedDefaults[i].first);
        EXPECT_EQ(defaults.lines()[i].value, expectedDefaults[i].second);
        EXPECT_EQ(changed.lines()[i].value, expectedChanged[i]);
        EXPECT_TRUE(changed.lines()[i].changed);
    }
    // Neither value occurs in the two sheets above, so their words are checked directly.
    EXPECT_EQ(SettingsSheet::pathText(Settings::OutputPath::USBKeyboard), "USB keyboard");
    EXPECT_EQ(SettingsSheet::keyText(Key::ShiftTab), "Shift+Tab");
}

TEST_F(SettingsSheetTest, TheDeviceIsNamedWhereKnownAndItsTextCannotBreakTheLine) {
    const SettingsSheet unknown = sheetOf(Settings{});
    EXPECT_EQ(unknown.deviceLine(), "Device: not known");
    EXPECT_EQ(unknown.serialLine(), "USB serial number: not known");
    const SettingsSheet known = sheetOf(Settings{}, {"Quorvellane 1.1M", "QV0042"});
    EXPECT_EQ(known.deviceLine(), "Device: Quorvellane 1.1M");
    EXPECT_EQ(known.serialLine(), "USB serial number: QV0042");
    // Control characters in the device's text come out as a backslash, x and two hexadecimal
    // digits: the newline becomes \x0A, escape \x1B and the carriage return \x0D. The printable
    // "[2J" after the escape stays as it is. A raw newline would split the line of the sheet in
    // two.
    const SettingsSheet hostile = sheetOf(Settings{}, {"Quorvellane\n\x1b[2J", "QV\r42"});
    EXPECT_EQ(hostile.deviceLine(), "Device: Quorvellane\\x0A\\x1B[2J");
    EXPECT_EQ(hostile.serialLine(), "USB serial number: QV\\x0D42");
    EXPECT_EQ(known.dateLine(), "Date: Tuesday, November 3, 2026");
}

TEST_F(SettingsSheetTest, ThePdfIsOneA4PageThatHoldsEveryValue) {
    QV_REQUIRE_PDFTOTEXT();
    const SettingsSheet sheet = sheetOf(allChanged(), {"Quorvellane 1.1M", "QV0042"});
    const QByteArray pdf = sheet.pdf();
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    // A4 is 210 by 297 mm, about 595 by 842 points at 72 to the inch. The search works on the raw
    // bytes, so it depends on this exact spelling of the numbers.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595.000000 842.000000]")) << "not A4";
    const QString text = PdfText::ofBytes(pdf);
    EXPECT_EQ(PdfText::pageCount(text), 1) << text.toStdString();
    for (const QString& part : {QStringLiteral("Quorvellane settings"), QStringLiteral("Date: Tuesday, November 3, 2026"),
                                QStringLiteral("Device: Quorvellane 1.1M"), QStringLiteral("USB serial number: QV0042"),
                                QStringLiteral("* differs from the device's default"), QStringLiteral("Notes:")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " missing in\n" << text.toStdString();
    // All settings differ from their defaults, so each row has to be found in the page's text with
    // its value and its mark.
    for (const SettingsSheet::Line& line : sheet.lines()) {
        const std::optional<PdfText::Row> row = PdfText::row(text, line.label, SettingsSheet::mark());
        ASSERT_TRUE(row) << line.label.toStdString() << " missing in\n" << text.toStdString();
        EXPECT_EQ(row->value, line.value);
        EXPECT_TRUE(row->marked) << line.label.toStdString();
    }
}

TEST_F(SettingsSheetTest, ThePdfMarksExactlyTheChangedLines) {
    QV_REQUIRE_PDFTOTEXT();
    std::vector<std::pair<std::string, Settings>> cases{{"all defaults", Settings{}}};
    // Runs parallel to cases: expected[k] is the line that cases[k] changes, and nullopt stands
    // for the sheet with no change. Both vectors must grow together.
    std::vector<std::optional<size_t>> expected{std::nullopt};
    for (const SingleChange& c : singleChanges()) {
        Settings s;
        c.change(s);
        cases.emplace_back(c.name, s);
        expected.push_back(c.line);
    }
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].first);
        const SettingsSheet sheet = sheetOf(cases[k].second);
        const QString text = PdfText::ofBytes(sheet.pdf());
        for (size_t i = 0; i < sheet.lines().size(); ++i) {
            const std::optional<PdfText::Row> row = PdfText::row(text, sheet.lines()[i].label, SettingsSheet::mark());
            ASSERT_TRUE(row) << sheet.lines()[i].label.toStdString() << " missing in\n" << text.toStdString();
            // An empty optional equals no index, so the "all defaults" sheet must have no mark at
            // all. In the other cases only the line at expected[k] may have one.
            EXPECT_EQ(row->marked, expected[k] == i) << sheet.lines()[i].label.toStdString();
            EXPECT_EQ(row->value, sheet.lines()[i].value);
        }
    }
}

namespace {

// Refuses the write of the new file's contents, as a full disk does.
class FullDisk : public AtomicFileReplace::SystemCalls {
public:
    // errno has to be set along with the -1, since the saving code reports the reason from it; the
    // test expects ENOSPC back. The other calls keep the behaviour of the base class.
    ssize_t write(int, const void*, size_t) override {
        errno = ENOSPC;
        return -1;
    }
};

} // namespace

TEST_F(SettingsSheetTest, SavingWritesARegularFileOnlyAndSaysWhyNot) {
    QTemporaryDir dir;
    const SettingsSheet sheet = sheetOf(allChanged());

    const QString fresh = dir.filePath("sheet.pdf");
    // save returns a Problem only on failure, so an empty optional means that the file was
    // written.
    EXPECT_FALSE(sheet.save(fresh.toStdString()).has_value());
    QFile written(fresh);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF-"));

    // An existing regular file is replaced whole.
    QFile old(dir.filePath("old.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // A long run of one letter makes leftovers visible: if the old file were overwritten in place
    // without being cut, its tail would still hold "xxxx".
    old.write(QByteArray(200000, 'x'));
    // Closing flushes QFile's buffer, so the old contents are on disk before the sheet replaces
    // them.
    old.close();
    EXPECT_FALSE(sheet.save(old.fileName().toStdString()).has_value());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray replaced = old.readAll();
    EXPECT_TRUE(replaced.startsWith("%PDF-"));
    EXPECT_FALSE(replaced.contains("xxxx"));

    // A folder as the target is refused by the system, and its error code is passed on. The device
    // node below gets a fault kind of its own, notRegular.
    const std::optional<Problem> folder = sheet.save(dir.path().toStdString());
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->kind, Problem::Kind::fileNotSaved);
    EXPECT_EQ(folder->fileFault, Problem::FileFault::system);
    EXPECT_EQ(folder->error, EISDIR);

    const std::optional<Problem> node = sheet.save("/dev/null");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->fileFault, Problem::FileFault::notRegular);
    // The refusal alone is not enough: with sufficient rights, a replacing rename could have put a
    // regular file in place of the node. It must still be a character device.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // After a failed write the problem names the path that was asked for, and no file, not even a
    // partial one, is left there.
    FullDisk full;
    const QString target = dir.filePath("full.pdf");
    const std::optional<Problem> noSpace = sheet.save(target.toStdString(), full);
    ASSERT_TRUE(noSpace);
    EXPECT_EQ(noSpace->error, ENOSPC);
    EXPECT_EQ(noSpace->path, target.toStdString());
    EXPECT_FALSE(QFile::exists(target));
}
