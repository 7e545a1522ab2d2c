#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// Where the build puts the wizard's compiled translations among its resources.
constexpr char wizardTranslations[] = ":/i18n";
// The English plural forms, in a folder of their own so that a locale that lists English among its
// languages does not take them for a translation of the wizard.
constexpr char englishPluralsFolder[] = ":/i18n/plurals";

// What install() put on the application: the wizard's texts, the English plural forms, Qt's own.
struct Translators {
    std::unique_ptr<QTranslator> wizard;
    std::unique_ptr<QTranslator> englishPlurals;
    std::unique_ptr<QTranslator> qt;
};

Translators& installed() {
    static Translators translators;
    return translators;
}

// The translator from `file` in `folder` for the locale's languages (or, without a locale, the
// file itself), once it is on the application.
std::unique_ptr<QTranslator> loaded(const QLocale* locale, const QString& file, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    const bool found = locale ? translator->load(*locale, file, QStringLiteral("_"), folder)
                              : translator->load(file, folder);
    if (!found || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

void drop(std::unique_ptr<QTranslator>& translator) {
    if (!translator)
        return;
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

} // namespace

namespace Translations {

Installed install(const QLocale& locale) {
    uninstall();
    Translators& translators = installed();
    if (locale.language() != QLocale::English && locale.language() != QLocale::C)
        translators.wizard =
            loaded(&locale, QStringLiteral("quorvellane"), QLatin1String(wizardTranslations));
    if (translators.wizard) {
        // Qt's own strings only with the wizard's: a dialog whose buttons speak another language
        // than its text is harder to read than one in English throughout.
        translators.qt =
            loaded(&locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    } else {
        // In English only the texts with a count need a catalogue: "1 hum" where the text says
        // "%n hums".
        translators.englishPlurals =
            loaded(nullptr, QStringLiteral("quorvellane_en"), QLatin1String(englishPluralsFolder));
    }
    const bool english = locale.language() == QLocale::English;
    QLocale::setDefault(translators.wizard || english ? locale
                                                      : QLocale(QLocale::English, QLocale::UnitedStates));
    return Installed{translators.wizard != nullptr, translators.qt != nullptr};
}

void uninstall() {
    Translators& translators = installed();
    drop(translators.wizard);
    drop(translators.englishPlurals);
    drop(translators.qt);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace Translations
