/*
 * Checks command-line parsing and the splitting of a monitoring time against tables of expected
 * results. A row's argument list goes through CliArgumentParser::parse, which must give either
 * filled options with an empty error, or no options and an error text containing the row's
 * fragment. The parsing tables each pair a row struct with an empty fixture class, a TEST_P body
 * and an instantiation, and PrintTo gives the row's text for test output. Plain tests cover the
 * usage text and MonitorDeadline::nextStep. No test changes shared state, so they can run in any
 * order.
 */
#include "CliArgumentParser.h"
#include "MonitorDeadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Command = CliOptions::Command;
using Reading = CliOptions::Reading;

// A row names what the command line sets; the rest are the options of a bare command.
struct GoodCase {
    // Without the program's own name: a row starts directly with a command or an option.
    std::vector<std::string> args;
    Command command;
    // A field left out of a row keeps its default here and is still compared, so {"list"} also
    // proves that no port, directory or time gets set. Designated initialisers must follow the
    // declaration order, so moving a field here means reordering the rows that name it.
    std::optional<std::string> port = {};
    std::optional<std::string> devDir = {};
    bool verbose = false;
    // Empty when no file was named. "-" is kept as typed for read, not turned into an empty name.
    std::string file = "";
    // Compared for monitor alone, so this default says nothing about what other commands leave in
    // the field.
    Reading reading = Reading::clarity;
    std::optional<double> seconds = {};
    bool dryRun = false;
    bool noBackup = false;
};

// Joins the arguments with spaces, showing an empty one as '' so that it stays visible:
// {"--dev-dir", "", "list"} becomes --dev-dir '' list.
std::string joined(const std::vector<std::string>& args) {
    std::string text;
    // An empty text marks the first argument. That works even after an empty argument, because its
    // '' has already made the text non-empty.
    for (const std::string& arg : args)
        text += (text.empty() ? "" : " ") + (arg.empty() ? std::string("''") : arg);
    return text.empty() ? "(nothing)" : text;
}

// Names the parameterised cases after their command lines.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << joined(c.args);
}

// Holds no state; it gives the test body its GetParam() type, and its name ties the body to the
// instantiation below.
class ParserAccepts : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ParserAccepts, FillsTheOptions) {
    const GoodCase& c = GetParam();
    const CliParseResult result = CliArgumentParser::parse(c.args);
    // An assertion that ends the test, since the options are dereferenced below; on failure it
    // prints the parser's own reason.
    ASSERT_TRUE(result.options.has_value()) << result.error;
    EXPECT_TRUE(result.error.empty());
    const CliOptions& o = *result.options;
    EXPECT_EQ(o.command, c.command);
    EXPECT_EQ(o.port, c.port);
    EXPECT_EQ(o.devDir, c.devDir);
    EXPECT_EQ(o.verbose, c.verbose);
    EXPECT_EQ(o.file, c.file);
    if (c.command == Command::monitor) {
        EXPECT_EQ(o.reading, c.reading);
    }
    // Two unset values compare equal, so rows without a time pass only if the parser set none. The
    // times used here, 3 and 0.5, are exact in binary.
    EXPECT_EQ(o.seconds, c.seconds);
    EXPECT_EQ(o.dryRun, c.dryRun);
    EXPECT_EQ(o.noBackup, c.noBackup);
}

// Rows with equal expectations pin spellings that must mean the same: a value as the next argument
// or after "=", and an option before or after its command.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserAccepts,
    ::testing::Values(
        GoodCase{.args = {"list"}, .command = Command::list},
        GoodCase{
            .args = {"--port", "/dev/ttyACM3", "list"}, .command = Command::list, .port = "/dev/ttyACM3"},
        GoodCase{.args = {"--port=/dev/ttyACM3", "list"}, .command = Command::list, .port = "/dev/ttyACM3"},
        GoodCase{.args = {"--dev-dir", "/tmp/d", "--verbose", "read"},
                 .command = Command::read,
                 .devDir = "/tmp/d",
                 .verbose = true},
        GoodCase{.args = {"read", "-", "--dev-dir=/tmp/d"},
                 .command = Command::read,
                 .devDir = "/tmp/d",
                 .file = "-"},
        GoodCase{
            .args = {"-v", "read", "out.xml"}, .command = Command::read, .verbose = true, .file = "out.xml"},
        GoodCase{.args = {"program", "in.xml"}, .command = Command::program, .file = "in.xml"},
        GoodCase{.args = {"program", "--no-backup", "in.xml"},
                 .command = Command::program,
                 .file = "in.xml",
                 .noBackup = true},
        GoodCase{.args = {"--no-backup", "program", "in.xml"},
                 .command = Command::program,
                 .file = "in.xml",
                 .noBackup = true},
        GoodCase{.args = {"backups"}, .command = Command::backups},
        // After "--" a name that starts with a dash is a file.
        GoodCase{.args = {"check", "--", "--odd.xml"}, .command = Command::check, .file = "--odd.xml"},
        GoodCase{.args = {"monitor", "clarity"}, .command = Command::monitor, .reading = Reading::clarity},
        GoodCase{.args = {"monitor", "duration", "--seconds", "3"},
                 .command = Command::monitor,
                 .reading = Reading::duration,
                 .seconds = 3.0},
        GoodCase{.args = {"--seconds=0.5", "monitor", "clarity"},
                 .command = Command::monitor,
                 .reading = Reading::clarity,
                 .seconds = 0.5},
        GoodCase{.args = {"--help"}, .command = Command::help},
        GoodCase{.args = {"--version"}, .command = Command::version},
        GoodCase{.args = {"setup-access"}, .command = Command::setupAccess},
        GoodCase{.args = {"--dry-run", "--port", "/dev/ttyACM1", "setup-access"},
                 .command = Command::setupAccess,
                 .port = "/dev/ttyACM1",
                 .dryRun = true},
        GoodCase{.args = {"setup-access", "--dry-run"}, .command = Command::setupAccess, .dryRun = true},
        // Help wins over whatever else stands on the line, even a usage error.
        GoodCase{.args = {"bogus", "-h"}, .command = Command::help}));

struct BadCase {
    std::vector<std::string> args;
    // Matched as a substring, so the wording around it may change. It must not be empty, as an
    // empty fragment is found in every text.
    std::string reason; // part of the error text
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << joined(c.args);
}

class ParserRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(ParserRefuses, WithAReason) {
    const BadCase& c = GetParam();
    const CliParseResult result = CliArgumentParser::parse(c.args);
    EXPECT_FALSE(result.options.has_value());
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << "error: " << result.error;
}

// Near misses are kept apart by their fragments: "--port" at the end of the line lacks a value,
// while "--port=" has one that is empty. "--portx" must not pass as a prefix match of "--port".
// The "-1" after --seconds is taken as its value, not as an unknown option, so the complaint is
// about the number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserRefuses,
    ::testing::Values(BadCase{{}, "no command"}, BadCase{{"--verbose"}, "no command"},
                      BadCase{{"lists"}, "unknown command \"lists\""},
                      BadCase{{"list", "extra"}, "list takes no"},
                      BadCase{{"--bogus", "list"}, "unknown option \"--bogus\""},
                      BadCase{{"--portx", "list"}, "unknown option \"--portx\""},
                      BadCase{{"list", "--port"}, "--port needs a value"},
                      BadCase{{"--port=", "list"}, "--port needs a path"},
                      BadCase{{"--dev-dir", "", "list"}, "--dev-dir needs a directory"},
                      BadCase{{"--port", "a", "--port", "b", "list"}, "more than once"},
                      BadCase{{"--port", "a", "--dev-dir", "b", "list"}, "cannot be used together"},
                      BadCase{{"read", "a.xml", "b.xml"}, "at most one file"},
                      BadCase{{"program"}, "program needs exactly one settings file"},
                      BadCase{{"program", "a.xml", "b.xml"}, "program needs exactly one"},
                      BadCase{{"program", "-"}, "standard input is not supported"},
                      BadCase{{"check"}, "check needs exactly one settings file"},
                      BadCase{{"monitor"}, "clarity or duration"},
                      BadCase{{"monitor", "volume"}, "not \"volume\""},
                      BadCase{{"monitor", "clarity", "duration"}, "clarity or duration"},
                      BadCase{{"monitor", "clarity", "--seconds"}, "--seconds needs a value"},
                      BadCase{{"monitor", "clarity", "--seconds", "0"}, "greater than 0"},
                      BadCase{{"monitor", "clarity", "--seconds", "-1"}, "greater than 0"},
                      BadCase{{"monitor", "clarity", "--seconds", "2s"}, "greater than 0"},
                      BadCase{{"monitor", "clarity", "--seconds", "nan"}, "greater than 0"},
                      BadCase{{"monitor", "clarity", "--seconds", "inf"}, "greater than 0"},
                      BadCase{{"monitor", "clarity", "--seconds", "99999999"}, "at most 2678400 (31 days)"},
                      BadCase{{"read", "--seconds", "1"}, "--seconds belongs to the monitor command"},
                      BadCase{{"list", "--dry-run"}, "--dry-run belongs to the setup-access command"},
                      BadCase{{"read", "--no-backup"}, "--no-backup belongs to the program command"},
                      BadCase{{"backups", "--no-backup"}, "--no-backup belongs to the program command"},
                      BadCase{{"backups", "serial-1"}, "backups takes no arguments"},
                      BadCase{{"setup-access", "/dev/ttyACM0"}, "name the dongle with --port PATH"},
                      BadCase{{"--dev-dir", "/tmp/d", "setup-access"}, "in /dev/ only"}));

TEST(CliUsageText, NamesEveryCommandAndOption) {
    const std::string usage = CliArgumentParser::usageText();
    for (const char* word :
         {"list", "read [FILE|-]", "program [--no-backup] FILE", "backups", "monitor clarity|duration", "--seconds N", "check FILE",
          "setup-access [--dry-run]", "--port PATH", "--dev-dir DIR", "--verbose", "--version"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(usage.rfind("Usage: quorvellane-cli", 0), 0u);
    // Which clarity scale the CLI prints, and how it relates to the wizard's.
    EXPECT_NE(usage.find("clarity on the settings file's\n                            0 to 1 scale (the "
                         "wizard shows ten times that, 0 to 10)"),
              std::string::npos)
        << usage;
}

struct SecondsCase {
    std::string text;
    // Also picks the branch of the test: a value means the options are checked, none means the
    // error text is.
    std::optional<double> accepted; // none: refused
    std::string reason;             // for a refusal: part of the error text
};

// Cuts long values to 40 characters, because some rows carry 400 digits and more.
void PrintTo(const SecondsCase& c, std::ostream* os) {
    *os << "--seconds " << (c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text);
}

class ParserSeconds : public ::testing::TestWithParam<SecondsCase> {};

// Any time up to 31 days is taken as given; beyond it the text names the limit, and what is no
// time at all says so.
TEST_P(ParserSeconds, AcceptsUpToTheLimitAndNamesIt) {
    const SecondsCase& c = GetParam();
    const CliParseResult result = CliArgumentParser::parse({"monitor", "clarity", "--seconds", c.text});
    if (c.accepted) {
        ASSERT_TRUE(result.options.has_value()) << result.error;
        // Exact comparison, without tolerance: 0.001 passes only if the parser rounds the text to
        // the same double as the compiler does the literal.
        EXPECT_EQ(result.options->seconds, c.accepted);
        return;
    }
    EXPECT_FALSE(result.options.has_value());
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << "error: " << result.error;
    // The refused text must be quoted whole, whether it is empty or hundreds of digits long.
    EXPECT_NE(result.error.find("\"" + c.text + "\""), std::string::npos) << "error: " << result.error;
}

// The limit is 31 * 24 * 3600 = 2678400 seconds.
const std::string tooLong = "at most 2678400 (31 days)";
// Also expected for negative numbers of any size: -2678401 is refused for its sign, not for being
// beyond the limit.
const std::string noTime = "needs a number of seconds greater than 0";

// 2147483 s is 2147483000 ms and fits a 32-bit int, whose maximum is 2147483647; 2147484 s does
// not, yet both must be accepted. 2678400.001 shows that the fraction counts against the limit.
// Exponents are not accepted, so "1e3" is refused rather than read as 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserSeconds,
    ::testing::Values(SecondsCase{"0.001", 0.001, ""}, SecondsCase{"604800", 604800.0, ""},
                      // Beyond what an int of milliseconds holds (about 24.8 days).
                      SecondsCase{"2147483", 2147483.0, ""}, SecondsCase{"2147484", 2147484.0, ""},
                      SecondsCase{"2678400", 2678400.0, ""}, SecondsCase{"2678400.000", 2678400.0, ""},
                      SecondsCase{"2678400.001", std::nullopt, tooLong},
                      SecondsCase{"2678401", std::nullopt, tooLong},
                      SecondsCase{"99999999999999999999", std::nullopt, tooLong},
                      // Too large for a double, yet plainly a number of seconds.
                      SecondsCase{"1" + std::string(400, '0'), std::nullopt, tooLong},
                      // Too small for a double: no time at all.
                      SecondsCase{"0." + std::string(400, '0') + "1", std::nullopt, noTime},
                      SecondsCase{"0", std::nullopt, noTime}, SecondsCase{"-2678401", std::nullopt, noTime},
                      SecondsCase{"-" + std::string(400, '9'), std::nullopt, noTime},
                      SecondsCase{"1e3", std::nullopt, noTime}, SecondsCase{"", std::nullopt, noTime}));

struct StepCase {
    // In the clock's own unit, so that rows can go below a millisecond.
    MonitorDeadline::Clock::duration remaining;
    std::chrono::milliseconds step;
};

// The deadline of --seconds is reached in steps that an int of milliseconds holds, none of them
// ending before the deadline.
TEST(MonitorDeadlineSteps, AreWholeMillisecondsUpToTheLongestStep) {
    using namespace std::chrono_literals;
    // Time already past gives 0. A part of a millisecond is rounded up, 1500us to 2ms, since
    // rounding down would turn the last 1ns into a step of 0 with time still left. Anything above
    // maxStep is capped: 31 days are 2678400000 ms, more than a 32-bit int holds, and the rest is
    // left for later steps.
    const StepCase cases[] = {
        {-5ms, 0ms},
        {0ns, 0ms},
        {1ns, 1ms},
        {1500us, 2ms},
        {1500ms, 1500ms},
        {MonitorDeadline::maxStep - 1ns, MonitorDeadline::maxStep},
        {MonitorDeadline::maxStep + 1ms, MonitorDeadline::maxStep},
        {std::chrono::hours(24 * 31), MonitorDeadline::maxStep},
    };
    for (const StepCase& c : cases) {
        // The rows have no names, so a failure is labelled with its remaining time in nanoseconds.
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::nanoseconds>(c.remaining).count());
        EXPECT_EQ(MonitorDeadline::nextStep(c.remaining), c.step);
    }
    // The rows above are written in terms of maxStep and would pass with a larger one; this ties
    // it to the range of int.
    EXPECT_LE(MonitorDeadline::maxStep.count(), std::numeric_limits<int>::max());
}

} // namespace
