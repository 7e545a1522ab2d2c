#include "CliRunner.h"

#include "BackupsCommand.h"
#include "CheckCommand.h"
#include "DiagnosticLog.h"
#include "DongleDiscovery.h"
#include "ListCommand.h"
#include "MonitorCommand.h"
#include "ProgramCommand.h"
#include "QuorvellaneSwitch.h"
#include "ReadCommand.h"
#include "SignalNotifier.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

std::unique_ptr<CliCommand> makeCommand(QuorvellaneSwitch& device, const CliOptions& options) {
    switch (options.command) {
    case CliOptions::Command::list:
        return std::make_unique<ListCommand>(device, options);
    case CliOptions::Command::read:
        return std::make_unique<ReadCommand>(device, options);
    case CliOptions::Command::program:
        return std::make_unique<ProgramCommand>(device, options);
    case CliOptions::Command::monitor:
        return std::make_unique<MonitorCommand>(device, options);
    case CliOptions::Command::check:
        return std::make_unique<CheckCommand>(device, options);
    case CliOptions::Command::backups:
        return std::make_unique<BackupsCommand>(device, options);
    case CliOptions::Command::help:
    case CliOptions::Command::version:
    case CliOptions::Command::setupAccess:
    case CliOptions::Command::sheet:
        break; // main() runs these itself and never gets here
    }
    return nullptr;
}

// A signal the process was started with ignored stays ignored: nohup starts a program with SIGHUP
// ignored so that it outlives the terminal, and that is what the person asked for.
bool ignoredAtStart(int signalNumber) {
    struct sigaction current {};
    return ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The signals that end a command the orderly way: Ctrl-C, a termination request, and the terminal
// (or the SSH connection) going away.
std::unique_ptr<SignalNotifier> makeSignalNotifier() {
    std::vector<int> signalNumbers{SIGINT, SIGTERM};
    if (!ignoredAtStart(SIGHUP))
        signalNumbers.push_back(SIGHUP);
    return std::make_unique<SignalNotifier>(std::move(signalNumbers));
}

void toStandardError(const std::string& line) {
    std::string text = line;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace

CliRunner::CliRunner(CliOptions options) : _options(std::move(options)) {
    // Standard output carries only the command's result.
    DiagnosticLog::setSink(_options.verbose ? DiagnosticLog::Sink(toStandardError)
                                            : DiagnosticLog::discard());
    // With --verbose every line, down to one per reading.
    DiagnosticLog::setDetailed(_options.verbose);
    // A reader that goes away (monitor piped into head) shows up as a failed write, which stops
    // the command cleanly, instead of killing the process in the middle of polling.
    std::signal(SIGPIPE, SIG_IGN);

    _signals = makeSignalNotifier();
    _device = std::make_unique<QuorvellaneSwitch>();
    // The parser has made both paths absolute, so list prints the full path of each dongle.
    if (_options.port)
        _device->setOnlyPort(*_options.port);
    else if (_options.devDir)
        _device->setDiscoveryDirectory(*_options.devDir, DongleDiscovery::defaultPrefix());
    // A script must not program (or read, or watch) one dongle of several by chance.
    _device->setRefuseSeveralDongles(true);
    _command = makeCommand(*_device, _options);
}

CliRunner::~CliRunner() {
    _device.reset();
    _command.reset();
    _signals.reset();
    DiagnosticLog::setSink({});
}

int CliRunner::exec() {
    if (!_command)
        return 0;
    QObject::connect(_command.get(), &CliCommand::finished, QCoreApplication::instance(),
                     [](int status) { QCoreApplication::exit(status); });
    QObject::connect(_signals.get(), &SignalNotifier::received, _command.get(), [this](int signalNumber) {
        if (!_command->hasFinished())
            _command->interrupt(signalNumber);
    });
    QTimer::singleShot(0, _command.get(), [this] { _command->start(); });
    return QCoreApplication::exec();
}
