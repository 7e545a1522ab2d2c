// The wizard's languages: German texts, Qt's own German buttons and German numbers under a German
// locale; English texts and English numbers for a language the wizard does not speak.
#include "Translations.h"
#include "AppDelegate.h"
#include "ShownNumbers.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Installed translators and the default locale belong to the whole process, so a test must not
// leave its language to the next one. The clean-up sits in the destructor, which runs after each
// test even when an assertion has failed.
class TranslationsTest : public ::testing::Test {
protected:
    ~TranslationsTest() override { Translations::uninstall(); }
};

// Builds a new box for each call, since a button that already exists would keep the label it was
// created with. The box owns the button, so the text is returned by value before both go.
QString cancelButtonText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

} // namespace

TEST_F(TranslationsTest, AGermanLocaleGetsGermanTextsButtonsAndNumbers) {
    // Both English texts have to be read before the first install, as they are what the German
    // ones are compared with.
    const QString englishTitle = AppDelegate::defaultWindowTitle();
    const QString englishCancel = cancelButtonText();
    for (const char* name : {"de_DE", "de_AT", "de_CH"}) {
        SCOPED_TRACE(name);
        const Translations::Installed installed = Translations::install(QLocale(QString::fromLatin1(name)));
        EXPECT_TRUE(installed.wizard);
        EXPECT_TRUE(installed.qt) << "Qt's own German strings (qt6-translations-l10n) were not found";
        EXPECT_NE(AppDelegate::defaultWindowTitle(), englishTitle);
        EXPECT_FALSE(AppDelegate::defaultWindowTitle().isEmpty());
        EXPECT_NE(cancelButtonText(), englishCancel);
        EXPECT_EQ(QLocale().language(), QLocale::German);
    }
    // The loop ends on de_CH, whose numbers take a decimal point in Qt's locale data, so de_DE is
    // installed again before commas are expected.
    Translations::install(QLocale(QStringLiteral("de_DE")));
    // Clarity is shown at ten times its value with two decimals: 0.35 becomes 3,50.
    EXPECT_EQ(ShownNumbers::clarity(0.35f), QStringLiteral("3,50"));
    EXPECT_EQ(ShownNumbers::seconds(1.5), QStringLiteral("1,50 s"));
    EXPECT_EQ(ShownNumbers::decimal(5.0, 1), QStringLiteral("5,0"));
}

TEST_F(TranslationsTest, OtherLanguagesFallBackToEnglishTextsAndNumbers) {
    // Starting from German makes the loop's first pass show that a later install also removes the
    // earlier language.
    Translations::install(QLocale(QStringLiteral("de_DE")));
    const QString germanTitle = AppDelegate::defaultWindowTitle();
    for (const char* name : {"fr_FR", "en_GB", "C"}) {
        SCOPED_TRACE(name);
        const Translations::Installed installed = Translations::install(QLocale(QString::fromLatin1(name)));
        EXPECT_FALSE(installed.wizard);
        EXPECT_FALSE(installed.qt);
        EXPECT_NE(AppDelegate::defaultWindowTitle(), germanTitle) << "the earlier language stayed installed";
        // French itself writes a decimal comma, so the point under fr_FR shows that the numbers
        // fell back along with the texts.
        EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
        EXPECT_EQ(ShownNumbers::clarity(0.35f), QStringLiteral("3.50"));
        EXPECT_EQ(ShownNumbers::seconds(1.5), QStringLiteral("1.50s"));
    }
}

// English texts with a count say "1 hum", not "1 hums"; the other counts keep the text's plural.
TEST_F(TranslationsTest, EnglishCountsHaveTheirSingular) {
    // These literals are lookup keys and must match the source texts exactly. The translate call
    // fills in only %n; %1 to %3 stay in the result.
    const char* humLog = "Hum log: last hum %1, short; %n hums: %2 short, %3 long";
    const char* history = "Clarity history: stopped, last %1 s, %n readings at or above the threshold %2";
    for (const char* name : {"en_US", "fr_FR"}) {
        SCOPED_TRACE(name);
        Translations::install(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(QCoreApplication::translate("HumLogView", humLog, nullptr, 1),
                  QStringLiteral("Hum log: last hum %1, short; 1 hum: %2 short, %3 long"));
        EXPECT_EQ(QCoreApplication::translate("HumLogView", humLog, nullptr, 3),
                  QStringLiteral("Hum log: last hum %1, short; 3 hums: %2 short, %3 long"));
        EXPECT_EQ(
            QCoreApplication::translate("ClarityHistoryChart", history, nullptr, 1),
            QStringLiteral("Clarity history: stopped, last %1 s, 1 reading at or above the threshold %2"));
        // Zero takes the plural in English but the singular in French, so under fr_FR this also
        // shows that the English rule is used.
        EXPECT_EQ(
            QCoreApplication::translate("ClarityHistoryChart", history, nullptr, 0),
            QStringLiteral("Clarity history: stopped, last %1 s, 0 readings at or above the threshold %2"));
    }
}
