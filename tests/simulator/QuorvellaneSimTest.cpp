/*
 * Runs the simulator program as a child process and uses it as a person at a shell would: through
 * its flags, its printed lines, signals and its exit code. It prints the slave path first and the
 * link second, and a client then opens the link. SIGINT and SIGTERM both end it with code 0 and
 * its link removed.
 */
#include "LineClient.h"
#include "TestProcess.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using Bytes = std::vector<uint8_t>;

namespace {

// How long the simulator may take to print a line or to end.
constexpr int simWaitMs = 5000;

const QString simPath = QStringLiteral(QV_SIM_PATH);

// Looks at the link itself, so a link left behind still counts even when the slave it points at is
// gone.
bool linkExists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

} // namespace

TEST(QuorvellaneSim, ServesUntilInterruptedAndRemovesItsLink) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        TestProcess sim(simPath);
        ASSERT_TRUE(sim.startBytes({}));
        // The order matters: the slave path comes on the first line, the link on the second.
        const std::string slave = sim.readLine(simWaitMs);
        const std::string link = sim.readLine(simWaitMs);
        ASSERT_FALSE(slave.empty());
        ASSERT_FALSE(link.empty());
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), slave);
        EXPECT_EQ(std::filesystem::path(link).filename().string().rfind("ttyACM", 0), 0u);
        {
            // The inner scope closes the port before the signal is sent.
            LineClient client(link);
            const auto answer = client.exchange(LineClient::query('v'));
            ASSERT_TRUE(answer);
            EXPECT_EQ(std::string(answer->begin() + 4, answer->end()).rfind("Quorvellane", 0), 0u);
        }
        sim.sendSignal(sig);
        const ProcessResult result = sim.finish(simWaitMs);
        EXPECT_EQ(result.exitCode, 0) << result.errText();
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
        // Added after --dir and --name, which are the same for each run.
        std::vector<std::string> flags;
        uint8_t query;
        Bytes expectedPayload;
    } cases[] = {
        {.name = "version",
         .flags = {"--version", "Quorvellane 9.9"},
         .query = 'v',
         .expectedPayload = Bytes{'Q', 'u', 'o', 'r', 'v', 'e', 'l', 'l', 'a', 'n', 'e', ' ', '9', '.', '9'}},
        {.name = "link down", .flags = {"--link-down"}, .query = 's', .expectedPayload = Bytes{0}},
        {.name = "bluetooth", .flags = {"--bluetooth"}, .query = 'x', .expectedPayload = Bytes{1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--dir", dir.string(), "--name", "ttyACM-flags"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        TestProcess sim(simPath);
        ASSERT_TRUE(sim.startBytes(args));
        // The slave path is not needed here, but its line has to be read to get to the link.
        sim.readLine(simWaitMs);
        const std::string link = sim.readLine(simWaitMs);
        ASSERT_EQ(link, (dir / "ttyACM-flags").string());
        {
            LineClient client(link);
            const auto answer = client.exchange(LineClient::query(c.query));
            ASSERT_TRUE(answer);
            // Link down shows as status 0, Bluetooth as protocol 1.
            EXPECT_EQ(payloadOf(*answer), c.expectedPayload);
        }
        sim.sendSignal(SIGINT);
        const ProcessResult result = sim.finish(simWaitMs);
        EXPECT_EQ(result.exitCode, 0) << result.errText();
        EXPECT_FALSE(linkExists(link));
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir)); // a chosen directory stays
    std::filesystem::remove_all(dir);
}

TEST(QuorvellaneSim, SilentFlagAnswersNothing) {
    TestProcess sim(simPath);
    ASSERT_TRUE(sim.startBytes({"--silent"}));
    sim.readLine(simWaitMs);
    const std::string link = sim.readLine(simWaitMs);
    ASSERT_FALSE(link.empty());
    {
        LineClient client(link);
        // The fake still takes the query; the empty read after it means that the deadline passed,
        // since a port that hung up would throw.
        ASSERT_EQ(client.send(LineClient::query('v')), 4);
        EXPECT_TRUE(client.port().readData(4).empty());
    }
    sim.sendSignal(SIGTERM);
    const ProcessResult result = sim.finish(simWaitMs);
    EXPECT_EQ(result.exitCode, 0) << result.errText();
}

TEST(QuorvellaneSim, UsageErrorsExitWithTwoAndHelpWithZero) {
    // --version needs a text after it here, so on its own it is a usage error, like --dir and
    // --name without a value.
    const std::vector<std::string> bad[] = {{"--bogus"}, {"--dir"}, {"--name"}, {"--version"}, {"extra"}};
    for (const auto& args : bad) {
        SCOPED_TRACE(args[0]);
        TestProcess sim(simPath);
        ASSERT_TRUE(sim.startBytes(args));
        // No signal is sent: the program has to end by itself within the wait.
        const ProcessResult result = sim.finish(simWaitMs);
        EXPECT_EQ(result.exitCode, 2) << result.errText();
        EXPECT_TRUE(result.out.isEmpty()); // no paths printed: nothing was started
    }
    TestProcess help(simPath);
    ASSERT_TRUE(help.startBytes({"--help"}));
    const ProcessResult result = help.finish(simWaitMs);
    EXPECT_EQ(result.exitCode, 0) << result.errText();
    // The usage text goes to standard output, while the usage errors above leave that empty.
    EXPECT_NE(result.outText().find("Usage: quorvellane-sim"), std::string::npos);
}
