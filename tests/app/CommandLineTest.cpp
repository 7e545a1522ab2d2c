// The wizard's command line: flags it knows, usage errors, and a helpful word without a display.
#include "TestProcess.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

namespace {

// A code of -1 stands for a run that did not start, timed out or did not exit normally. The tests
// expect 0, 1 or 2, so each of these cases fails their check of the code.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// The changes to this process's environment the wizard runs with.
struct Environment {
    QStringList set = {}; // "NAME=value"
    QStringList unset = {};
};

// Runs the wizard once to its end and collects what it printed. A failed start or a timeout is not
// reported separately: it returns the untouched outcome, with code -1 and both texts empty.
Outcome run(const QStringList& arguments, const Environment& env = {}) {
    TestProcess process(QStringLiteral(QV_WIZARD_BINARY));
    process.setEnvironment(env.set);
    process.removeEnvironment(env.unset);
    Outcome outcome;
    if (!process.start(arguments))
        return outcome;
    const ProcessResult result = process.finish(20000);
    if (result.timedOut)
        return outcome;
    outcome.code = result.exitCode; // -1 unless it exited normally
    outcome.out = QString::fromLocal8Bit(result.out);
    outcome.err = QString::fromLocal8Bit(result.err);
    return outcome;
}

} // namespace

TEST(CommandLine, UsageErrorsExitWithTwoAndShowTheUsage) {
    // In order: an unknown option, an option without its value, a stray argument, and --demo
    // combined with each of the two discovery options.
    const QStringList cases[] = {
        {QStringLiteral("--bogus")},
        {QStringLiteral("--port")},
        {QStringLiteral("stray")},
        {QStringLiteral("--demo"), QStringLiteral("--port"), QStringLiteral("/dev/null")},
        {QStringLiteral("--demo"), QStringLiteral("--dev-dir"), QStringLiteral("/tmp")}};
    for (const QStringList& args : cases) {
        // Keeps the inherited environment, so a display may be present. A wizard that opened its
        // window instead of refusing the line would run into the timeout and give -1, not 2.
        const Outcome o = run(args);
        EXPECT_EQ(o.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("--dev-dir"))) << o.err.toStdString(); // the usage text
    }
}

// Run without a display, the wizard ends right after reading its command line: a usage error with
// status 2, or status 1 with the word about the missing display when the line made sense.
Environment withoutDisplay() {
    // QT_QPA_PLATFORM has to go as well: a value such as "offscreen", inherited from the test run,
    // would let Qt start without any display.
    return {.unset = {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                      QStringLiteral("QT_QPA_PLATFORM")}};
}

// Exit status 2 with the program's name and the reason, then the usage text (which lists every
// option), and nothing on standard output.
void expectUsageError(const Outcome& o, const QString& reason) {
    EXPECT_EQ(o.code, 2);
    EXPECT_TRUE(o.err.startsWith(QStringLiteral("quorvellane-wizard: ") + reason + QStringLiteral("\n\n")))
        << o.err.toStdString();
    for (const char* option : {"--dev-dir <DIR>", "--switch-access <MODE>"})
        EXPECT_TRUE(o.err.contains(QLatin1String(option))) << o.err.toStdString();
    EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
}

// --port and --dev-dir follow the rules of quorvellane-cli, in its words: never together, never
// empty, each one once.
TEST(CommandLine, DiscoveryOptionsThatMakeNoSenseAreUsageErrors) {
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("--port"), QStringLiteral("/dev/ttyACM0"), QStringLiteral("--dev-dir"),
          QStringLiteral("/tmp")},
         QStringLiteral("--port and --dev-dir cannot be used together")},
        {{QStringLiteral("--dev-dir=qv"), QStringLiteral("--port=ttyACM0")},
         QStringLiteral("--port and --dev-dir cannot be used together")},
        {{QStringLiteral("--port=")}, QStringLiteral("--port needs a path")},
        {{QStringLiteral("--dev-dir"), QString()}, QStringLiteral("--dev-dir needs a directory")},
        {{QStringLiteral("--port"), QStringLiteral("a"), QStringLiteral("--port=b")},
         QStringLiteral("--port given more than once")}};
    for (const auto& [args, reason] : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Outcome o = run(args, withoutDisplay());
        expectUsageError(o, reason);
        EXPECT_FALSE(o.err.contains(QStringLiteral("no display found"))) << o.err.toStdString();
    }
}

TEST(CommandLine, EitherDiscoveryOptionAloneIsTakenAlsoWithARelativePath) {
    // Each option comes in both spellings, once with an absolute and once with a relative path.
    // The nodes need not exist, since the run ends at the missing display.
    const QStringList cases[] = {{QStringLiteral("--port"), QStringLiteral("/dev/ttyACM0")},
                                 {QStringLiteral("--port=ttyACM-fake0")},
                                 {QStringLiteral("--dev-dir"), QStringLiteral("relative/dir")},
                                 {QStringLiteral("--dev-dir=/tmp")}};
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Outcome o = run(args, withoutDisplay());
        EXPECT_EQ(o.code, 1);
        EXPECT_TRUE(o.err.startsWith(QStringLiteral("quorvellane-wizard: no display found")))
            << o.err.toStdString();
    }
}

TEST(CommandLine, HelpListsTheFlags) {
    const Outcome o = run({QStringLiteral("--help")});
    EXPECT_EQ(o.code, 0);
    for (const char* flag : {"--demo", "--port", "--dev-dir", "--switch-access <MODE>",
                             "--scan-interval <SECONDS>", "--hum-access <MODE>"})
        EXPECT_TRUE(o.out.contains(QLatin1String(flag))) << flag;
    EXPECT_TRUE(o.out.contains(QStringLiteral("0.5 to 5.0 seconds"))) << o.out.toStdString();
    // The demo's hum key, and which of the two scanning options gives the method.
    const QString simplified = o.out.simplified();
    EXPECT_TRUE(simplified.contains(QStringLiteral("hold F9 to hum"))) << o.out.toStdString();
    EXPECT_TRUE(simplified.contains(QStringLiteral("It gives the method also beside --switch-access, which "
                                                   "cannot be off then.")))
        << o.out.toStdString();
}

// Hum access from the command line: only one or two, once, and never beside --switch-access off.
TEST(CommandLine, AHumAccessChoiceThatMakesNoSenseIsAUsageError) {
    const QString method = QStringLiteral("--hum-access takes one or two");
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("--hum-access"), QStringLiteral("off")}, method},
        {{QStringLiteral("--hum-access"), QStringLiteral("three")}, method},
        {{QStringLiteral("--hum-access=Two")}, method},
        {{QStringLiteral("--hum-access"), QString()}, method},
        {{QStringLiteral("--hum-access"), QStringLiteral("on")}, method},
        {{QStringLiteral("--hum-access=one"), QStringLiteral("--hum-access=one")},
         QStringLiteral("--hum-access given more than once")},
        {{QStringLiteral("--switch-access"), QStringLiteral("off"), QStringLiteral("--hum-access"),
          QStringLiteral("one")},
         QStringLiteral("--hum-access cannot be combined with --switch-access off")},
        {{QStringLiteral("--hum-access=two"), QStringLiteral("--switch-access=off")},
         QStringLiteral("--hum-access cannot be combined with --switch-access off")},
        {{QStringLiteral("--hum-access"), QStringLiteral("one"), QStringLiteral("--scan-interval"),
          QStringLiteral("0.1")},
         QStringLiteral("--scan-interval takes a number of seconds from 0.5 to 5.0")}};
    for (const auto& [args, reason] : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        expectUsageError(run(args, withoutDisplay()), reason);
    }
}

TEST(CommandLine, HumAccessChoicesThatMakeSenseAreTaken) {
    const QStringList cases[] = {{QStringLiteral("--hum-access"), QStringLiteral("one")},
                                 {QStringLiteral("--hum-access=two")},
                                 {QStringLiteral("--hum-access"), QStringLiteral("two"),
                                  QStringLiteral("--switch-access"), QStringLiteral("one")},
                                 {QStringLiteral("--switch-access=two"), QStringLiteral("--hum-access=one"),
                                  QStringLiteral("--scan-interval=2.5")},
                                 {QStringLiteral("--demo"), QStringLiteral("--hum-access"), QStringLiteral("one")}};
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Outcome o = run(args, withoutDisplay());
        EXPECT_EQ(o.code, 1);
        EXPECT_TRUE(o.err.startsWith(QStringLiteral("quorvellane-wizard: no display found")))
            << o.err.toStdString();
    }
}

// Switch access from the command line: a method that is not one, two or off, or an interval that
// is not a number of seconds with a point within its range, is a usage error that says so.
TEST(CommandLine, AScanningChoiceThatMakesNoSenseIsAUsageError) {
    const QString method = QStringLiteral("--switch-access takes one, two or off");
    const QString interval = QStringLiteral("--scan-interval takes a number of seconds from 0.5 to 5.0");
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("--switch-access"), QStringLiteral("three")}, method},
        {{QStringLiteral("--switch-access=One")}, method},
        {{QStringLiteral("--switch-access"), QStringLiteral("on")}, method},
        {{QStringLiteral("--switch-access"), QString()}, method},
        {{QStringLiteral("--scan-interval"), QStringLiteral("0.4")}, interval},
        {{QStringLiteral("--scan-interval"), QStringLiteral("5.01")}, interval},
        {{QStringLiteral("--scan-interval=0")}, interval},
        {{QStringLiteral("--scan-interval"), QStringLiteral("-2")}, interval},
        {{QStringLiteral("--scan-interval"), QStringLiteral("1,5")}, interval},
        {{QStringLiteral("--scan-interval"), QStringLiteral("fast")}, interval},
        {{QStringLiteral("--scan-interval"), QStringLiteral("nan")}, interval},
        {{QStringLiteral("--scan-interval"), QStringLiteral("inf")}, interval},
        {{QStringLiteral("--scan-interval"), QString()}, interval},
        {{QStringLiteral("--switch-access"), QStringLiteral("one"), QStringLiteral("--scan-interval"),
          QStringLiteral("9")},
         interval},
        {{QStringLiteral("--switch-access=one"), QStringLiteral("--switch-access=two")},
         QStringLiteral("--switch-access given more than once")},
        {{QStringLiteral("--scan-interval=1"), QStringLiteral("--scan-interval=2")},
         QStringLiteral("--scan-interval given more than once")}};
    for (const auto& [args, reason] : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        expectUsageError(run(args, withoutDisplay()), reason);
    }
}

TEST(CommandLine, ScanningChoicesThatMakeSenseAreTaken) {
    const QStringList cases[] = {{QStringLiteral("--switch-access"), QStringLiteral("one")},
                                 {QStringLiteral("--switch-access=two")},
                                 {QStringLiteral("--switch-access"), QStringLiteral("off")},
                                 {QStringLiteral("--scan-interval"), QStringLiteral("0.5")},
                                 {QStringLiteral("--scan-interval=5.0")},
                                 {QStringLiteral("--scan-interval"), QStringLiteral("2")},
                                 {QStringLiteral("--switch-access"), QStringLiteral("one"),
                                  QStringLiteral("--scan-interval"), QStringLiteral("1.25")}};
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Outcome o = run(args, withoutDisplay());
        EXPECT_EQ(o.code, 1);
        EXPECT_TRUE(o.err.startsWith(QStringLiteral("quorvellane-wizard: no display found")))
            << o.err.toStdString();
    }
}

// Help and version need no display and name the program; --help-all is help too, never a window.
TEST(CommandLine, HelpAndVersionNameTheProgramWithOrWithoutADisplay) {
    const Environment displays[] = {{}, withoutDisplay()};
    for (const Environment& env : displays) {
        SCOPED_TRACE(env.unset.isEmpty() ? "with a display" : "without a display");
        for (const char* flag : {"--help", "-h", "--help-all"}) {
            SCOPED_TRACE(flag);
            const Outcome o = run({QLatin1String(flag)}, env);
            EXPECT_EQ(o.code, 0) << o.err.toStdString();
            EXPECT_TRUE(o.out.startsWith(QStringLiteral("Usage: quorvellane-wizard [options]\n")))
                << o.out.toStdString();
            EXPECT_FALSE(o.out.contains(QStringLiteral("<executable_name>")));
            EXPECT_TRUE(o.out.contains(QStringLiteral("--version")));
            EXPECT_EQ(QString(flag) == QLatin1String("--help-all"),
                      o.out.contains(QStringLiteral("-platform")));
            EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
        }
        const Outcome o = run({QStringLiteral("--version")}, env);
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.out, QStringLiteral("quorvellane-wizard " QV_VERSION "\n"));
    }
}

// -v is --verbose, as in quorvellane-cli, not the version: without a display both end with the
// word about the display, as any flag that makes sense does.
TEST(CommandLine, VIsVerboseAsInTheCommandLineProgram) {
    const Outcome help = run({QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains(QStringLiteral("-v, --verbose"))) << help.out.toStdString();
    EXPECT_FALSE(help.out.contains(QStringLiteral("-v, --version"))) << help.out.toStdString();
    for (const char* flag : {"-v", "--verbose"}) {
        SCOPED_TRACE(flag);
        const Outcome o = run({QLatin1String(flag), QStringLiteral("--demo")}, withoutDisplay());
        EXPECT_EQ(o.code, 1) << o.err.toStdString();
        EXPECT_FALSE(o.out.contains(QStringLiteral(QV_VERSION))) << o.out.toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("no display found"))) << o.err.toStdString();
    }
}

TEST(CommandLine, WithoutADisplayItSaysWhatToDoInsteadOfCrashing) {
    // --demo alone is a valid command line, so the run gets as far as the display check and ends
    // with 1 rather than 2.
    const Outcome o = run({QStringLiteral("--demo")}, withoutDisplay());
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.err.contains(QStringLiteral("xvfb-run"))) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen")));
}

TEST(CommandLine, TheDemoRunsAndATerminationSignalGoesThroughTheShutDown) {
    TestProcess process(QStringLiteral(QV_WIZARD_BINARY));
    // The offscreen platform lets the window open on a machine without a display, and the separate
    // configuration directory keeps the run away from the user's own settings.
    process.setEnvironment({QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                            QStringLiteral("XDG_CONFIG_HOME=" QV_TEST_CONFIG_HOME)});
    ASSERT_TRUE(process.start({QStringLiteral("--demo")}));
    // Still running after a while: the window is up and waits for the user.
    EXPECT_FALSE(process.waitForExit(1500));
    process.sendSignal(SIGTERM);
    const ProcessResult result = process.finish(15000);
    ASSERT_FALSE(result.timedOut);
    // Under its default action SIGTERM would kill the process. A normal exit with status 0
    // therefore shows that the signal was caught and the program ended by itself.
    EXPECT_TRUE(result.finished) << "ended by signal " << result.signalNumber; // not a crash
    EXPECT_EQ(result.exitCode, 0);
    const QString out = QString::fromLocal8Bit(result.out);
    EXPECT_TRUE(out.contains(QStringLiteral("I'm being told to go now.")));
    // The farewell must be the very last output, which shows that the shut-down ran through to
    // that line and printed nothing after it.
    EXPECT_TRUE(out.endsWith(QStringLiteral("Farewell\n"))) << out.toStdString();
}

// The choice given on the command line is for this run: the scanning choices kept in the user's
// settings are the same after it.
TEST(CommandLine, TheScanningChoiceOfTheCommandLineIsNotKept) {
    const QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString file = config.filePath(QStringLiteral("Quorvellane/Quorvellane Setup Wizard.conf"));
    {
        QSettings kept(file, QSettings::IniFormat);
        kept.setValue(QStringLiteral("Scanning/method"), QStringLiteral("off"));
        kept.setValue(QStringLiteral("Scanning/interval"), 1.5);
        kept.sync();
        ASSERT_EQ(kept.status(), QSettings::NoError);
    }
    TestProcess process(QStringLiteral(QV_WIZARD_BINARY));
    process.setEnvironment(
        {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("XDG_CONFIG_HOME=") + config.path()});
    ASSERT_TRUE(
        process.start({QStringLiteral("--demo"), QStringLiteral("--switch-access"), QStringLiteral("two"),
                       QStringLiteral("--scan-interval"), QStringLiteral("3.3")}));
    // The window is up once the program listens for the signal (it does so just before it shows
    // the window, and handles the signal only in the event loop after that).
    EXPECT_TRUE(process.waitForSignalsCaught({SIGTERM}, 15000));
    process.sendSignal(SIGTERM);
    const ProcessResult result = process.finish(15000);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    const QSettings kept(file, QSettings::IniFormat);
    EXPECT_EQ(kept.value(QStringLiteral("Scanning/method")).toString(), QStringLiteral("off"));
    EXPECT_EQ(kept.value(QStringLiteral("Scanning/interval")).toDouble(), 1.5);
    // The run itself did write to the store (the window's frame), so it was the store it used.
    EXPECT_TRUE(kept.contains(QStringLiteral("Main Window")));
}

// Hum access given on the command line is for this run too: the kept choice of whether hums are
// the switches stays as it was.
TEST(CommandLine, TheHumAccessChoiceOfTheCommandLineIsNotKept) {
    const QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString file = config.filePath(QStringLiteral("Quorvellane/Quorvellane Setup Wizard.conf"));
    {
        QSettings kept(file, QSettings::IniFormat);
        kept.setValue(QStringLiteral("Scanning/method"), QStringLiteral("off"));
        kept.setValue(QStringLiteral("Scanning/byHum"), false);
        kept.sync();
        ASSERT_EQ(kept.status(), QSettings::NoError);
    }
    TestProcess process(QStringLiteral(QV_WIZARD_BINARY));
    process.setEnvironment(
        {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("XDG_CONFIG_HOME=") + config.path()});
    ASSERT_TRUE(process.start({QStringLiteral("--demo"), QStringLiteral("--hum-access"), QStringLiteral("two")}));
    EXPECT_TRUE(process.waitForSignalsCaught({SIGTERM}, 15000));
    process.sendSignal(SIGTERM);
    const ProcessResult result = process.finish(15000);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    const QSettings kept(file, QSettings::IniFormat);
    EXPECT_EQ(kept.value(QStringLiteral("Scanning/method")).toString(), QStringLiteral("off"));
    EXPECT_EQ(kept.value(QStringLiteral("Scanning/byHum")).toString(), QStringLiteral("false"));
    EXPECT_TRUE(kept.contains(QStringLiteral("Main Window")));
}

// --demo with hum access: the simulated device is quiet (its readings stay at the quiet level), so
// that its hums are those of F9 held. Hum access runs the readings from the welcome page on.
TEST(CommandLine, TheDemoWithHumAccessStreamsQuietReadings) {
    const QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    TestProcess process(QStringLiteral(QV_WIZARD_BINARY));
    process.setEnvironment(
        {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("XDG_CONFIG_HOME=") + config.path()});
    ASSERT_TRUE(process.start({QStringLiteral("--demo"), QStringLiteral("--hum-access"), QStringLiteral("one"),
                               QStringLiteral("--verbose")}));
    const std::string prefix = "Have a reading of ";
    std::vector<double> readings;
    for (int lines = 0; readings.size() < 40 && lines < 5000; ++lines) {
        const std::string line = process.readLine(20000);
        if (line.empty())
            break;
        if (line.rfind(prefix, 0) == 0)
            readings.push_back(std::stod(line.substr(prefix.size())));
    }
    process.sendSignal(SIGTERM);
    const ProcessResult result = process.finish(15000);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_EQ(readings.size(), 40u) << "the readings ran from the start";
    // The quiet level and its noise, well below the demo's wave (which starts at its centre, 0.5).
    for (double reading : readings)
        EXPECT_LT(reading, 0.3) << reading;
}
