#include "LineClient.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

namespace {

// quorvellane-sim run as a child process, its standard output read through a pipe.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args) {
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), QV_SIM_PATH);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, QV_SIM_PATH, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
    }
    ~SimProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
    }

    // The next line of its output, or empty when none comes within the time limit.
    std::string readLine(std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (true) {
            const auto nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return {};
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return {};
            char chunk[256];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // The exit status, or -1 when it did not exit within the time limit.
    int waitExit(std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    void signal(int sig) const { ::kill(pid_, sig); }

    std::string remainingOutput() {
        std::string all = buffer_;
        char chunk[256];
        ssize_t n;
        while ((n = ::read(out_, chunk, sizeof chunk)) > 0)
            all.append(chunk, static_cast<size_t>(n));
        return all;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    std::string buffer_;
};

bool linkExists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

} // namespace

TEST(QuorvellaneSim, ServesUntilInterruptedAndRemovesItsLink) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        SimProcess sim({});
        const std::string slave = sim.readLine();
        const std::string link = sim.readLine();
        ASSERT_FALSE(slave.empty());
        ASSERT_FALSE(link.empty());
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), slave);
        EXPECT_EQ(std::filesystem::path(link).filename().string().rfind("ttyACM", 0), 0u);
        {
            LineClient client(link);
            const auto answer = client.exchange(LineClient::query('v'));
            ASSERT_TRUE(answer);
            EXPECT_EQ(std::string(answer->begin() + 4, answer->end()).rfind("Quorvellane", 0), 0u);
        }
        sim.signal(sig);
        EXPECT_EQ(sim.waitExit(), 0);
        EXPECT_FALSE(linkExists(link));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(link).parent_path())); // its own temp dir
    }
}

TEST(QuorvellaneSim, FlagsShapeTheDevice) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv-sim-flags-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const struct {
        const char* name;
        std::vector<std::string> flags;
        uint8_t query;
        Bytes expectedPayload;
    } cases[] = {
        {"version",
         {"--version", "Quorvellane 9.9"},
         'v',
         Bytes{'Q', 'u', 'o', 'r', 'v', 'e', 'l', 'l', 'a', 'n', 'e', ' ', '9', '.', '9'}},
        {"link down", {"--link-down"}, 's', Bytes{0}},
        {"bluetooth", {"--bluetooth"}, 'x', Bytes{1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--dir", dir.string(), "--name", "ttyACM-flags"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        SimProcess sim(args);
        sim.readLine();
        const std::string link = sim.readLine();
        ASSERT_EQ(link, (dir / "ttyACM-flags").string());
        {
            LineClient client(link);
            const auto answer = client.exchange(LineClient::query(c.query));
            ASSERT_TRUE(answer);
            EXPECT_EQ(payloadOf(*answer), c.expectedPayload);
        }
        sim.signal(SIGINT);
        EXPECT_EQ(sim.waitExit(), 0);
        EXPECT_FALSE(linkExists(link));
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir)); // a chosen directory stays
    std::filesystem::remove_all(dir);
}

TEST(QuorvellaneSim, SilentFlagAnswersNothing) {
    SimProcess sim({"--silent"});
    sim.readLine();
    const std::string link = sim.readLine();
    ASSERT_FALSE(link.empty());
    {
        LineClient client(link);
        ASSERT_EQ(client.send(LineClient::query('v')), 4);
        EXPECT_TRUE(client.port().readData(4).empty());
    }
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.waitExit(), 0);
}

TEST(QuorvellaneSim, UsageErrorsExitWithTwoAndHelpWithZero) {
    const std::vector<std::string> bad[] = {{"--bogus"}, {"--dir"}, {"--name"}, {"--version"}, {"extra"}};
    for (const auto& args : bad) {
        SCOPED_TRACE(args[0]);
        SimProcess sim(args);
        EXPECT_EQ(sim.waitExit(), 2);
        EXPECT_TRUE(sim.remainingOutput().empty()); // no paths printed: nothing was started
    }
    SimProcess help({"--help"});
    EXPECT_EQ(help.waitExit(), 0);
    EXPECT_NE(help.remainingOutput().find("Usage: quorvellane-sim"), std::string::npos);
}
