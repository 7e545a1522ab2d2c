/*
 * Starts a program with posix_spawnp, gathers its output from one or two pipes and turns its wait
 * status into a result. A successful start leaves a pid and the read ends behind; most waits then
 * go through waitUntil, which alternates between testing a condition and letting collect read a
 * little. Nothing reads in the background, so a program that fills its pipe stalls until a caller
 * waits here. A descriptor of -1 means closed or unused, and _reaped means the pid may already
 * belong to another process and must not be used again.
 */
#include "TestProcess.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace {

// Writes into the pipe until it takes no more, then makes it blocking again (the flag belongs to
// the pipe's open file, which the program shares). Returns the bytes written.
size_t fillPipe(int writeEnd) {
    const int flags = ::fcntl(writeEnd, F_GETFL);
    ::fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
    size_t filled = 0;
    const std::string block(4096, 'x');
    // A write of 4096 bytes enters a pipe whole or not at all, so the second pass, byte by byte,
    // takes up whatever room is left.
    for (size_t chunk : {block.size(), size_t{1}}) {
        ssize_t n;
        while ((n = ::write(writeEnd, block.data(), chunk)) > 0)
            filled += static_cast<size_t>(n);
    }
    ::fcntl(writeEnd, F_SETFL, flags);
    return filled;
}

// "PATH=/bin" gives "PATH"; an entry without an equals sign is returned whole, because substr
// accepts npos as the length.
std::string variableName(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// This process's environment with the additions put first and every variable they replace, or
// that is removed, left out.
std::vector<std::string> childEnvironment(const QStringList& additions, const QStringList& removals) {
    std::vector<std::string> entries;
    std::vector<std::string> dropped;
    for (const QString& addition : additions) {
        entries.push_back(addition.toStdString());
        dropped.push_back(variableName(entries.back()));
    }
    // Removals apply only to inherited variables: a name that is also among the additions still
    // reaches the program.
    for (const QString& name : removals)
        dropped.push_back(name.toStdString());
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = variableName(entry);
        bool left = false;
        for (const std::string& d : dropped)
            left = left || d == name;
        if (!left)
            entries.push_back(entry);
    }
    return entries;
}

// The pointers lead into the strings' own buffers, so the vector must outlive them and must not
// change afterwards. The closing null is how exec finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

TestProcess::TestProcess(QString program) : _program(std::move(program)) {}

TestProcess::~TestProcess() {
    // Killing alone would leave a zombie, hence the blocking reap after it.
    if (_pid > 0 && !_reaped) {
        ::kill(_pid, SIGKILL);
        reap(true);
    }
    closePipes();
}

ProcessResult TestProcess::run(const QString& program, const QStringList& arguments, int timeoutMs) {
    TestProcess process(program);
    if (!process.start(arguments))
        return {};
    return process.finish(timeoutMs);
}

bool TestProcess::start(const QStringList& arguments) {
    std::vector<std::string> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toStdString());
    return startBytes(bytes);
}

bool TestProcess::startBytes(const std::vector<std::string>& arguments) {
    if (_pid > 0)
        return false; // one run an object
    // Close-on-exec keeps the original pipe descriptors out of the program; the copies that dup2
    // makes as 1 and 2 lose the flag and stay open.
    int outPipe[2];
    int errPipe[2] = {-1, -1};
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return false;
    if (!_mergeError && ::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return false;
    }
    // This has to come before the spawn, so that the filler lies ahead of anything the program
    // writes.
    if (_fillOutput)
        _outputFill = fillPipe(outPipe[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, _mergeError ? outPipe[1] : errPipe[1], STDERR_FILENO);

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

    // With the wrapper {"nohup"}, program "/bin/x" and argument "a", argv becomes nohup, /bin/x,
    // a, and nohup is what gets executed. Without a wrapper the program itself is at the front.
    std::vector<std::string> argvStorage = _wrapper;
    argvStorage.push_back(QFile::encodeName(_program).toStdString());
    argvStorage.insert(argvStorage.end(), arguments.begin(), arguments.end());
    const std::string executable = argvStorage.front();
    std::vector<char*> argv = pointersTo(argvStorage);
    std::vector<std::string> envStorage = childEnvironment(_additions, _removals);
    std::vector<char*> envp = pointersTo(envStorage);

    const int spawned =
        posix_spawnp(&_pid, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(outPipe[1]);
    // End of file reaches the read ends only when no write end is open any more, so this side must
    // not keep its copies; collect would otherwise never see the streams end.
    if (errPipe[1] >= 0)
        ::close(errPipe[1]);
    _outFd = outPipe[0];
    _errFd = errPipe[0];
    // The pid is unspecified after a failed spawn. Resetting it keeps the other methods from
    // signalling or waiting for a stranger.
    if (spawned != 0) {
        _pid = -1;
        closePipes();
        return false;
    }
    return true;
}

bool TestProcess::collect(int waitMs) {
    pollfd fds[2];
    nfds_t count = 0;
    for (int fd : {_outFd, _errFd})
        if (fd >= 0)
            fds[count++] = pollfd{fd, POLLIN, 0};
    if (count == 0)
        return false;
    // A time-out or an interrupted poll says nothing about the end of the streams, so the caller
    // is told to go on.
    if (::poll(fds, count, waitMs) <= 0)
        return true;
    for (nfds_t i = 0; i < count; ++i) {
        // A closed pipe may report POLLHUP without POLLIN; it still has to be read, since the read
        // returning 0 is what closes the descriptor below.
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

bool TestProcess::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        // The short wait of 20 ms lets the deadline and the condition be looked at again even
        // while the program is silent.
        if (!collect(20)) {
            // No more output can come; wait only for the program itself to end.
            if (_pid <= 0 || reap(false))
                return done();
            ::poll(nullptr, 0, 5);
        }
    }
    return true;
}

bool TestProcess::reap(bool block) {
    if (_reaped || _pid <= 0)
        return _reaped;
    int status = 0;
    pid_t r;
    do {
        // With WNOHANG the result is 0 while the program runs, which leaves _reaped false. The
        // status can be fetched only once, so it is kept in _status.
        r = ::waitpid(_pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == _pid) {
        _reaped = true;
        _status = status;
    }
    return _reaped;
}

void TestProcess::closePipes() {
    for (int* fd : {&_outFd, &_errFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool TestProcess::waitForOutputLines(int lines, int timeoutMs) {
    return waitUntil([&] { return _out.count('\n') >= lines; }, timeoutMs);
}

bool TestProcess::waitForErrorText(const QByteArray& text, int timeoutMs) {
    return waitUntil([&] { return _err.contains(text); }, timeoutMs);
}

std::string TestProcess::readLine(int timeoutMs) {
    // An empty line and a failed wait both give an empty string. Text after the last line feed is
    // not handed out here, and with a filled pipe the first line starts with the filler.
    if (!waitUntil([&] { return _out.indexOf('\n', _lineStart) >= 0; }, timeoutMs))
        return {};
    const qsizetype end = _out.indexOf('\n', _lineStart);
    std::string line = _out.mid(_lineStart, end - _lineStart).toStdString();
    // For "ab\ncd\n" the first call finds the line feed at 2, returns "ab" and moves the start to
    // 3, where "cd" begins.
    _lineStart = end + 1;
    return line;
}

bool TestProcess::waitForExit(int timeoutMs) {
    // Requiring both streams to be at their end first means that all the output is in before this
    // reports success.
    return waitUntil([&] { return _outFd < 0 && _errFd < 0 && reap(false); }, timeoutMs);
}

std::optional<uint64_t> TestProcess::signalMask(const char* field) const {
    if (_pid <= 0 || _reaped)
        return std::nullopt;
    std::ifstream status("/proc/" + std::to_string(_pid) + "/status");
    const std::string prefix = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line)) {
        // The value follows a tab, which strtoull skips, and is written in hexadecimal.
        if (line.rfind(prefix, 0) == 0)
            return std::strtoull(line.c_str() + prefix.size(), nullptr, 16);
    }
    return std::nullopt;
}

bool TestProcess::waitForSignalsCaught(std::initializer_list<int> signalNumbers, int timeoutMs) {
    uint64_t wanted = 0;
    // Signal 15 sets bit 14, 0x4000. The 64-bit one is needed for signal numbers above 32.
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

void TestProcess::closeOutput() {
    if (_outFd >= 0)
        ::close(_outFd);
    // Marked as closed, the stream counts as ended, so waitForExit no longer waits for it.
    _outFd = -1;
}

void TestProcess::sendSignal(int signalNumber) {
    if (_pid > 0 && !_reaped)
        ::kill(_pid, signalNumber);
}

ProcessResult TestProcess::finish(int timeoutMs) {
    ProcessResult result;
    if (_pid <= 0)
        return result;
    // Both streams end when the program exits (unless something it started still holds them).
    if (!waitForExit(timeoutMs)) {
        // The wait can also fail because a descendant holds a pipe after the program has ended;
        // then nothing is killed, and the real exit status is reported without timedOut.
        if (!reap(false)) {
            ::kill(_pid, SIGKILL);
            _killed = true;
        }
        closePipes();
    }
    // After a kill this waits for the death to be recorded, so that _status is set before it is
    // decoded.
    reap(true);
    result.finished = !_killed && WIFEXITED(_status);
    result.exitCode = result.finished ? WEXITSTATUS(_status) : -1;
    result.signalNumber = WIFSIGNALED(_status) ? WTERMSIG(_status) : 0;
    result.timedOut = _killed;
    result.out = _out;
    result.err = _err;
    return result;
}
