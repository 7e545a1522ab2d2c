/*
 * Runs the setup-access command of the CLI with raised rights through pkexec and reports how it
 * went. fix() returns at once and the outcome comes later through the finished signal. A non-null
 * _process marks a run in progress, and a second fix() during it is ignored. Both process handlers
 * clear _process before they emit, so a receiver can call fix() again. Without a usable pkexec the
 * result is needsTerminal, for which sudoCommand() gives the line to type.
 */
#include "AccessFixer.h"

#include "DiagnosticLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

AccessFixer::AccessFixer(QObject* parent) : QObject(parent), _pkexec(systemPkexec()), _cli(defaultCli()) {}

AccessFixer::~AccessFixer() {
    // A password dialog still open when the window closes is left to the desktop; the child is
    // not waited for.
    if (_process) {
        // Disconnected first, because kill() and the wait would otherwise run the finished handler
        // on an object being destroyed.
        _process->disconnect(this);
        _process->kill();
        _process->waitForFinished(1000);
    }
}

void AccessFixer::setPrograms(QString pkexec, QString cli) {
    _pkexec = std::move(pkexec);
    _cli = std::move(cli);
}

QString AccessFixer::systemPkexec() {
    // The first executable path wins. An empty result makes fix() take the needsTerminal route.
    for (const char* path : {"/usr/bin/pkexec", "/bin/pkexec"})
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    return {};
}

QString AccessFixer::defaultCli() {
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {here + QStringLiteral("/quorvellane-cli"), here + QStringLiteral("/../cli/quorvellane-cli")}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    // The fallback is returned without a check that it exists.
    return QStringLiteral("/usr/bin/quorvellane-cli");
}

QString AccessFixer::sudoCommand(const QString& node) const {
    // The installed program is found by name; any other by its full path.
    const QString cli =
        _cli == QStringLiteral("/usr/bin/quorvellane-cli") ? QStringLiteral("quorvellane-cli") : _cli;
    // Both values go in with one arg() call, so a "%2" inside the CLI path is not replaced by the
    // node.
    return QStringLiteral("sudo %1 setup-access --port %2").arg(cli, node);
}

bool AccessFixer::isRunning() const {
    return _process != nullptr;
}

void AccessFixer::fix(const QString& node) {
    if (_process)
        return;
    if (_pkexec.isEmpty()) {
        DiagnosticLog::line("No pkexec on this computer; showing the sudo command.");
        // Emitted from the event loop, so finished arrives after fix() has returned here too.
        QTimer::singleShot(0, this, [this] { emit finished(Result::needsTerminal, {}); });
        return;
    }
    _process = new QProcess(this);
    _process->setProgram(_pkexec);
    // Each argument as it is: the node's name never passes through a shell.
    _process->setArguments({_cli, QStringLiteral("setup-access"), QStringLiteral("--port"), node});
    _process->setProcessChannelMode(QProcess::SeparateChannels);
    DiagnosticLog::line("Running " + _pkexec.toStdString() + " " + _cli.toStdString() +
                        " setup-access --port " + node.toStdString());
    connect(_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        QProcess* process = std::exchange(_process, nullptr);
        const QString output = QString::fromLocal8Bit(process->readAllStandardError()) +
                               QString::fromLocal8Bit(process->readAllStandardOutput());
        // The process is still emitting its signal here, so it must not be deleted directly.
        process->deleteLater();
        DiagnosticLog::line("setup-access ended with status " + std::to_string(code));
        // The exit status comes first, since the code means nothing after a crash. pkexec itself
        // ends with 126 when the password dialog is dismissed and 127 when authorization fails.
        if (status != QProcess::NormalExit)
            emit finished(Result::failed, output);
        else if (code == 0)
            emit finished(Result::fixed, output);
        else if (code == 126 || code == 127)
            emit finished(Result::needsTerminal, output);
        else
            emit finished(Result::failed, output);
    });
    // A process that fails to start never emits finished, so that case is reported here. Other
    // errors, such as a crash, are left to the finished handler.
    connect(_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || !_process)
            return;
        QProcess* process = std::exchange(_process, nullptr);
        process->deleteLater();
        DiagnosticLog::line("pkexec could not be started.");
        emit finished(Result::needsTerminal, {});
    });
    _process->start();
}
