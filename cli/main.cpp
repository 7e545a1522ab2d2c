// quorvellane-cli: the wizard's work without the window, for helpers who set up several devices
// or a device on a machine without a screen.
#include "CliArgumentParser.h"
#include "CliRunner.h"

#include <QCoreApplication>

#include <cstdio>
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

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("quorvellane-cli");
    CliRunner runner(*parsed.options);
    return runner.exec();
}
