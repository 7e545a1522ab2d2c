#include "SheetCommand.h"

#include "ProblemText.h"
#include "QuorvellaneXMLLoader.h"
#include "SettingsSheet.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>

int runSheet(const CliOptions& options, int argc, char** argv, std::ostream& err) {
    const QuorvellaneXMLLoadResult loaded = QuorvellaneXMLLoader::load(options.file);
    if (!loaded.ok) {
        err << (loaded.problem ? loaded.error() : std::string(ProblemText::fileNotLoaded)) << "\n";
        return 1;
    }
    // The sheet is drawn with fonts, which need a GUI application; the offscreen platform needs no
    // display, whatever the environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own warnings (such as a runtime folder not set) are diagnostic lines: only with
    // --verbose, on standard error.
    if (!options.verbose)
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Only the program's name: the command line's words are file names, none of them Qt's options.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    QGuiApplication::setApplicationName(QStringLiteral("quorvellane-cli"));
    // The command-line program speaks English: its sheet too, numbers and date included.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    const SettingsSheet sheet(loaded.settings, SheetDevice{}, QDateTime::currentDateTime());
    if (const std::optional<Problem> problem = sheet.save(options.output)) {
        err << "Could not write the settings sheet \"" << ProblemText::shownName(options.output)
            << "\": " << ProblemText::fileReason(*problem) << ".\n";
        return 1;
    }
    err << "The settings sheet was written to \"" << ProblemText::shownName(options.output) << "\".\n";
    return 0;
}
