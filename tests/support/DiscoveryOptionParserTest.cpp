#include "DiscoveryOptionParser.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs each test in a fresh, empty working directory of its own and goes back afterwards, so that
// what a relative path becomes is known.
class InTemporaryDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        char previous[PATH_MAX];
        ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
        _previous = previous;
        ASSERT_NO_THROW(_directory.emplace("discovery"));
        ASSERT_EQ(::chdir(_directory->path().c_str()), 0);
        // As the system names it (/tmp may be a link).
        char here[PATH_MAX];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        _workingDirectory = here;
    }
    void TearDown() override {
        if (!_previous.empty()) {
            EXPECT_EQ(::chdir(_previous.c_str()), 0);
        }
        _directory.reset();
    }

    const std::string& workingDirectory() const { return _workingDirectory; }
    const std::string& directory() const { return _directory->path(); }

private:
    std::string _previous;
    std::optional<TempDir> _directory;
    std::string _workingDirectory;
};

// An expected path: as given, or below the working directory.
struct Path {
    bool fromWorkingDirectory;
    std::string text;
};

Path as(std::string text) {
    return {false, std::move(text)};
}
Path below(std::string text) {
    return {true, std::move(text)};
}

struct Case {
    std::vector<std::string> args;
    std::optional<Path> port;
    std::optional<Path> devDir;
    std::string error; // empty: accepted
};

std::string printable(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) {
        text += text.empty() ? "" : " ";
        if (arg.empty())
            text += "''";
        for (unsigned char c : arg) {
            static const char hex[] = "0123456789abcdef";
            if (c >= 0x20 && c < 0x7f)
                text += static_cast<char>(c);
            else
                text += std::string("\\x") + hex[c >> 4] + hex[c & 15];
        }
    }
    return text.empty() ? "(nothing)" : text;
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << printable(c.args);
}

class DiscoveryOptionParse : public InTemporaryDirectory, public ::testing::WithParamInterface<Case> {
protected:
    std::optional<std::string> expected(const std::optional<Path>& path) const {
        if (!path)
            return std::nullopt;
        return path->fromWorkingDirectory ? workingDirectory() + "/" + path->text : path->text;
    }
};

TEST_P(DiscoveryOptionParse, AreReadAsTheCommandLineHasThem) {
    const Case& c = GetParam();
    const DiscoveryOptionParser::Result result = DiscoveryOptionParser::parse(c.args);
    if (!c.error.empty()) {
        EXPECT_FALSE(result.options.has_value());
        EXPECT_EQ(result.error, c.error);
        return;
    }
    ASSERT_TRUE(result.options.has_value()) << result.error;
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(result.options->port, expected(c.port));
    EXPECT_EQ(result.options->devDir, expected(c.devDir));
}

const std::string together = "--port and --dev-dir cannot be used together";

INSTANTIATE_TEST_SUITE_P(
    Cases, DiscoveryOptionParse,
    ::testing::Values(
        Case{{}, {}, {}, ""},
        // Other arguments are left to the program.
        Case{{"--demo", "stray", "-v", "-"}, {}, {}, ""},
        Case{{"--portx", "--dev-dirs=/x", "-port", "/y"}, {}, {}, ""},
        Case{{"--port", "/dev/ttyACM1"}, as("/dev/ttyACM1"), {}, ""},
        Case{{"--port=/dev/ttyACM1"}, as("/dev/ttyACM1"), {}, ""},
        Case{{"--dev-dir", "/tmp/qv"}, {}, as("/tmp/qv"), ""},
        Case{{"--demo", "--dev-dir=/tmp/qv", "stray"}, {}, as("/tmp/qv"), ""},
        // Relative paths are taken from the working directory, without resolving anything.
        Case{{"--port", "ttyACM-fake0"}, below("ttyACM-fake0"), {}, ""},
        Case{{"--dev-dir=sub/dir"}, {}, below("sub/dir"), ""}, Case{{"--dev-dir", "."}, {}, below("."), ""},
        Case{{"--port=../up/./node"}, below("../up/./node"), {}, ""},
        // The bytes stay as they are, also when they are not UTF-8.
        Case{{"--port", "/tmp/\xff\xfe-node"}, as("/tmp/\xff\xfe-node"), {}, ""},
        Case{{"--dev-dir=caf\xe9"}, {}, below("caf\xe9"), ""},
        // The value is the next argument whatever it looks like, and "=" splits only once.
        Case{{"--port", "--dev-dir"}, below("--dev-dir"), {}, ""}, Case{{"--port=a=b"}, below("a=b"), {}, ""},
        // "--" ends the options, what follows belongs to the program; as a value it ends nothing.
        Case{{"--", "--port", "/x"}, {}, {}, ""}, Case{{"--port", "--", "--dev-dir", "/x"}, {}, {}, together},
        // Faults, in the words both programs print.
        Case{{"--port"}, {}, {}, "--port needs a value"},
        Case{{"--dev-dir"}, {}, {}, "--dev-dir needs a value"},
        Case{{"--port="}, {}, {}, "--port needs a path"}, Case{{"--port", ""}, {}, {}, "--port needs a path"},
        Case{{"--dev-dir="}, {}, {}, "--dev-dir needs a directory"},
        Case{{"--dev-dir", ""}, {}, {}, "--dev-dir needs a directory"},
        Case{{"--port", "a", "--port", "b"}, {}, {}, "--port given more than once"},
        Case{{"--port=a", "--port=a"}, {}, {}, "--port given more than once"},
        Case{{"--dev-dir=a", "--dev-dir", "b"}, {}, {}, "--dev-dir given more than once"},
        Case{{"--port", "/dev/ttyACM0", "--dev-dir", "/tmp"}, {}, {}, together},
        Case{{"--dev-dir=d", "--port=p"}, {}, {}, together},
        // The pair is named before an empty value, and the first fault before any later one.
        Case{{"--port=", "--dev-dir=d"}, {}, {}, together},
        Case{{"--port", "a", "--port", "b", "--dev-dir"}, {}, {}, "--port given more than once"}));

// take() as a program with options of its own uses it: it takes only its two options, each with
// its value, and says where it stopped.
TEST(DiscoveryOptionParserTake, TakesItsOwnOptionsAndLeavesTheRest) {
    const std::vector<std::string> args = {"-v",      "--port",       "/p",       "list",
                                           "--portx", "--dev-dir=/d", "--seconds"};
    struct Step {
        size_t index;
        bool taken;
        size_t after;
    };
    const Step steps[] = {{0, false, 0}, {1, true, 2}, {3, false, 3},
                          {4, false, 4}, {5, true, 5}, {6, false, 6}};
    DiscoveryOptionParser parser;
    for (const Step& step : steps) {
        SCOPED_TRACE(args[step.index]);
        size_t index = step.index;
        EXPECT_EQ(parser.take(args, index), step.taken);
        EXPECT_EQ(index, step.after);
    }
    EXPECT_FALSE(parser.failed());
    EXPECT_FALSE(parser.finish().has_value());
    EXPECT_EQ(parser.error(), together);
}

TEST(DiscoveryOptionParserTake, AFaultStaysTheFirstOneAndFinishGivesNothing) {
    const std::vector<std::string> args = {"--port=/a", "--port=/b", "--dev-dir"};
    DiscoveryOptionParser parser;
    size_t index = 0;
    EXPECT_TRUE(parser.take(args, index));
    EXPECT_FALSE(parser.failed());
    index = 1;
    EXPECT_TRUE(parser.take(args, index));
    EXPECT_TRUE(parser.failed());
    index = 2;
    EXPECT_TRUE(parser.take(args, index));
    EXPECT_EQ(parser.error(), "--port given more than once");
    EXPECT_FALSE(parser.finish().has_value());
    EXPECT_EQ(parser.error(), "--port given more than once");
}

// With its working directory gone, a program can no longer say where a relative path leads; the
// path is then kept as given rather than refused.
TEST_F(InTemporaryDirectory, ARelativePathStaysAsGivenWhenTheWorkingDirectoryIsGone) {
    ASSERT_EQ(::rmdir(directory().c_str()), 0);
    const DiscoveryOptionParser::Result gone = DiscoveryOptionParser::parse({"--port", "ttyACM0"});
    const DiscoveryOptionParser::Result absolute = DiscoveryOptionParser::parse({"--dev-dir", "/tmp/qv"});
    ASSERT_TRUE(gone.options.has_value()) << gone.error;
    EXPECT_EQ(gone.options->port, "ttyACM0");
    ASSERT_TRUE(absolute.options.has_value()) << absolute.error;
    EXPECT_EQ(absolute.options->devDir, "/tmp/qv");
}

} // namespace
