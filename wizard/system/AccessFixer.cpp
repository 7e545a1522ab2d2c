/*
 * Runs a command as root through pkexec in a child process and reports how it ended through
 * finished(), without blocking the GUI thread. fix() starts the child with both its outputs on one
 * pipe; readOutput() collects them until the pipe ends, then reap() fetches the exit status,
 * called again by a timer while the child is still ending, and end() emits the result. A positive
 * _child marks a command under way. letGo() breaks off this path and leaves the child to a
 * detached thread.
 */
#include "AccessFixer.h"

#include "DiagnosticLog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

AccessFixer::AccessFixer(QObject* parent)
    : QObject(parent), _pkexec(systemPkexec()), _cli(defaultCli()), _sudo(systemSudo()),
      _signal([](pid_t child, int signal) { return ::kill(child, signal); }) {
    _reaper = new QTimer(this);
    _reaper->setInterval(50);
    connect(_reaper, &QTimer::timeout, this, &AccessFixer::reap);
}

AccessFixer::~AccessFixer() {
    letGo();
}

void AccessFixer::letGo() {
    // The notifier goes before its descriptor is closed, as the system may give the same number to
    // another file.
    if (_notifier) {
        _notifier->setEnabled(false);
        delete _notifier;
        _notifier = nullptr;
    }
    if (_output >= 0) {
        ::close(_output);
        _output = -1;
    }
    // A later tick would call reap() with _child at -1, and waitpid() takes -1 to mean any child
    // of the process.
    _reaper->stop();
    if (_child <= 0)
        return;
    const pid_t child = std::exchange(_child, -1);
    // A password dialog still open goes with it; a command already running as root refuses.
    if (_signal(child, SIGTERM) != 0)
        DiagnosticLog::line("setup-access could not be stopped (" + std::string(std::strerror(errno)) +
                            "); it ends on its own.");
    reapInBackground(child, _signal);
}

void AccessFixer::reapInBackground(pid_t child, const SignalStep& signal) {
    // The thread works on copies, as the fixer may be destroyed long before the child ends.
    std::thread([child, signal] {
        using namespace std::chrono_literals;
        int status = 0;
        // Forty rounds of 50 ms give the child about two seconds to end after SIGTERM.
        for (int i = 0; i < 40; ++i) {
            const pid_t done = ::waitpid(child, &status, WNOHANG);
            if (done == child || (done < 0 && errno != EINTR))
                return;
            std::this_thread::sleep_for(50ms);
        }
        // The number still belongs to the child, since the system frees it only once waitpid() has
        // collected it. If the signal is refused, the loop below waits until the child ends by
        // itself.
        signal(child, SIGKILL);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

void AccessFixer::setSignalStep(SignalStep signal) {
    _signal = std::move(signal);
}

void AccessFixer::setPrograms(QString pkexec, QString cli) {
    _pkexec = std::move(pkexec);
    _cli = std::move(cli);
}

void AccessFixer::setSudo(QString sudo) {
    _sudo = std::move(sudo);
}

namespace {

// The first of these that is an executable file, or none.
QString executableOf(std::initializer_list<const char*> paths) {
    for (const char* path : paths)
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    return {};
}

} // namespace

QString AccessFixer::systemPkexec() {
    return executableOf({"/usr/bin/pkexec", "/bin/pkexec"});
}

QString AccessFixer::systemSudo() {
    return executableOf({"/usr/bin/sudo", "/bin/sudo"});
}

QString AccessFixer::defaultCli() {
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {here + QStringLiteral("/quorvellane-cli"), here + QStringLiteral("/../cli/quorvellane-cli")}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return QStringLiteral("/usr/bin/quorvellane-cli");
}

QString AccessFixer::shellWord(const QString& text) {
    static const QString safe = QStringLiteral("/._-+:=,@%");
    bool plain = !text.isEmpty();
    for (const QChar c : text)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
              safe.contains(c)))
            plain = false;
    if (plain)
        return text;
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'. An empty text becomes '' and so stays a word.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

QString AccessFixer::terminalCommand(const QString& node) const {
    // The installed program is found by name; any other by its full path.
    const QString cli =
        _cli == QStringLiteral("/usr/bin/quorvellane-cli") ? QStringLiteral("quorvellane-cli") : _cli;
    // Both words go in through one arg() call, so a %1 or %2 inside the path is not replaced in
    // turn.
    const QString command =
        QStringLiteral("%1 setup-access --port %2").arg(shellWord(cli), shellWord(node));
    // su runs its command through root's shell: the whole command is one word of its own.
    return _sudo.isEmpty() ? QStringLiteral("su -c ") + shellWord(command) : QStringLiteral("sudo ") + command;
}

bool AccessFixer::isRunning() const {
    return _child > 0;
}

void AccessFixer::fix(const QString& node) {
    if (isRunning())
        return;
    if (_pkexec.isEmpty()) {
        DiagnosticLog::line("No pkexec on this computer; showing the sudo command.");
        // Emitted from the event loop, after fix() has returned, so the caller gets its answer the
        // same way as from a command that ran.
        QTimer::singleShot(0, this, [this] { emit finished(Result::needsTerminal, {}); });
        return;
    }
    // Each argument as it is: the node's name never passes through a shell.
    const std::vector<std::string> words = {_pkexec.toStdString(), _cli.toStdString(), "setup-access",
                                            "--port", node.toStdString()};
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    DiagnosticLog::line("Running " + words[0] + " " + words[1] + " setup-access --port " + words[4]);

    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        DiagnosticLog::line("No pipe for the access set-up.");
        QTimer::singleShot(0, this, [this] { emit finished(Result::needsTerminal, {}); });
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // dup2 clears close-on-exec on the copies, so the command keeps its two outputs while the
    // pipe's own descriptors close.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    pid_t child = -1;
    // pkexec needs the session's environment to find the desktop's authentication agent.
    const int spawned = ::posix_spawn(&child, argv.front(), &actions, nullptr, argv.data(), environ);
    // The parent's write end has to be closed as well: while one stays open, the read end never
    // reports the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        DiagnosticLog::line("pkexec could not be started.");
        QTimer::singleShot(0, this, [this] { emit finished(Result::needsTerminal, {}); });
        return;
    }
    _child = child;
    _output = pipeEnds[0];
    _printed.clear();
    ::fcntl(_output, F_SETFL, ::fcntl(_output, F_GETFL) | O_NONBLOCK);
    _notifier = new QSocketNotifier(_output, QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &AccessFixer::readOutput);
}

void AccessFixer::readOutput() {
    char buffer[4096];
    // Reads until the pipe is empty for now, which relies on the non-blocking mode set in fix();
    // otherwise the last read would hold up the GUI thread.
    for (;;) {
        const ssize_t n = ::read(_output, buffer, sizeof buffer);
        // Output past the limit is still read and dropped, so the child does not stall on a full
        // pipe.
        if (n > 0) {
            // What a failure shows is short; a runaway output is not kept whole.
            if (_printed.size() < 64 * 1024)
                _printed.append(buffer, static_cast<qsizetype>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        break; // the end of its output (or an error): the command is ending
    }
    _notifier->setEnabled(false);
    // This runs inside the notifier's own signal, so it cannot be deleted on the spot.
    _notifier->deleteLater();
    _notifier = nullptr;
    ::close(_output);
    _output = -1;
    reap();
}

void AccessFixer::reap() {
    int status = 0;
    const pid_t done = ::waitpid(_child, &status, WNOHANG);
    if (done == 0) {
        // Its output is closed, its exit follows in a moment.
        if (!_reaper->isActive())
            _reaper->start();
        return;
    }
    _reaper->stop();
    // Cleared before finished() goes out, so a slot may call fix() again straight away.
    _child = -1;
    // A child killed by a signal has no exit code; it counts as -1 and so as failed.
    const int code = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    DiagnosticLog::line("setup-access ended with status " + std::to_string(code));
    if (code == 0)
        end(Result::fixed);
    else if (code == 126 || code == 127)
        end(Result::needsTerminal);
    else
        end(Result::failed);
}

void AccessFixer::end(Result result) {
    const QString output = QString::fromLocal8Bit(_printed);
    _printed.clear();
    emit finished(result, output);
}
