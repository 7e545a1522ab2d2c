/*
 * Compares text built in this process with the exact bytes a user should see, and probes
 * descriptors for a reader that has gone. The text tests pass hand-made values straight to the
 * formatting functions, so no device or child program takes part. The descriptor tests open real
 * pipes, sockets and files and ask about them before and after one end is closed. The locale is
 * shared by the whole process, so the test that changes it has to put it back before the others
 * format numbers.
 */
#include "ConsoleOutput.h"
#include "DongleDiscovery.h"
#include "FoundDongle.h"
#include "ListCommand.h"
#include "LocaleRequirement.h"
#include "MonitorCommand.h"
#include "ReadingText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

struct Decimals {
    double value;
    const char* text;
};

TEST(ConsoleOutputTwoDecimals, FormatsLikePrintfInTheCLocale) {
    // 0.125 and 0.375 are exact in binary and so are true ties, which go to the even digit: 0.12
    // and 0.38.
    const Decimals cases[] = {{0.0, "0.00"},          {0.5, "0.50"},    {1.24, "1.24"},
                              {0.125, "0.12"},        {0.375, "0.38"},  {2.0 / 3.0, "0.67"},
                              {1234.5678, "1234.57"}, {-0.25, "-0.25"}, {65535 * 0.04, "2621.40"}};
    for (const Decimals& c : cases) {
        char expected[64];
        // Follows the process locale, so this comparison holds only while the decimal separator is
        // a point.
        std::snprintf(expected, sizeof expected, "%.2f", c.value);
        EXPECT_EQ(ReadingText::twoDecimals(c.value), c.text) << c.value;
        EXPECT_EQ(ReadingText::twoDecimals(c.value), expected) << c.value;
    }
}

TEST(ConsoleOutputTwoDecimals, IgnoresTheUsersLocale) {
    // A null locale only queries. The name is copied because a later setlocale() may overwrite the
    // returned string.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale() changes nothing, so this path has nothing to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        QV_SKIP_WITHOUT_LOCALE("de_DE.UTF-8");
    // Formatted while the decimal separator is a comma: a locale-dependent conversion would give
    // "0,50".
    const std::string text = ReadingText::twoDecimals(0.5);
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(text, "0.50");
}

TEST(ListCommandNoDongleText, AddsOneLinePerCandidateThatCouldNotBeOpened) {
    DiscoveryResult found;
    EXPECT_EQ(ListCommand::noDongleText(found),
              "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.");

    // Only the busy and the permission-denied node appear in the expected text; ttyACM1, which
    // failed for another reason, gets no line.
    found.unopenable = {{"/dev/ttyACM0", OpenFailure::busy},
                        {"/dev/ttyACM1", OpenFailure::other},
                        {"/dev/ttyACM2", OpenFailure::permissionDenied}};
    // A node that may not be opened was found: the text says so, and names setup-access.
    EXPECT_EQ(
        ListCommand::noDongleText(found),
        "A node that may be the Quorvellane Dongle was found, but it may not be opened.\n\n"
        "/dev/ttyACM0 is in use by another program. If it is the dongle, close that program and try again.\n"
        "Permission to open /dev/ttyACM2 was denied. To give the dongle to the person at this computer, run: "
        "sudo quorvellane-cli setup-access --port /dev/ttyACM2 (or add your user to the group that owns it, "
        "usually dialout, and log in again).");

    // Removes the permission-denied node, which must therefore stay last in the list above. With
    // only busy and other failures left, the opening goes back to "Could not detect".
    found.unopenable.pop_back();
    EXPECT_EQ(
        ListCommand::noDongleText(found),
        "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.\n\n"
        "/dev/ttyACM0 is in use by another program. If it is the dongle, close that program and try again.");
}

// Each dongle's line: the path, the version text and the USB serial number, tab-separated, the
// device's texts with their control characters escaped.
TEST(ListCommandLines, NameThePathTheVersionTextAndTheSerialNumber) {
    struct Case {
        const char* what;
        FoundDongle dongle;
        std::string line;
    };
    const Case cases[] = {
        {"a dongle with its serial number",
         {"/dev/ttyACM0", "Quorvellane 1.1M", std::string("QV0042"), std::string("/dev/serial/by-id/usb-QV0042")},
         "/dev/ttyACM0\tQuorvellane 1.1M\tQV0042"},
        {"without a serial number", {"/dev/ttyACM1", "Quorvellane 1.1M", std::nullopt, std::nullopt},
         "/dev/ttyACM1\tQuorvellane 1.1M\t-"},
        {"an empty serial number", {"/dev/ttyACM1", "Quorvellane 1.1M", std::string(), std::nullopt},
         "/dev/ttyACM1\tQuorvellane 1.1M\t-"},
        {"control characters in both texts",
         {"/dev/ttyACM2", "Quorvellane\t1.1M\x1B[2J", std::string("QV\x07\n42\xC2\x85"), std::nullopt},
         "/dev/ttyACM2\tQuorvellane\\x091.1M\\x1B[2J\tQV\\x07\\x0A42\\u0085"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ListCommand::lineOf(c.dongle), c.line);
    }
}

TEST(MonitorReadingLines, OneLineEachWithTwoDecimals) {
    EXPECT_EQ(MonitorCommand::readingLines({}), "");
    const std::vector<double> readings{0.25, 0.125, 1.0, 0.0, 0.999};
    std::string expected;
    for (double reading : readings) {
        char line[32];
        std::snprintf(line, sizeof line, "%.2f\n", reading);
        expected += line;
    }
    EXPECT_EQ(MonitorCommand::readingLines(readings), expected);
    // Fixed text beside the computed one: the tie 0.125 gives 0.12, and 0.999 rounds up to 1.00.
    EXPECT_EQ(MonitorCommand::readingLines(readings), "0.25\n0.12\n1.00\n0.00\n1.00\n");
}

// Both ends of a descriptor pair; each test closes what it says.
struct Pair {
    // -1 marks an end that is not open, which the destructor skips.
    int reader = -1;
    int writer = -1;
    // Closes what is still open even when an ASSERT leaves the test early. A Pair must not be
    // copied, or both copies would close the same descriptors.
    ~Pair() {
        for (int fd : {reader, writer})
            if (fd >= 0)
                ::close(fd);
    }
    void closeReader() {
        ::close(reader);
        // Keeps the destructor from closing the number a second time, when it may already belong
        // to another descriptor.
        reader = -1;
    }
};

TEST(ConsoleOutputReaderGone, SeesAPipeOrSocketWhoseReaderHasGone) {
    Pair pipe;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pipe.reader = fds[0];
    pipe.writer = fds[1];
    EXPECT_FALSE(ConsoleOutput::readerGone(pipe.writer));
    ASSERT_EQ(::write(pipe.writer, "x", 1), 1); // something unread does not count as gone
    EXPECT_FALSE(ConsoleOutput::readerGone(pipe.writer));
    pipe.closeReader();
    EXPECT_TRUE(ConsoleOutput::readerGone(pipe.writer));

    // The array is reused, as the first Pair holds its own copies of the numbers. Both socket ends
    // can read and write; which one is the reader is only a choice made here.
    Pair sockets;
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    sockets.reader = fds[0];
    sockets.writer = fds[1];
    EXPECT_FALSE(ConsoleOutput::readerGone(sockets.writer));
    sockets.closeReader();
    EXPECT_TRUE(ConsoleOutput::readerGone(sockets.writer));
}

TEST(ConsoleOutputReaderGone, NeverForAFileOrADescriptorThatIsNotOpen) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    EXPECT_FALSE(ConsoleOutput::readerGone(null));
    ::close(null);
    // May be given the number just freed by closing null, so the check on null below has to come
    // after fclose().
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(ConsoleOutput::readerGone(fileno(file)));
    std::fclose(file);
    EXPECT_FALSE(ConsoleOutput::readerGone(null)); // closed above
    EXPECT_FALSE(ConsoleOutput::readerGone(-1));
}

} // namespace
