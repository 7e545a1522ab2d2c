#include "CliProcess.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

QString CliProcess::executable() {
    return QStringLiteral(QV_CLI_PATH);
}

CliResult CliProcess::run(const QStringList& arguments, int timeoutMs) {
    CliProcess process;
    if (!process.start(arguments))
        return {};
    return process.finish(timeoutMs);
}

CliResult CliProcess::runBytes(const std::vector<std::string>& arguments) {
    CliProcess process;
    if (!process.startBytes(arguments))
        return {};
    return process.finish();
}

CliResult CliProcess::runWithEnvironment(const QStringList& arguments, const QStringList& environment) {
    CliProcess process;
    if (!process.start(arguments, environment))
        return {};
    return process.finish();
}

CliProcess::~CliProcess() {
    if (_pid > 0 && !_reaped) {
        ::kill(_pid, SIGKILL);
        reap(true);
    }
    closePipes();
}

bool CliProcess::start(const QStringList& arguments, const QStringList& environment) {
    std::vector<std::string> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toStdString());
    return startBytes(bytes, environment);
}

namespace {

// Writes into the pipe until it takes no more, then makes it blocking again (the flag belongs to
// the pipe's open file, which the program shares). Returns the bytes written.
size_t fillPipe(int writeEnd) {
    const int flags = ::fcntl(writeEnd, F_GETFL);
    ::fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
    size_t filled = 0;
    const std::string block(4096, 'x');
    for (size_t chunk : {block.size(), size_t{1}}) {
        ssize_t n;
        while ((n = ::write(writeEnd, block.data(), chunk)) > 0)
            filled += static_cast<size_t>(n);
    }
    ::fcntl(writeEnd, F_SETFL, flags);
    return filled;
}

} // namespace

bool CliProcess::startBytes(const std::vector<std::string>& arguments, const QStringList& environment) {
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return false;
    }
    if (_fillOutput)
        _outputFill = fillPipe(outPipe[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);

    // The child starts with the default handling of every signal and nothing blocked, whatever
    // this process changed.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> storage = _wrapper;
    storage.push_back(executable().toStdString());
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    const std::string program = storage.front();
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStorage;
    for (const QString& entry : environment)
        envStorage.push_back(entry.toStdString());
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const QString& added : environment)
            replaced = replaced || added.toStdString().substr(0, added.indexOf('=')) == name;
        if (!replaced)
            envStorage.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& s : envStorage)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    const int spawned = posix_spawnp(&_pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    _outFd = outPipe[0];
    _errFd = errPipe[0];
    if (spawned != 0) {
        _pid = -1;
        closePipes();
        return false;
    }
    return true;
}

bool CliProcess::collect(int waitMs) {
    pollfd fds[2];
    nfds_t count = 0;
    for (int fd : {_outFd, _errFd})
        if (fd >= 0)
            fds[count++] = pollfd{fd, POLLIN, 0};
    if (count == 0)
        return false;
    if (::poll(fds, count, waitMs) <= 0)
        return true;
    for (nfds_t i = 0; i < count; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        const bool isOut = fds[i].fd == _outFd;
        if (n > 0) {
            (isOut ? _out : _err).append(buffer, static_cast<qsizetype>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            ::close(fds[i].fd);
            (isOut ? _outFd : _errFd) = -1;
        }
    }
    return _outFd >= 0 || _errFd >= 0;
}

bool CliProcess::reap(bool block) {
    if (_reaped || _pid <= 0)
        return _reaped;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(_pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == _pid) {
        _reaped = true;
        _status = status;
    }
    return _reaped;
}

void CliProcess::closePipes() {
    for (int* fd : {&_outFd, &_errFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool CliProcess::waitForOutputLines(int lines, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (_out.count('\n') < lines) {
        if (deadline.hasExpired() || !collect(20))
            return _out.count('\n') >= lines;
    }
    return true;
}

bool CliProcess::waitForErrorText(const QByteArray& text, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!_err.contains(text)) {
        if (deadline.hasExpired() || !collect(20))
            return _err.contains(text);
    }
    return true;
}

std::optional<uint64_t> CliProcess::signalMask(const char* field) const {
    if (_pid <= 0 || _reaped)
        return std::nullopt;
    std::ifstream status("/proc/" + std::to_string(_pid) + "/status");
    const std::string prefix = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::strtoull(line.c_str() + prefix.size(), nullptr, 16);
    }
    return std::nullopt;
}

bool CliProcess::waitForSignalsCaught(std::initializer_list<int> signalNumbers, int timeoutMs) {
    uint64_t wanted = 0;
    for (int signalNumber : signalNumbers)
        wanted |= uint64_t{1} << (signalNumber - 1);
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const std::optional<uint64_t> caught = signalMask("SigCgt");
        if (caught && (*caught & wanted) == wanted)
            return true;
        if (deadline.hasExpired() || reap(false))
            return false;
        // A short pause without reading: a test may want the program's output left unread.
        ::poll(nullptr, 0, 5);
    }
}

void CliProcess::closeOutput() {
    if (_outFd >= 0)
        ::close(_outFd);
    _outFd = -1;
}

void CliProcess::sendSignal(int signalNumber) {
    if (_pid > 0 && !_reaped)
        ::kill(_pid, signalNumber);
}

CliResult CliProcess::finish(int timeoutMs) {
    CliResult result;
    QDeadlineTimer deadline(timeoutMs);
    // Both streams end when the program exits (nothing else holds their write ends).
    while (collect(20)) {
        if (deadline.hasExpired()) {
            ::kill(_pid, SIGKILL);
            reap(true);
            closePipes();
            result.out = _out;
            result.err = _err;
            return result;
        }
    }
    reap(true);
    result.finished = WIFEXITED(_status);
    result.exitCode = WIFEXITED(_status) ? WEXITSTATUS(_status) : -1;
    result.out = _out;
    result.err = _err;
    return result;
}
