/*
 * Checks where DiagnosticLog sends its lines: to the sink that is set, or to standard output when
 * there is none. The log's settings are shared by the whole process, so a SinkRestorer at the
 * start of each test removes the sink it finds and puts it back at the end. Tests of standard
 * output redirect the descriptor with StandardOutputCapture and compare only after finish has put
 * it back. The last tests write from several threads at once and count every line.
 */
#include "DiagnosticLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Points file descriptor 1 at a temporary file while it lives, so that what the log writes to
// standard output can be read back. Nothing may assert while it captures: a failure message would
// land in the file.
class StandardOutputCapture {
public:
    // Text still buffered from before is flushed first, or it would end up in the capture file.
    StandardOutputCapture() {
        std::fflush(stdout);
        _file = std::tmpfile();
        _saved = ::dup(STDOUT_FILENO);
        // If either step failed, descriptor 1 is left as it was and ready() says so.
        if (_file != nullptr && _saved >= 0)
            ::dup2(::fileno(_file), STDOUT_FILENO);
    }
    // Puts standard output back even when a test returns early. After an explicit finish this does
    // nothing more.
    ~StandardOutputCapture() { finish(); }
    StandardOutputCapture(const StandardOutputCapture&) = delete;
    StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

    bool ready() const { return _file != nullptr && _saved >= 0; }

    // Puts standard output back and returns what was written to it meanwhile.
    std::string finish() {
        // The saved descriptor also marks that the capture is running, so a second call just
        // returns the text already read.
        if (_saved < 0)
            return _text;
        // This has to come before descriptor 1 is switched back, or buffered text would go to the
        // real output and be missing here.
        std::fflush(stdout);
        ::dup2(_saved, STDOUT_FILENO);
        ::close(_saved);
        _saved = -1;
        if (_file != nullptr) {
            // The redirected descriptor shares its position with the file, which therefore stands
            // at the end of what was written.
            std::rewind(_file);
            char buffer[4096];
            size_t n = 0;
            // Reads and appends by length, so NUL bytes in the captured text survive.
            while ((n = std::fread(buffer, 1, sizeof buffer, _file)) > 0)
                _text.append(buffer, n);
            std::fclose(_file);
            _file = nullptr;
        }
        return _text;
    }

private:
    std::FILE* _file = nullptr;
    int _saved = -1;
    std::string _text;
};

// Puts back the sink a test found.
class SinkRestorer {
public:
    // One call does both: it takes the sink away and keeps it, so the test starts with standard
    // output as the target.
    SinkRestorer() : _previous(DiagnosticLog::setSink({})) {}
    ~SinkRestorer() { DiagnosticLog::setSink(std::move(_previous)); }
    SinkRestorer(const SinkRestorer&) = delete;
    SinkRestorer& operator=(const SinkRestorer&) = delete;

private:
    DiagnosticLog::Sink _previous;
};

// Lines that careless handling would damage: an empty one, one with a NUL, one that is not UTF-8
// and a very long one. The NUL line needs its length of 12 spelled out, since a string made from
// the bare literal would stop after "a NUL".
const std::vector<std::string>& sampleLines() {
    static const std::vector<std::string> lines = {
        "Quitting program!",     "", std::string("a NUL\0inside", 12), "not UTF-8: \xff\xfe\xc3(",
        std::string(10000, 'x'),
    };
    return lines;
}

TEST(DiagnosticLog, ASinkGetsEveryLineWholeWithoutALineFeed) {
    SinkRestorer restore;
    std::vector<std::string> got;
    DiagnosticLog::setSink([&got](const std::string& line) { got.push_back(line); });
    for (const std::string& line : sampleLines())
        DiagnosticLog::line(line);
    EXPECT_EQ(got, sampleLines());
}

TEST(DiagnosticLog, WithoutASinkEveryLineGoesToStandardOutputWithALineFeed) {
    SinkRestorer restore;
    std::string expected;
    for (const std::string& line : sampleLines())
        expected += line + '\n';
    StandardOutputCapture capture;
    // When this fails nothing has been redirected, so the message still reaches the real output.
    ASSERT_TRUE(capture.ready());
    for (const std::string& line : sampleLines())
        DiagnosticLog::line(line);
    const std::string written = capture.finish();
    EXPECT_EQ(written, expected);
}

TEST(DiagnosticLog, SetSinkHandsBackThePreviousSinkAndAnEmptyOneRestoresStandardOutput) {
    SinkRestorer restore;
    std::vector<std::string> first;
    std::vector<std::string> second;
    // Nothing comes back here because the restorer has already removed any sink.
    EXPECT_FALSE(DiagnosticLog::setSink([&first](const std::string& line) { first.push_back(line); }));
    DiagnosticLog::Sink previous =
        DiagnosticLog::setSink([&second](const std::string& line) { second.push_back(line); });
    ASSERT_TRUE(previous);
    // Called directly and not through the log, to show that what came back is the first sink and
    // still works.
    previous("handed back");
    DiagnosticLog::line("to the second");
    EXPECT_EQ(first, std::vector<std::string>{"handed back"});
    EXPECT_EQ(second, std::vector<std::string>{"to the second"});

    StandardOutputCapture capture;
    ASSERT_TRUE(capture.ready());
    // Kept for later, as a failed check at this point would write its message into the capture.
    const bool hadSink = static_cast<bool>(DiagnosticLog::setSink({}));
    DiagnosticLog::line("back on standard output");
    const std::string written = capture.finish();
    EXPECT_TRUE(hadSink);
    EXPECT_EQ(written, "back on standard output\n");
    EXPECT_EQ(second, std::vector<std::string>{"to the second"});
}

// Details are written only while they are switched on; every other line always is.
TEST(DiagnosticLog, DetailsAreWrittenOnlyWhileSwitchedOn) {
    const SinkRestorer restore;
    EXPECT_FALSE(DiagnosticLog::detailed()); // off at the start
    std::vector<std::string> got;
    DiagnosticLog::setSink([&got](const std::string& line) { got.push_back(line); });
    DiagnosticLog::detail("reading 1");
    DiagnosticLog::line("plain 1");
    // The switch hands back its earlier state: off here, and on when it is switched off again
    // below.
    EXPECT_FALSE(DiagnosticLog::setDetailed(true));
    EXPECT_TRUE(DiagnosticLog::detailed());
    DiagnosticLog::detail("reading 2");
    DiagnosticLog::line("plain 2");
    EXPECT_TRUE(DiagnosticLog::setDetailed(false));
    DiagnosticLog::detail("reading 3");
    EXPECT_EQ(got, (std::vector<std::string>{"plain 1", "reading 2", "plain 2"}));
}

TEST(DiagnosticLog, TheDiscardSinkDropsEveryLine) {
    SinkRestorer restore;
    StandardOutputCapture capture;
    ASSERT_TRUE(capture.ready());
    // Discarding needs a sink that does nothing. An empty sink would send the lines to standard
    // output instead.
    DiagnosticLog::setSink(DiagnosticLog::discard());
    for (const std::string& line : sampleLines())
        DiagnosticLog::line(line);
    DiagnosticLog::setSink({});
    DiagnosticLog::line("after the discard");
    const std::string written = capture.finish();
    EXPECT_EQ(written, "after the discard\n");
}

// Lines written from several threads at once never break up or mix: a line and its line feed
// leave together.
constexpr int writerThreads = 8;
// Together 8 × 300 = 2400 lines of a little over 5000 bytes, about 12 MB.
constexpr int linesPerThread = 300;

// Thread and index make each line unique, and each thread fills its lines with its own letter, a
// to h. A line cut short or mixed with another then matches none of those expected.
std::string threadLine(int thread, int index) {
    const std::string head = "thread " + std::to_string(thread) + " line " + std::to_string(index) + " ";
    return head + std::string(5000, static_cast<char>('a' + thread));
}

void writeFromThreads() {
    std::vector<std::thread> threads;
    for (int t = 0; t < writerThreads; ++t) {
        // The thread number is captured by value, because the loop goes on changing t while the
        // threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < linesPerThread; ++i)
                DiagnosticLog::line(threadLine(t, i));
        });
    }
    // All writers have ended when this returns, so callers can read the result without a lock.
    for (std::thread& thread : threads)
        thread.join();
}

// Every expected line exactly once, and nothing else.
void expectEachLineOnce(const std::vector<std::string>& lines) {
    std::map<std::string, int> expected;
    for (int t = 0; t < writerThreads; ++t)
        for (int i = 0; i < linesPerThread; ++i)
            expected[threadLine(t, i)] = 0;
    // Counts the lines that match none expected, such as broken or mixed ones.
    int strangers = 0;
    for (const std::string& line : lines) {
        const auto it = expected.find(line);
        if (it == expected.end())
            ++strangers;
        else
            ++it->second;
    }
    EXPECT_EQ(strangers, 0);
    EXPECT_EQ(lines.size(), expected.size());
    // The size alone would not show one line missing while another came twice. Only the head of a
    // line is printed, as the rest is filler.
    for (const auto& [line, count] : expected)
        EXPECT_EQ(count, 1) << line.substr(0, 30);
}

TEST(DiagnosticLog, LinesFromManyThreadsReachStandardOutputWhole) {
    SinkRestorer restore;
    StandardOutputCapture capture;
    ASSERT_TRUE(capture.ready());
    writeFromThreads();
    const std::string written = capture.finish();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), '\n');
    std::vector<std::string> lines;
    size_t start = 0;
    // Each line runs up to its line feed, and the next starts one past it: "ab\ncd\n" gives 0 to
    // 2, then 3 to 5. A rest without a line feed would be left out, which is why the last
    // character is checked first.
    for (size_t end = written.find('\n'); end != std::string::npos; end = written.find('\n', start)) {
        lines.push_back(written.substr(start, end - start));
        start = end + 1;
    }
    expectEachLineOnce(lines);
}

// The sink is called one line at a time, so a sink of its own needs no lock.
TEST(DiagnosticLog, ASinkIsCalledForOneLineAtATime) {
    SinkRestorer restore;
    std::vector<std::string> lines;
    DiagnosticLog::setSink([&lines](const std::string& line) { lines.push_back(line); });
    writeFromThreads();
    // The sink is taken away before the lines it gathered are counted.
    DiagnosticLog::setSink({});
    expectEachLineOnce(lines);
}

} // namespace
