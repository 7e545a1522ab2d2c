#pragma once

#include <QLocale>

// The languages the wizard speaks: English in its texts, German from the translation built into
// it, and Qt's own strings (dialog buttons) from the system's Qt translations.
namespace Translations {

// What installing a locale's translations found.
struct Installed {
    bool wizard = false; // the wizard's own texts are translated
    bool qt = false;     // Qt's own strings are translated
};

// Installs the translations for the locale's languages on the application and makes the default
// locale (numbers shown to a person) follow the language the texts are shown in: the locale itself
// when its language is English or the wizard's texts were translated into it, else English (a
// French desktop gets English texts with English numbers, not English words with French commas).
// Where the texts stay English, the English catalogue gives the texts with a count their singular
// ("1 hum"). Installing again replaces what an earlier call installed.
// Call it on the GUI thread once the application object exists.
Installed install(const QLocale& locale);

// Removes what install() installed and returns the default locale to English.
void uninstall();

} // namespace Translations
