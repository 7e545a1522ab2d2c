// The wizard's command line: flags it knows, usage errors, and a helpful word without a display.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

Outcome run(const QStringList& arguments,
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QV_WIZARD_BINARY), arguments);
    Outcome outcome;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

} // namespace

TEST(CommandLine, UsageErrorsExitWithTwoAndShowTheUsage) {
    const QStringList cases[] = {
        {QStringLiteral("--bogus")},
        {QStringLiteral("--port")},
        {QStringLiteral("stray")},
        {QStringLiteral("--demo"), QStringLiteral("--port"), QStringLiteral("/dev/null")},
        {QStringLiteral("--demo"), QStringLiteral("--dev-dir"), QStringLiteral("/tmp")}};
    for (const QStringList& args : cases) {
        const Outcome o = run(args);
        EXPECT_EQ(o.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("--dev-dir"))) << o.err.toStdString(); // the usage text
    }
}

TEST(CommandLine, HelpListsTheFlags) {
    const Outcome o = run({QStringLiteral("--help")});
    EXPECT_EQ(o.code, 0);
    for (const char* flag : {"--demo", "--port", "--dev-dir"})
        EXPECT_TRUE(o.out.contains(QLatin1String(flag))) << flag;
}

TEST(CommandLine, WithoutADisplayItSaysWhatToDoInsteadOfCrashing) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const Outcome o = run({QStringLiteral("--demo")}, env);
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.err.contains(QStringLiteral("xvfb-run"))) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen")));
}

TEST(CommandLine, TheDemoRunsAndATerminationSignalGoesThroughTheShutDown) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral(QV_TEST_CONFIG_HOME));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QV_WIZARD_BINARY), {QStringLiteral("--demo")});
    ASSERT_TRUE(process.waitForStarted(10000));
    // Still running after a while: the window is up and waits for the user.
    EXPECT_FALSE(process.waitForFinished(1500));
    process.terminate(); // SIGTERM
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("I'm being told to go now.")));
    EXPECT_TRUE(out.endsWith(QStringLiteral("Farewell\n"))) << out.toStdString();
}
