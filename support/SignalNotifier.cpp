#include "SignalNotifier.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <utility>

namespace {

// The handler may run on any thread at any moment, so the write end it uses is an atomic (lock-free,
// hence safe in a handler); it holds -1 whenever no notifier exists.
int pipeFds[2] = {-1, -1};
std::atomic<int> handlerFd{-1};
std::map<int, struct sigaction> previousActions;

void onSignal(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe means enough signals are already waiting; dropping this one loses nothing.
    const int fd = handlerFd.load();
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

bool makePipe(int fds[2]) {
    if (::pipe(fds) != 0)
        return false;
    for (int i = 0; i < 2; ++i) {
        ::fcntl(fds[i], F_SETFD, FD_CLOEXEC);
        ::fcntl(fds[i], F_SETFL, ::fcntl(fds[i], F_GETFL) | O_NONBLOCK);
    }
    return true;
}

} // namespace

SignalNotifier::SignalNotifier(std::vector<int> signalNumbers, QObject* parent)
    : QObject(parent), _signalNumbers(std::move(signalNumbers)) {
    Q_ASSERT(pipeFds[0] < 0);
    if (!makePipe(pipeFds))
        return;
    _notifier = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
    QObject::connect(_notifier.get(), &QSocketNotifier::activated, this, &SignalNotifier::readPipe);
    handlerFd.store(pipeFds[1]);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : _signalNumbers)
        sigaction(signalNumber, &action, &previousActions[signalNumber]);
}

SignalNotifier::~SignalNotifier() {
    if (pipeFds[0] < 0)
        return;
    for (int signalNumber : _signalNumbers)
        sigaction(signalNumber, &previousActions[signalNumber], nullptr);
    previousActions.clear();
    handlerFd.store(-1);
    _notifier.reset();
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void SignalNotifier::readPipe() {
    unsigned char byte = 0;
    while (::read(pipeFds[0], &byte, 1) == 1)
        emit received(byte);
}
