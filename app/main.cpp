// The wizard's entry point: the application object, the shell, and the command-line flags that
// choose where the dongle is looked for (or start a simulated device for a demonstration).
#include "AppDelegate.h"
#include "ContainerView.h"
#include "DiagnosticLog.h"
#include "DiscoveryOptionParser.h"
#include "DongleDiscovery.h"
#include "FakeQuorvellane.h"
#include "HeldKeyHum.h"
#include "QuorvellaneSwitch.h"
#include "ScanPreferences.h"
#include "SignalNotifier.h"
#include "SwitchScanner.h"
#include "Translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLocale>
#include <QMainWindow>

#include <csignal>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Flags {
    bool demo = false;
    bool verbose = false;
    DiscoveryOptions discovery;
    // Switch access for this run only: what is kept in the user's settings stays as it is.
    ScanStart scanStart;
};

// The program's name in the usage line. QCommandLineParser takes it from the application object,
// which does not exist yet while the flags are read (help and version need no display).
constexpr char programName[] = "quorvellane-wizard";

QString helpText(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QLatin1String(programName));
    return text;
}

// The options Qt itself takes from the command line of every program with windows.
constexpr char qtOptionsText[] =
    "\nOptions every Qt program takes:\n"
    "  -platform <name>           The Qt platform plugin: xcb, wayland or offscreen.\n"
    "  -display <display>         The X display to use (xcb).\n"
    "  -style <style>             The widget style, e.g. Fusion.\n"
    "  -stylesheet <file>         A style sheet to apply to every window.\n"
    "  -reverse                   Lay out the window from right to left.\n"
    "  -qwindowgeometry <geom>    The window's size and place, e.g. 800x600+0+0.\n"
    "  -qwindowtitle <title>      The window's title.\n";

// The scan interval's range in seconds as the usage text writes it: "0.5 to 5.0".
QString intervalRangeText() {
    return QStringLiteral("%1 to %2")
        .arg(QString::number(inSeconds(ScanRanges::interval.minimum), 'f', 1),
             QString::number(inSeconds(ScanRanges::interval.maximum), 'f', 1));
}

// A number of seconds written with a point ("1.5", "2"), within the scan interval's range.
std::optional<double> intervalSeconds(const QString& text) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text, &ok);
    if (!ok || !std::isfinite(value) || value < inSeconds(ScanRanges::interval.minimum) ||
        value > inSeconds(ScanRanges::interval.maximum))
        return std::nullopt;
    return value;
}

// The scanning options of the command line.
struct ScanOptions {
    const QCommandLineOption& mode;
    const QCommandLineOption& interval;
    const QCommandLineOption& hum;
};

// --hum-access into the run's ScanStart: the method, by hum; it gives the method also beside
// --switch-access, except beside --switch-access off. The reason of a usage error, or nothing.
QString parseHumAccess(const QCommandLineParser& parser, const ScanOptions& options, ScanStart& start) {
    if (!parser.isSet(options.hum))
        return {};
    const std::optional<ScanMethod> method = ScanStart::methodNamed(parser.value(options.hum));
    if (!method || *method == ScanMethod::off)
        return QStringLiteral("--hum-access takes one or two");
    if (start.method == ScanMethod::off)
        return QStringLiteral("--hum-access cannot be combined with --switch-access off");
    start.method = method;
    start.byHum = true;
    return {};
}

// --switch-access, --scan-interval and --hum-access into the run's ScanStart; the reason of a
// usage error, or nothing.
QString parseScanStart(const QCommandLineParser& parser, const ScanOptions& options, ScanStart& start) {
    const QCommandLineOption &mode = options.mode, &interval = options.interval;
    for (const QCommandLineOption* option : {&mode, &interval, &options.hum})
        if (parser.values(*option).size() > 1)
            return QStringLiteral("--%1 given more than once").arg(option->names().constFirst());
    if (parser.isSet(mode)) {
        start.method = ScanStart::methodNamed(parser.value(mode));
        if (!start.method)
            return QStringLiteral("--switch-access takes one, two or off");
        // The switches are keys for this run, whatever the panel keeps.
        start.byHum = false;
    }
    if (parser.isSet(interval)) {
        start.intervalSeconds = intervalSeconds(parser.value(interval));
        if (!start.intervalSeconds)
            return QStringLiteral("--scan-interval takes a number of seconds from %1")
                .arg(intervalRangeText());
    }
    return parseHumAccess(parser, options, start);
}

// Parses the flags; on a usage error prints it with the usage text and returns the exit code, and
// for help and version prints them and returns 0.
// QCommandLineParser reads the flags from the arguments as texts; the paths of --port and --dev-dir
// are read again from the bytes of the command line (argumentBytes, without the program name), as
// quorvellane-cli reads them: a QString cannot hold a file name that is not UTF-8.
std::optional<int> parseFlags(const QStringList& arguments, const std::vector<std::string>& argumentBytes,
                              Flags& flags) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sets up a Quorvellane hum-operated switch."));
    const QCommandLineOption help = parser.addHelpOption();
    // Only the long --version: -v is --verbose, as in quorvellane-cli.
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Displays version information."));
    const QCommandLineOption verbose(
        QStringList{QStringLiteral("v"), QStringLiteral("verbose")},
        QStringLiteral("Write every diagnostic line, down to one per reading of the calibration page."));
    parser.addOption(version);
    parser.addOption(verbose);
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Run against a simulated device instead of a real dongle; hold F9 to hum "
                                                 "(with hum access it hums only then)."));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Use this serial node only."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption devDir(QStringLiteral("dev-dir"), QStringLiteral("Look for dongles in DIR."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption switchAccess(
        QStringLiteral("switch-access"),
        QStringLiteral("Scan the wizard for one switch or two (MODE one or two), or not (off), for "
                       "this run."),
        QStringLiteral("MODE"));
    const QCommandLineOption scanInterval(
        QStringLiteral("scan-interval"),
        QStringLiteral("How long the highlight stays on each item when scanning, %1 seconds, for this run.")
            .arg(intervalRangeText()),
        QStringLiteral("SECONDS"));
    const QCommandLineOption humAccess(
        QStringLiteral("hum-access"),
        QStringLiteral("Scan the wizard for one switch or two (MODE one or two) with the hums the "
                       "Quorvellane hears as the switches, for this run; it connects at once. It gives the "
                       "method also beside --switch-access, which cannot be off then."),
        QStringLiteral("MODE"));
    parser.addOption(demo);
    parser.addOption(port);
    parser.addOption(devDir);
    parser.addOption(switchAccess);
    parser.addOption(scanInterval);
    parser.addOption(humAccess);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(parser.errorText()), qPrintable(helpText(parser)));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(helpText(parser) + QLatin1String(qtOptionsText)), stdout);
        return 0;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(helpText(parser)), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::fputs(qPrintable(QStringLiteral("%1 %2\n").arg(QLatin1String(programName),
                                                            QCoreApplication::applicationVersion())),
                   stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "Unexpected argument: %s\n\n%s",
                     qPrintable(parser.positionalArguments().first()), qPrintable(helpText(parser)));
        return 2;
    }
    flags.demo = parser.isSet(demo);
    flags.verbose = parser.isSet(verbose);
    if (flags.demo && (parser.isSet(port) || parser.isSet(devDir))) {
        std::fprintf(stderr,
                     "--demo uses its own simulated device; it cannot be combined with --port or "
                     "--dev-dir.\n\n%s",
                     qPrintable(helpText(parser)));
        return 2;
    }
    const DiscoveryOptionParser::Result where = DiscoveryOptionParser::parse(argumentBytes);
    if (!where.options) {
        std::fprintf(stderr, "quorvellane-wizard: %s\n\n%s", where.error.c_str(),
                     qPrintable(helpText(parser)));
        return 2;
    }
    flags.discovery = *where.options;
    const QString scanProblem =
        parseScanStart(parser, ScanOptions{switchAccess, scanInterval, humAccess}, flags.scanStart);
    if (!scanProblem.isEmpty()) {
        std::fprintf(stderr, "quorvellane-wizard: %s\n\n%s", qPrintable(scanProblem),
                     qPrintable(helpText(parser)));
        return 2;
    }
    return std::nullopt;
}

bool displayAvailable() {
#if defined(Q_OS_LINUX)
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// The simulated device of --demo: clarity readings that rise and fall, a few hums of varying
// lengths, and a hum for as long as the demo's hum key is held (see HeldKeyHum).
std::unique_ptr<FakeQuorvellane> startDemoDevice() {
    auto device = std::make_unique<FakeQuorvellane>();
    device->setGeneratedClarity();
    device->setHumLengths(FakeQuorvellane::demoHumLengths(), true);
    device->start();
    return device;
}

// The key that makes the simulated device hum while it is held.
constexpr int demoHumKey = Qt::Key_F9;

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const std::vector<std::string> argumentBytes(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Set before the flags are read, so that --version has it; kept by Qt for the application.
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvellane"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvellane Setup Wizard"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    Flags flags;
    if (const std::optional<int> code = parseFlags(arguments, argumentBytes, flags))
        return *code;
    if (!displayAvailable()) {
        std::fputs("quorvellane-wizard: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Run it on a desktop, under a virtual display (xvfb-run -a quorvellane-wizard ...), or\n"
                   "without a window at all with QT_QPA_PLATFORM=offscreen.\n",
                   stderr);
        return 1;
    }

    // The diagnostic lines go to standard output; those of each reading only with --verbose.
    DiagnosticLog::setDetailed(flags.verbose);

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvellane-wizard"));
    // The language of the desktop (LANG, LC_MESSAGES, LC_ALL), where the wizard speaks it.
    Translations::install(QLocale::system());
    // Quitting is the shell's business: it hides the window first and ends the loop itself.
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<FakeQuorvellane> demoDevice;
    AppDelegate delegate;
    QuorvellaneSwitch& quorvellane = delegate.quorvellane();
    if (flags.demo) {
        try {
            demoDevice = startDemoDevice();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quorvellane-wizard: could not start the simulated device: %s\n", e.what());
            return 1;
        }
        quorvellane.setDiscoveryDirectory(demoDevice->directory(), FakeQuorvellane::defaultPrefix());
        delegate.setWindowTitle(AppDelegate::demoWindowTitle());
    } else if (flags.discovery.port) {
        quorvellane.setOnlyPort(*flags.discovery.port);
    } else if (flags.discovery.devDir) {
        quorvellane.setDiscoveryDirectory(*flags.discovery.devDir, DongleDiscovery::defaultPrefix());
    }

    delegate.setScanStart(flags.scanStart);

    // SIGINT, SIGTERM and SIGHUP end the program through the same shut-down as its window's Close.
    SignalNotifier terminationSignals({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&terminationSignals, &SignalNotifier::received, &delegate,
                     [&delegate] { delegate.applicationShouldTerminate(); });
    delegate.applicationDidFinishLaunching();
    QApplication::setWindowIcon(delegate.window()->windowIcon());
    std::unique_ptr<HeldKeyHum> demoHum;
    if (demoDevice) {
        FakeQuorvellane* device = demoDevice.get();
        // With hum access the simulated device is quiet: its hums are those of F9 held.
        const auto followHumAccess = [device](bool byHum) {
            if (byHum)
                device->setQuietClarity();
            else
                device->setGeneratedClarity();
        };
        SwitchScanner& scanner = delegate.container()->scanner();
        followHumAccess(scanner.humDriven());
        QObject::connect(&scanner, &SwitchScanner::humDrivenChanged, &delegate, followHumAccess);
        demoHum = std::make_unique<HeldKeyHum>(demoHumKey, [device] { device->startHum(); },
                                               [device] { device->stopHum(); });
    }
    const int code = QApplication::exec();
    // aboutToQuit has run the shut-down and said farewell; the simulated device goes after the
    // delegate has closed its port (the delegate is destroyed first, then the device).
    return code;
}
