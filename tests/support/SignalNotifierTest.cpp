#include "SignalNotifier.h"
#include "EventWait.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs the event loop until the condition holds. The bound only keeps a broken notifier from
// hanging the test; a working one delivers on the first pass.
bool processEventsUntil(const std::function<bool()>& condition) {
    return waitUntil(condition, std::chrono::seconds(20));
}

// What a notifier delivered, and on which thread.
struct Deliveries {
    std::vector<int> numbers;
    std::vector<QThread*> threads;

    void listenTo(SignalNotifier& notifier) {
        QObject::connect(&notifier, &SignalNotifier::received, [this](int signalNumber) {
            numbers.push_back(signalNumber);
            threads.push_back(QThread::currentThread());
        });
    }
};

std::atomic<int> ownHandlerCalls{0};
void ownHandler(int) {
    ownHandlerCalls.fetch_add(1);
}

struct sigaction currentAction(int signalNumber) {
    struct sigaction action {};
    ::sigaction(signalNumber, nullptr, &action);
    return action;
}

// Puts back the handlers of the signals the tests use, so that the tests also pass one after
// another in one process.
class SignalNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < count; ++i)
            ::sigaction(used[i], nullptr, &_saved[i]);
        ownHandlerCalls.store(0);
    }
    void TearDown() override {
        for (int i = 0; i < count; ++i)
            ::sigaction(used[i], &_saved[i], nullptr);
    }

    static void install(int signalNumber, void (*handler)(int), int flags = 0) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = flags;
        ::sigaction(signalNumber, &action, nullptr);
    }

private:
    static constexpr int count = 5;
    static constexpr int used[count] = {SIGUSR1, SIGUSR2, SIGINT, SIGTERM, SIGHUP};
    struct sigaction _saved[count] {};
};

TEST_F(SignalNotifierTest, ASignalArrivesLaterOnTheThreadOfTheEventLoop) {
    SignalNotifier notifier({SIGUSR1});
    Deliveries got;
    got.listenTo(notifier);
    ASSERT_EQ(::raise(SIGUSR1), 0);
    // The handler only notes the signal; the Qt signal comes from the event loop.
    EXPECT_TRUE(got.numbers.empty());
    ASSERT_TRUE(processEventsUntil([&] { return !got.numbers.empty(); }));
    EXPECT_EQ(got.numbers, std::vector<int>{SIGUSR1});
    EXPECT_EQ(got.threads.front(), QCoreApplication::instance()->thread());
}

TEST_F(SignalNotifierTest, SignalsRaisedBeforeTheLoopRunsArriveEachInTheirOrder) {
    SignalNotifier notifier({SIGUSR1, SIGUSR2});
    Deliveries got;
    got.listenTo(notifier);
    const std::vector<int> raised = {SIGUSR1, SIGUSR2, SIGUSR1};
    for (int signalNumber : raised)
        ASSERT_EQ(::raise(signalNumber), 0);
    ASSERT_TRUE(processEventsUntil([&] { return got.numbers.size() >= raised.size(); }));
    EXPECT_EQ(got.numbers, raised);
}

TEST_F(SignalNotifierTest, ByDefaultItTakesInterruptAndTermination) {
    install(SIGHUP, ownHandler);
    SignalNotifier notifier;
    Deliveries got;
    got.listenTo(notifier);
    // Without its handler in place either signal would end this test program.
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(processEventsUntil([&] { return got.numbers.size() >= 2; }));
    EXPECT_EQ(got.numbers, (std::vector<int>{SIGINT, SIGTERM}));
    EXPECT_EQ(currentAction(SIGHUP).sa_handler, &ownHandler);
}

TEST_F(SignalNotifierTest, ASignalThatIsRaisedOnAnotherThreadArrivesOnTheLoopsThread) {
    SignalNotifier notifier({SIGUSR1});
    Deliveries got;
    got.listenTo(notifier);
    std::thread raiser([] { ::pthread_kill(::pthread_self(), SIGUSR1); });
    raiser.join();
    ASSERT_TRUE(processEventsUntil([&] { return !got.numbers.empty(); }));
    EXPECT_EQ(got.numbers, std::vector<int>{SIGUSR1});
    EXPECT_EQ(got.threads.front(), QCoreApplication::instance()->thread());
}

TEST_F(SignalNotifierTest, ItLeavesSignalsItWasNotGivenAlone) {
    install(SIGUSR2, ownHandler);
    SignalNotifier notifier({SIGUSR1});
    Deliveries got;
    got.listenTo(notifier);
    EXPECT_EQ(currentAction(SIGUSR2).sa_handler, &ownHandler);
    ASSERT_EQ(::raise(SIGUSR2), 0);
    EXPECT_EQ(ownHandlerCalls.load(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(got.numbers.empty());
}

TEST_F(SignalNotifierTest, WhenItGoesThePreviousHandlersComeBack) {
    install(SIGUSR1, ownHandler, SA_NODEFER);
    install(SIGUSR2, SIG_IGN);
    {
        SignalNotifier notifier({SIGUSR1, SIGUSR2});
        EXPECT_NE(currentAction(SIGUSR1).sa_handler, &ownHandler);
        EXPECT_NE(currentAction(SIGUSR2).sa_handler, SIG_IGN);
    }
    const struct sigaction usr1 = currentAction(SIGUSR1);
    EXPECT_EQ(usr1.sa_handler, &ownHandler);
    EXPECT_NE(usr1.sa_flags & SA_NODEFER, 0);
    EXPECT_EQ(currentAction(SIGUSR2).sa_handler, SIG_IGN);
    ASSERT_EQ(::raise(SIGUSR1), 0);
    EXPECT_EQ(ownHandlerCalls.load(), 1);
}

TEST_F(SignalNotifierTest, ANewNotifierWorksAfterTheOneBeforeIsGone) {
    {
        SignalNotifier first({SIGUSR1});
        ASSERT_EQ(::raise(SIGUSR1), 0); // left unread in the first one's pipe
    }
    SignalNotifier second({SIGUSR2});
    Deliveries got;
    got.listenTo(second);
    ASSERT_EQ(::raise(SIGUSR2), 0);
    ASSERT_TRUE(processEventsUntil([&] { return !got.numbers.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(got.numbers, std::vector<int>{SIGUSR2});
}

// How many bytes a pipe of this system holds before a write would wait.
int pipeCapacity() {
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const int size = ::fcntl(fds[0], F_GETPIPE_SZ);
    ::close(fds[0]);
    ::close(fds[1]);
    return size;
}

// More signals than the pipe holds before the loop reads any: the handler must neither wait for
// room (the program would hang in it) nor leave the failed write's errno to the code it
// interrupted. The notifier goes on working.
TEST_F(SignalNotifierTest, AFullPipeNeitherStopsTheHandlerNorChangesErrno) {
    const int capacity = pipeCapacity();
    ASSERT_GT(capacity, 0);
    SignalNotifier notifier({SIGUSR1});
    Deliveries got;
    got.listenTo(notifier);
    for (int i = 0; i < capacity + 16; ++i)
        ::raise(SIGUSR1);
    errno = EDOM;
    ::raise(SIGUSR1);
    EXPECT_EQ(errno, EDOM);

    ASSERT_TRUE(processEventsUntil([&] { return !got.numbers.empty(); }));
    const size_t delivered = got.numbers.size();
    EXPECT_LE(delivered, static_cast<size_t>(capacity));
    ASSERT_EQ(::raise(SIGUSR1), 0);
    ASSERT_TRUE(processEventsUntil([&] { return got.numbers.size() > delivered; }));
    EXPECT_EQ(got.numbers.size(), delivered + 1);
}

} // namespace
