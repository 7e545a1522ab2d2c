#include "CliArgumentParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Command = CliOptions::Command;
using Reading = CliOptions::Reading;

struct GoodCase {
    std::vector<std::string> args;
    Command command;
    std::optional<std::string> port;
    std::optional<std::string> devDir;
    bool verbose;
    std::string file;
    Reading reading;
    std::optional<double> seconds;
};

std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args)
        text += (text.empty() ? "" : " ") + (arg.empty() ? std::string("''") : arg);
    return text.empty() ? "(nothing)" : text;
}

// Names the parameterised cases after their command lines.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << joined(c.args);
}

class ParserAccepts : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ParserAccepts, FillsTheOptions) {
    const GoodCase& c = GetParam();
    const CliParseResult result = CliArgumentParser::parse(c.args);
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
    EXPECT_EQ(o.seconds, c.seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserAccepts,
    ::testing::Values(
        GoodCase{{"list"}, Command::list, {}, {}, false, "", Reading::clarity, {}},
        GoodCase{{"--port", "/dev/ttyACM3", "list"},
                 Command::list,
                 "/dev/ttyACM3",
                 {},
                 false,
                 "",
                 Reading::clarity,
                 {}},
        GoodCase{{"--port=/dev/ttyACM3", "list"},
                 Command::list,
                 "/dev/ttyACM3",
                 {},
                 false,
                 "",
                 Reading::clarity,
                 {}},
        GoodCase{{"--dev-dir", "/tmp/d", "--verbose", "read"},
                 Command::read,
                 {},
                 "/tmp/d",
                 true,
                 "",
                 Reading::clarity,
                 {}},
        GoodCase{
            {"read", "-", "--dev-dir=/tmp/d"}, Command::read, {}, "/tmp/d", false, "-", Reading::clarity, {}},
        GoodCase{{"-v", "read", "out.xml"}, Command::read, {}, {}, true, "out.xml", Reading::clarity, {}},
        GoodCase{{"program", "in.xml"}, Command::program, {}, {}, false, "in.xml", Reading::clarity, {}},
        // After "--" a name that starts with a dash is a file.
        GoodCase{
            {"check", "--", "--odd.xml"}, Command::check, {}, {}, false, "--odd.xml", Reading::clarity, {}},
        GoodCase{{"monitor", "clarity"}, Command::monitor, {}, {}, false, "", Reading::clarity, {}},
        GoodCase{{"monitor", "duration", "--seconds", "3"},
                 Command::monitor,
                 {},
                 {},
                 false,
                 "",
                 Reading::duration,
                 3.0},
        GoodCase{{"--seconds=0.5", "monitor", "clarity"},
                 Command::monitor,
                 {},
                 {},
                 false,
                 "",
                 Reading::clarity,
                 0.5},
        GoodCase{{"--help"}, Command::help, {}, {}, false, "", Reading::clarity, {}},
        // Help wins over whatever else stands on the line, even a usage error.
        GoodCase{{"bogus", "-h"}, Command::help, {}, {}, false, "", Reading::clarity, {}}));

struct BadCase {
    std::vector<std::string> args;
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
                      BadCase{{"monitor", "clarity", "--seconds", "99999999"}, "greater than 0"},
                      BadCase{{"read", "--seconds", "1"}, "--seconds belongs to the monitor command"}));

TEST(CliUsageText, NamesEveryCommandAndOption) {
    const std::string usage = CliArgumentParser::usageText();
    for (const char* word : {"list", "read [FILE|-]", "program FILE", "monitor clarity|duration",
                             "--seconds N", "check FILE", "--port PATH", "--dev-dir DIR", "--verbose"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    EXPECT_EQ(usage.rfind("Usage: quorvellane-cli", 0), 0u);
}

} // namespace
