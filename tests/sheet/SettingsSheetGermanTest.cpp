// The settings sheet in German: the wizard's catalogue translates its words and the key names, and
// its numbers have the decimal comma.
#include "PdfText.h"
#include "SettingsSheet.h"
#include "Translations.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

using Settings = QuorvellaneSettings;
using Key = QuorvellaneModelTypes::OutputKey;

// A fatal failure in SetUp makes GoogleTest skip the test body, so a missing catalogue is reported
// once here and not as a series of wrong words. TearDown still runs and takes the translation out
// again for later tests.
class GermanSheetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Translations::install(QLocale(QStringLiteral("de_DE"))).wizard); }
    void TearDown() override { Translations::uninstall(); }
};

// Leaves the long output, the direct key and the short key at their defaults, so the sheet has
// both marked and unmarked lines to check.
Settings changedSettings() {
    Settings s;
    s.outputMode = Settings::OutputMode::LongShort;
    s.shortEnabled = true;
    s.outputPath = Settings::OutputPath::USBKeyboard;
    s.outputKeys.longKey = Key::UpArrow;
    s.clarity = 0.65f;
    s.cutoff = 2.25f;
    return s;
}

} // namespace

TEST_F(GermanSheetTest, TheSheetSpeaksGermanWithGermanNumbers) {
    const SettingsSheet sheet(changedSettings(), {"Quorvellane 1.1M", "QV0042"},
                              QDateTime(QDate(2026, 11, 3), QTime(10, 30)));
    // Label, value and whether the line is marked, in the sheet's order. The threshold is shown on
    // a scale of 10: 0.65 becomes 6,50, with the stored value beside it.
    const std::vector<std::tuple<QString, QString, bool>> expected{
        {"Modus", "Lang-/Kurz-Modus", true},
        {"Kurze Ausgabe", "Ein", true},
        {"Lange Ausgabe", "Ein", false},
        {"Ausgabe", "USB-Tastatur", true},
        {"Taste im Direktmodus", "F1", false},
        {"Taste für kurzes Summen", "Leertaste", false},
        {"Taste für langes Summen", "[Pfeil nach oben]", true},
        {"Klarheitsschwelle", "6,50 von 10 (0,65 in der Einstellungsdatei)", true},
        {"Kurz-/Lang-Grenze", "2,25 s", true},
    };
    // Must be fatal, because the loop indexes both lists by the same i.
    ASSERT_EQ(sheet.lines().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sheet.lines()[i].label, std::get<0>(expected[i]));
        EXPECT_EQ(sheet.lines()[i].value, std::get<1>(expected[i]));
        EXPECT_EQ(sheet.lines()[i].changed, std::get<2>(expected[i]));
    }
    EXPECT_EQ(sheet.title(), "Quorvellane-Einstellungen");
    EXPECT_EQ(sheet.deviceLine(), "Gerät: Quorvellane 1.1M");
    EXPECT_EQ(sheet.serialLine(), "USB-Seriennummer: QV0042");
    EXPECT_EQ(sheet.dateLine(), "Datum: Dienstag, 3. November 2026");
    EXPECT_EQ(SettingsSheet::legend(), "* weicht von der Grundeinstellung des Geräts ab");

    // Stands after the checks on the sheet itself, so these still run on a machine without
    // pdftotext.
    QV_REQUIRE_PDFTOTEXT();
    const QString text = PdfText::ofBytes(sheet.pdf());
    EXPECT_EQ(PdfText::pageCount(text), 1);
    for (const QString& part : {sheet.title(), sheet.deviceLine(), sheet.serialLine(), sheet.dateLine(),
                                SettingsSheet::legend(), sheet.notesHeading()})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " missing in\n" << text.toStdString();
    for (const auto& [label, value, changed] : expected) {
        // The row is found by the start of its line, so "Ausgabe" does not match "Kurze Ausgabe"
        // or "Lange Ausgabe".
        const std::optional<PdfText::Row> row = PdfText::row(text, label, SettingsSheet::mark());
        ASSERT_TRUE(row) << label.toStdString() << " missing in\n" << text.toStdString();
        EXPECT_EQ(row->value, value);
        EXPECT_EQ(row->marked, changed) << label.toStdString();
    }
}
