// quorvellane-cli: the wizard's work without the window, for helpers who set up several devices
// or a device on a machine without a screen.
#include "CliArgumentParser.h"
#include "CliRunner.h"
#include "DiagnosticLog.h"
#include "SetupAccess.h"
#include "SheetCommand.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int usageErrorStatus = 2;

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CliParseResult parsed = CliArgumentParser::parse(arguments);
    if (!parsed.options) {
        const std::string text = "quorvellane-cli: " + parsed.error + "\n\n" + CliArgumentParser::usageText();
        std::fputs(text.c_str(), stderr);
        return usageErrorStatus;
    }
    if (parsed.options->command == CliOptions::Command::help) {
        std::fputs(CliArgumentParser::usageText().c_str(), stdout);
        return 0;
    }
    if (parsed.options->command == CliOptions::Command::version) {
        std::fputs("quorvellane-cli " QV_VERSION "\n", stdout);
        return 0;
    }
    if (parsed.options->command == CliOptions::Command::setupAccess) {
        // Run as root, with no event loop: the real system only, whatever the environment says.
        DiagnosticLog::setDetailed(parsed.options->verbose);
        if (parsed.options->verbose)
            DiagnosticLog::setSink([](const std::string& line) { std::cerr << line << std::endl; });
        else
            DiagnosticLog::setSink(DiagnosticLog::discard());
        SetupAccessRequest request;
        request.port = parsed.options->port;
        request.dryRun = parsed.options->dryRun;
        return runSetupAccess(request, SetupAccessSystem::real(), std::cout, std::cerr);
    }
    if (parsed.options->command == CliOptions::Command::sheet) {
        // Needs fonts but no event loop and no display.
        DiagnosticLog::setSink(DiagnosticLog::discard());
        return runSheet(*parsed.options, argc, argv, std::cerr);
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("quorvellane-cli");
    CliRunner runner(*parsed.options);
    return runner.exec();
}
