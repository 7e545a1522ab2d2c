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

std::unique_ptr<QTranslator>& wizardTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator>& englishPlurals() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator>& qtTranslator() {
    static std::unique_ptr<QTranslator> translator;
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
    Installed installed;
    if (locale.language() != QLocale::English && locale.language() != QLocale::C) {
        auto ours = std::make_unique<QTranslator>();
        if (ours->load(locale, QStringLiteral("quorvellane"), QStringLiteral("_"),
                       QLatin1String(wizardTranslations)) &&
            QCoreApplication::installTranslator(ours.get())) {
            wizardTranslator() = std::move(ours);
            installed.wizard = true;
        }
    }
    // Qt's own strings only with the wizard's: a dialog whose buttons speak another language than
    // its text is harder to read than one in English throughout.
    if (installed.wizard) {
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(qt.get())) {
            qtTranslator() = std::move(qt);
            installed.qt = true;
        }
    }
    const bool english = locale.language() == QLocale::English;
    // In English only the texts with a count need a catalogue: "1 hum" where the text says "%n hums".
    if (!installed.wizard) {
        auto plurals = std::make_unique<QTranslator>();
        if (plurals->load(QStringLiteral("quorvellane_en"), QLatin1String(englishPluralsFolder)) &&
            QCoreApplication::installTranslator(plurals.get()))
            englishPlurals() = std::move(plurals);
    }
    QLocale::setDefault(installed.wizard || english ? locale
                                                    : QLocale(QLocale::English, QLocale::UnitedStates));
    return installed;
}

void uninstall() {
    drop(wizardTranslator());
    drop(englishPlurals());
    drop(qtTranslator());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace Translations
