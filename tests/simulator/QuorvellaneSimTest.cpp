/*
 * Runs the simulator as a separate process and checks it from outside: by its output, its exit
 * code and the frames it answers. A serving simulator prints two lines, first the path of its
 * terminal and then the link to it, so a test reads both in that order before it opens the link
 * with a LineClient. The client is closed before a signal ends the process, and finish then gives
 * the exit code. Runs with faulty arguments or a faulty script file get no signal, as they have to
 * end by themselves.
 */
#include "FakeQuorvellane.h"
#include "LineClient.h"
#include "TestProcess.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <unistd.h>

using Bytes = std::vector<uint8_t>;

namespace {

// How long the simulator may take to print a line or to end.
constexpr int simWaitMs = 5000;

// QStringLiteral takes only a string literal, so the build has to define QV_SIM_PATH with its
// quotes.
const QString simPath = QStringLiteral(QV_SIM_PATH);

// Looks at the link itself and does not follow it. A link left behind after its terminal has gone
// still counts as existing, where a plain exists on the path would say no.
bool linkExists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

} // namespace

TEST(QuorvellaneSim, ServesUntilInterruptedAndRemovesItsLink) {
    // Both signals have to lead to the same orderly end, with exit code 0 and the link removed.
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        TestProcess sim(simPath);
        ASSERT_TRUE(sim.startBytes({}));
        const std::string slave = sim.readLine(simWaitMs);
        const std::string link = sim.readLine(simWaitMs);
        ASSERT_FALSE(slave.empty());
        ASSERT_FALSE(link.empty());
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), slave);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the name begins with ttyACM.
        EXPECT_EQ(std::filesystem::path(link).filename().string().rfind("ttyACM", 0), 0u);
        {
            // The inner block closes the port before the signal is sent.
            LineClient client(link);
            const auto answer = client.exchange(LineClient::query('v'));
            ASSERT_TRUE(answer);
            // The payload starts after the four header bytes.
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
    // The process id keeps runs at the same time apart. What an earlier run with the same id left
    // behind is cleared here.
    std::filesystem::remove_all(dir);
    const struct {
        const char* name;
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
        // Each case uses the same directory and link name, so a link left by one case would stand
        // in the way of the next.
        std::vector<std::string> args{"--dir", dir.string(), "--name", "ttyACM-flags"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        TestProcess sim(simPath);
        ASSERT_TRUE(sim.startBytes(args));
        // The terminal's path is not needed here, but it has to be read to reach the link on the
        // second line.
        sim.readLine(simWaitMs);
        const std::string link = sim.readLine(simWaitMs);
        ASSERT_EQ(link, (dir / "ttyACM-flags").string());
        {
            LineClient client(link);
            const auto answer = client.exchange(LineClient::query(c.query));
            ASSERT_TRUE(answer);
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
        // A query is four bytes, the header with a payload length of 0. Checking that all four
        // went out makes sure that the silence afterwards is the simulator's, and not a failed
        // write.
        ASSERT_EQ(client.send(LineClient::query('v')), 4);
        // Nothing arrives, so this read lasts until the client's deadline of one second.
        EXPECT_TRUE(client.port().readData(4).empty());
    }
    sim.sendSignal(SIGTERM);
    const ProcessResult result = sim.finish(simWaitMs);
    EXPECT_EQ(result.exitCode, 0) << result.errText();
}

TEST(QuorvellaneSim, UsageErrorsExitWithTwoAndHelpWithZero) {
    // An unknown option, three options without their value, and an argument that belongs to no
    // option. Each list needs at least one entry, as the first one names the case in a failure.
    const std::vector<std::string> bad[] = {{"--bogus"}, {"--dir"}, {"--name"}, {"--version"}, {"extra"}};
    for (const auto& args : bad) {
        SCOPED_TRACE(args[0]);
        TestProcess sim(simPath);
        ASSERT_TRUE(sim.startBytes(args));
        const ProcessResult result = sim.finish(simWaitMs);
        EXPECT_EQ(result.exitCode, 2) << result.errText();
        EXPECT_TRUE(result.out.isEmpty()); // no paths printed: nothing was started
    }
    TestProcess help(simPath);
    ASSERT_TRUE(help.startBytes({"--help"}));
    const ProcessResult result = help.finish(simWaitMs);
    EXPECT_EQ(result.exitCode, 0) << result.errText();
    EXPECT_NE(result.outText().find("Usage: quorvellane-sim"), std::string::npos);
}

namespace {

// The counts of the last hum the simulator on `link` answers.
std::optional<uint16_t> lastHumOf(LineClient& client) {
    const auto answer = client.exchange(LineClient::query('l'));
    // A good answer has four header bytes and three of payload. Another size or type gives
    // nothing, which callers can tell from a hum of 0 counts.
    if (!answer || answer->size() != 7 || (*answer)[2] != 'l')
        return std::nullopt;
    // The low byte comes first: 44 and 1 make 44 + 256 = 300.
    return static_cast<uint16_t>((*answer)[4] | ((*answer)[5] << 8));
}

// Asks for the last hum until it is not 0 (for at most `tries` queries, 50 ms apart).
std::optional<uint16_t> firstHumOf(LineClient& client, int tries = 200) {
    // A failed query ends the wait at once with nothing. If 0 is answered throughout, the pauses
    // add up to 10 s with the default tries, and the result is 0, which the callers' range check
    // turns down.
    for (int i = 0; i < tries; ++i) {
        const auto counts = lastHumOf(client);
        if (!counts || *counts != 0)
            return counts;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return uint16_t{0};
}

std::filesystem::path writeScript(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    // The stream is a temporary that closes at the end of this statement, so the text is in the
    // file before a simulator opens it.
    std::ofstream(path) << text;
    return path;
}

} // namespace

TEST(QuorvellaneSim, WithoutAScriptTheHumLengthsVaryAsInTheDemo) {
    TestProcess sim(simPath);
    ASSERT_TRUE(sim.startBytes({}));
    sim.readLine(simWaitMs);
    const std::string link = sim.readLine(simWaitMs);
    {
        LineClient client(link);
        std::vector<uint16_t> answers;
        // The answers move on by one length with each query and not with time, so one query more
        // than there are lengths shows the list starting again. An extra query before the loop
        // would shift them all.
        for (size_t i = 0; i < FakeQuorvellane::demoHumLengths().size() + 1; ++i) {
            const auto counts = lastHumOf(client);
            ASSERT_TRUE(counts);
            answers.push_back(*counts);
        }
        std::vector<uint16_t> expected;
        for (const HumLength& h : FakeQuorvellane::demoHumLengths())
            expected.push_back(h.counts);
        expected.push_back(expected.front()); // and round again
        EXPECT_EQ(answers, expected);
        // Names the lengths outright, as the comparison above would follow a change in the demo's
        // own list.
        EXPECT_EQ(std::set<uint16_t>(answers.begin(), answers.end()), (std::set<uint16_t>{0, 20, 30, 55}));
    }
    sim.sendSignal(SIGINT);
    EXPECT_EQ(sim.finish(simWaitMs).exitCode, 0);
}

TEST(QuorvellaneSim, AScriptFileCuesHums) {
    // The comment and the empty line have to be passed over. The last quiet ends the hum and, at
    // 60 s, outlasts the polling.
    const auto script = writeScript("qv-sim-script", "# a short hum\n\nquiet 0.2\nhum 0.4\nquiet 60\n");
    TestProcess sim(simPath);
    ASSERT_TRUE(sim.startBytes({"--script", script.string()}));
    sim.readLine(simWaitMs);
    const std::string link = sim.readLine(simWaitMs);
    {
        LineClient client(link);
        const auto counts = firstHumOf(client);
        ASSERT_TRUE(counts);
        // 0.4 s at 40 ms a count is 10, and 8 to 12 are accepted because the hum plays in real
        // time.
        EXPECT_NEAR(*counts, 10, 2);
    }
    sim.sendSignal(SIGTERM);
    EXPECT_EQ(sim.finish(simWaitMs).exitCode, 0);
    std::filesystem::remove(script);
}

TEST(QuorvellaneSim, ABadScriptLineIsAUsageErrorNamingTheLine) {
    const struct {
        const char* text;
        const char* said;
    } cases[] = {
        {"hum 0.4\nhum fast\n", "script line 2: \"fast\" is not a number of seconds (taken: hum, quiet or noise"},
        {"# first\n\nsing 1\n", "script line 3: \"sing\" is not a cue"},
        {"quiet 2\nnoise 1,5", "script line 2: \"1,5\" is not a number of seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto script = writeScript("qv-sim-bad", c.text);
        TestProcess sim(simPath);
        ASSERT_TRUE(sim.startBytes({"--script", script.string()}));
        const ProcessResult result = sim.finish(simWaitMs);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.errText().find(c.said), std::string::npos) << result.errText();
        EXPECT_TRUE(result.out.isEmpty()); // nothing was started
        std::filesystem::remove(script);
    }
    // A file that does not exist and a directory both count as usage errors.
    for (const std::string& missing : {std::string("/nonexistent/qv-script"), std::string("/")}) {
        TestProcess sim(simPath);
        ASSERT_TRUE(sim.startBytes({"--script", missing}));
        EXPECT_EQ(sim.finish(simWaitMs).exitCode, 2);
    }
}

TEST(QuorvellaneSim, CuesFromStandardInputSkipABadLine) {
    // With exec the simulator takes the place of the shell, so the signal at the end reaches it
    // directly.
    TestProcess sim(simPath);
    // The script arrives on standard input (the shell's here-document), as when piped in.
    sim.setWrapper({"sh", "-c", "exec \"$0\" \"$@\" <<END\nbogus 1\nhum 0.4\nquiet 60\nEND\n"});
    ASSERT_TRUE(sim.startBytes({"--script", "-"}));
    sim.readLine(simWaitMs);
    const std::string link = sim.readLine(simWaitMs);
    ASSERT_FALSE(link.empty());
    // Unlike in a script file, a bad line here is only reported: the link is already there, and
    // the hum on the next line still plays.
    EXPECT_TRUE(sim.waitForErrorText("standard input: script line 1: \"bogus\" is not a cue", simWaitMs));
    {
        LineClient client(link);
        const auto counts = firstHumOf(client);
        ASSERT_TRUE(counts);
        EXPECT_NEAR(*counts, 10, 2);
    }
    sim.sendSignal(SIGINT);
    EXPECT_EQ(sim.finish(simWaitMs).exitCode, 0);
}
