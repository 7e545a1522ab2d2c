#pragma once

#include "TestProcess.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// What a finished run of quorvellane-cli left behind.
using CliResult = ProcessResult;

// Runs the real quorvellane-cli executable, as a person or a script would (see TestProcess).
class CliProcess : public TestProcess {
public:
    CliProcess() : TestProcess(executable()) {}

    static QString executable();

    // Starts the program and waits for it to end.
    static CliResult run(const QStringList& arguments, int timeoutMs = 60000);
    // The same with environment variables added to (or replacing those of) this process's,
    // each given as "NAME=value".
    static CliResult runWithEnvironment(const QStringList& arguments, const QStringList& environment);
    // The same with the arguments as bytes, for file names that are not UTF-8.
    static CliResult runBytes(const std::vector<std::string>& arguments);
};
