/*
 * Runs the command-line executable found at the compiled-in path QV_CLI_PATH. Each helper makes
 * one process, starts it and waits for its end; if the start fails, the two longer helpers return
 * a default-constructed CliResult.
 */
#include "CliProcess.h"

QString CliProcess::executable() {
    return QStringLiteral(QV_CLI_PATH);
}

CliResult CliProcess::run(const QStringList& arguments, int timeoutMs) {
    return TestProcess::run(executable(), arguments, timeoutMs);
}

CliResult CliProcess::runWithEnvironment(const QStringList& arguments, const QStringList& environment) {
    CliProcess process;
    process.setEnvironment(environment);
    if (!process.start(arguments))
        return {};
    return process.finish();
}

CliResult CliProcess::runBytes(const std::vector<std::string>& arguments) {
    CliProcess process;
    if (!process.startBytes(arguments))
        return {};
    return process.finish();
}
