// Reads and writes of SerialPort against a pseudo-terminal whose master plays the device.
#include "PtyPair.h"
#include "SerialPort.h"
#include "SerialTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

// A port on a fresh pty with the dongle's settings: each read(2) waits at most 0.2 s and
// readData/readString give up after 2 s.
class SerialPortIo : public ::testing::Test {
protected:
    // The port has to be open first, because setSettings on a closed port is ignored. The settings
    // also take the line out of its cooked mode, in which input would be held back until a
    // newline.
    void SetUp() override {
        port.openPort();
        port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2);
    }
    // Declared before port, whose initializer asks it for the slave path. Destruction runs the
    // other way round, so the port goes while the pair still exists.
    PtyPair pty;
    SerialPort port{pty.slavePath()};
};

TEST_F(SerialPortIo, ReadDataOnASilentLineReturnsEmptyAfterTheDeadline) {
    const auto start = std::chrono::steady_clock::now();
    const Bytes got = port.readData(4);
    const double took = secondsSince(start);
    EXPECT_TRUE(got.empty());
    // The lower bound leaves 0.1 s of slack below the 2 s deadline, the upper one leaves room for
    // a slow machine.
    EXPECT_GE(took, 1.9);
    EXPECT_LT(took, 4.0);
}

TEST_F(SerialPortIo, ReadDataReturnsTheBytesThatCameBeforeTheDeadline) {
    // Three bytes for a read of four: the length is never reached, so only the deadline can end
    // the read, and the partial data must still be returned rather than dropped.
    pty.send(Bytes{0x72, 0x62, 0x76});
    const auto start = std::chrono::steady_clock::now();
    const Bytes got = port.readData(4);
    const double took = secondsSince(start);
    EXPECT_EQ(got, (Bytes{0x72, 0x62, 0x76}));
    EXPECT_GE(took, 1.9);
    EXPECT_LT(took, 4.0);
}

TEST_F(SerialPortIo, ReadDataGathersPiecesUntilTheLengthIsReached) {
    // The pause of 300 ms is longer than the 0.2 s one read(2) waits, so readData meets an empty
    // read between the two pieces and must carry on after it.
    std::thread device([this] {
        pty.send(Bytes{1, 2});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pty.send(Bytes{3, 4, 5, 6}); // 5 and 6 belong to the next read
    });
    const auto start = std::chrono::steady_clock::now();
    const Bytes got = port.readData(4);
    const double took = secondsSince(start);
    device.join();
    EXPECT_EQ(got, (Bytes{1, 2, 3, 4}));
    EXPECT_LT(took, 1.5); // ended by the length, not by the 2 s deadline
    // Bytes beyond the requested length must neither be returned early nor be lost.
    EXPECT_EQ(port.readData(2), (Bytes{5, 6}));
}

TEST_F(SerialPortIo, ReadDataOfNothingTouchesNoPort) {
    EXPECT_TRUE(port.readData(0).empty());
    EXPECT_TRUE(port.readData(-5).empty());
    // A read of 4 on a closed port throws mustBeOpen, so an empty result here shows that a length
    // of zero or less returns before the port is checked.
    SerialPort closed(pty.slavePath());
    EXPECT_TRUE(closed.readData(0).empty());
    EXPECT_TRUE(closed.readData(-1).empty());
}

TEST_F(SerialPortIo, ReadStringTakesTheAnnouncedText) {
    // The length counts bytes, not characters: 16 for the ASCII part and 2 for the accented letter
    // make 18. Reading 17 would cut that letter in half.
    pty.send(std::string("Quorvellane v1.1\xC3\xA9rest"));
    EXPECT_EQ(port.readString(18), "Quorvellane v1.1\xC3\xA9");
    EXPECT_EQ(port.readString(4), "rest");
    EXPECT_EQ(port.readString(0), "");
}

TEST_F(SerialPortIo, ReadStringDropsAnUndecodableChunk) {
    // 0xFF never occurs in UTF-8, and 0xC3 announces a second byte that does not follow. The valid
    // letters between them are dropped too, and the result is an empty string instead of an
    // exception.
    pty.send(Bytes{'Q', 0xFF, 'u', 0xC3});
    EXPECT_EQ(port.readString(4), "");
}

// Each case carries its own read call, so that one table covers both readLine and readUntilChar.
struct LineCase {
    const char* name;
    Bytes incoming;
    std::function<std::string(SerialPort&)> read;
    std::string expected;
    Bytes rest; // what the read must leave on the line
};

TEST_F(SerialPortIo, ReadsUpToATerminator) {
    // The terminator is taken off the line but not returned, and only the exact terminator ends a
    // read: '\r' stays in the text, and a newline after ';' stays on the line. The case with a NUL
    // gives its length, 3, because a plain literal would end at the NUL.
    const LineCase cases[] = {
        {"line", {'a', 'b', 'c', '\n', 'x'}, [](SerialPort& p) { return p.readLine(); }, "abc", {'x'}},
        {"emptyLine", {'\n'}, [](SerialPort& p) { return p.readLine(); }, "", {}},
        {"carriageReturnKept",
         {'o', 'k', '\r', '\n'},
         [](SerialPort& p) { return p.readLine(); },
         "ok\r",
         {}},
        {"otherTerminator",
         {'k', '=', '4', ';', '\n'},
         [](SerialPort& p) { return p.readUntilChar(';'); },
         "k=4",
         {'\n'}},
        {"nulInside",
         {'a', 0, 'b', '\n'},
         [](SerialPort& p) { return p.readLine(); },
         std::string("a\0b", 3),
         {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        pty.send(c.incoming);
        EXPECT_EQ(c.read(port), c.expected);
        // For an empty rest this asks for 0 bytes and returns at once. A byte wrongly left on the
        // line would then turn up at the front of the next case's text.
        EXPECT_EQ(port.readData(static_cast<int>(c.rest.size())), c.rest);
    }
}

TEST_F(SerialPortIo, ReadLineRefusesBytesThatAreNotAscii) {
    // 0xC3 0xA9 is valid UTF-8, which readString accepts, but the line reads take ASCII only and
    // throw on it.
    pty.send(Bytes{'a', 0xC3, 0xA9, '\n'});
    try {
        (void)port.readLine();
        FAIL() << "readLine accepted the byte 0xC3";
    } catch (PortError e) {
        EXPECT_EQ(e, PortError::unableToConvertByteToCharacter);
    }
}

TEST_F(SerialPortIo, SingleByteReads) {
    pty.send(Bytes{0x00, 0xE9, 0x41, 0x42, 0x43});
    EXPECT_EQ(port.readByte(), 0x00);
    // A single 0xE9 is not valid UTF-8: readChar turns one byte into the code point of the same
    // number, here U+00E9, without decoding a sequence.
    EXPECT_EQ(port.readChar(), U'\u00E9');
    uint8_t buffer[8] = {};
    // Asking for 8 bytes with 3 waiting returns those 3: with VMIN 0 the read does not hold out
    // for a full buffer.
    EXPECT_EQ(port.readBytes(buffer, 8), 3);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{0x41, 0x42, 0x43}));
    // Nothing waiting: one read(2) that comes back after VTIME with 0.
    EXPECT_EQ(port.readBytes(buffer, 8), 0);
    EXPECT_EQ(port.readBytes(buffer, -1), -1);
}

TEST_F(SerialPortIo, WritesAreOneWriteEachAndReturnTheCount) {
    EXPECT_EQ(port.writeData(Bytes{99, 98, 118, 0}), 4);
    EXPECT_EQ(pty.receive(4), (Bytes{99, 98, 118, 0}));

    const uint8_t raw[] = {1, 2, 3};
    EXPECT_EQ(port.writeBytes(raw, 3), 3);
    EXPECT_EQ(pty.receive(3), (Bytes{1, 2, 3}));

    // The count is in bytes, so five characters give 6, the accented one taking two.
    EXPECT_EQ(port.writeString("h\xC3\xA9llo"), 6);
    EXPECT_EQ(pty.receive(6), (Bytes{'h', 0xC3, 0xA9, 'l', 'l', 'o'}));

    EXPECT_EQ(port.writeData(Bytes{}), 0);
    EXPECT_EQ(port.writeBytes(raw, -2), -1); // a negative size writes nothing
    // Neither the empty write nor the refused one may have put a byte on the line. The short wait
    // of 100 ms keeps this check of silence cheap.
    EXPECT_TRUE(pty.receive(1, 100).empty());
}

struct CharCase {
    char32_t scalar;
    Bytes encoded;
};

TEST_F(SerialPortIo, WriteCharSendsTheUtf8Encoding) {
    // The cases cover encodings of one to four bytes, including the last code point of two bytes,
    // U+07FF, and the last of all, U+10FFFF. U+20AC splits into 4, 6 and 6 bits with the values
    // 0x2, 0x02 and 0x2C; with the markers 0xE0, 0x80 and 0x80 added they give E2 82 AC.
    const CharCase cases[] = {
        {U'A', {0x41}},
        {U'\u00E9', {0xC3, 0xA9}},
        {U'\u07FF', {0xDF, 0xBF}},
        {U'\u20AC', {0xE2, 0x82, 0xAC}},
        {U'\uFFFD', {0xEF, 0xBF, 0xBD}},
        {U'\U0001F600', {0xF0, 0x9F, 0x98, 0x80}},
        {U'\U0010FFFF', {0xF4, 0x8F, 0xBF, 0xBF}},
    };
    for (const CharCase& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.scalar));
        EXPECT_EQ(port.writeChar(c.scalar), static_cast<int>(c.encoded.size()));
        EXPECT_EQ(pty.receive(c.encoded.size()), c.encoded);
    }
}

TEST_F(SerialPortIo, TextThatIsNotUtf8IsNotWritten) {
    // The two writeChar cases are numbers that are no Unicode scalar values: 0xD800 is a
    // surrogate, and 0x110000 is one past the last code point.
    const std::function<int()> writes[] = {
        [this] { return port.writeString("ab\xFF"); },
        [this] { return port.writeString("\xC3"); },         // cut short
        [this] { return port.writeString("\xED\xA0\x80"); }, // a surrogate
        [this] { return port.writeString("\xC0\xAF"); },     // overlong
        [this] { return port.writeChar(static_cast<char32_t>(0xD800)); },
        [this] { return port.writeChar(static_cast<char32_t>(0x110000)); },
    };
    for (size_t i = 0; i < std::size(writes); ++i) {
        SCOPED_TRACE(i);
        try {
            (void)writes[i]();
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (PortError e) {
            EXPECT_EQ(e, PortError::stringsMustBeUTF8);
        }
    }
    // Checked after all the refusals: the text must be validated as a whole before writing, or the
    // "ab" in front of the bad byte would arrive here.
    EXPECT_TRUE(pty.receive(1, 100).empty());
}

// Every read and write of a port without a descriptor.
const std::pair<const char*, std::function<void(SerialPort&)>> portOperations[] = {
    {"readData", [](SerialPort& p) { (void)p.readData(4); }},
    {"readString", [](SerialPort& p) { (void)p.readString(3); }},
    {"readUntilChar", [](SerialPort& p) { (void)p.readUntilChar(';'); }},
    {"readLine", [](SerialPort& p) { (void)p.readLine(); }},
    {"readByte", [](SerialPort& p) { (void)p.readByte(); }},
    {"readChar", [](SerialPort& p) { (void)p.readChar(); }},
    {"readBytes",
     [](SerialPort& p) {
         uint8_t b[4];
         (void)p.readBytes(b, 4);
     }},
    {"writeBytes",
     [](SerialPort& p) {
         const uint8_t b[1] = {1};
         (void)p.writeBytes(b, 1);
     }},
    {"writeData",
     [](SerialPort& p) {
         (void)p.writeData({1, 2});
     }},
    {"writeString", [](SerialPort& p) { (void)p.writeString("x"); }},
    {"writeChar", [](SerialPort& p) { (void)p.writeChar(U'x'); }},
};

// Runs the operation and returns the PortError it throws. If nothing is thrown, the test is marked
// as failed and the returned value merely satisfies the signature, so a caller expecting
// failedToOpen still fails.
PortError errorOf(const std::function<void(SerialPort&)>& operation, SerialPort& port) {
    try {
        operation(port);
    } catch (PortError e) {
        return e;
    }
    ADD_FAILURE() << "no error thrown";
    return PortError::failedToOpen;
}

TEST(SerialPortClosed, EveryReadAndWriteNeedsAnOpenPort) {
    PtyPair pty;
    // Two ways of having no descriptor, never opened and closed again, must behave alike.
    SerialPort neverOpened(pty.slavePath());
    SerialPort closedAgain(pty.slavePath());
    closedAgain.openPort();
    closedAgain.closePort();
    EXPECT_FALSE(closedAgain.isOpen());
    EXPECT_FALSE(closedAgain.fileDescriptor().has_value());
    closedAgain.closePort(); // closing twice does nothing
    for (const auto& [name, operation] : portOperations) {
        SCOPED_TRACE(name);
        EXPECT_EQ(errorOf(operation, neverOpened), PortError::mustBeOpen);
        EXPECT_EQ(errorOf(operation, closedAgain), PortError::mustBeOpen);
    }
    EXPECT_TRUE(pty.receive(1, 100).empty());
}

// Text writes encode first and only then hand the bytes to writeData, which checks the port: a
// text that is no UTF-8 is refused as such, open port or not.
TEST(SerialPortClosed, TextThatIsNotUtf8IsRefusedBeforeThePortIsLookedAt) {
    PtyPair pty;
    SerialPort closed(pty.slavePath());
    const std::function<void(SerialPort&)> badWrites[] = {
        [](SerialPort& p) { (void)p.writeString("ab\xFF"); },
        [](SerialPort& p) { (void)p.writeChar(static_cast<char32_t>(0xDC00)); },
        [](SerialPort& p) { (void)p.writeChar(static_cast<char32_t>(0x110000)); },
    };
    for (size_t i = 0; i < std::size(badWrites); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(errorOf(badWrites[i], closed), PortError::stringsMustBeUTF8);
    }
    // The counterpart: valid text passes the encoding step and gets as far as the port check,
    // which then throws mustBeOpen.
    EXPECT_EQ(errorOf([](SerialPort& p) { (void)p.writeString("ok"); }, closed), PortError::mustBeOpen);
    EXPECT_EQ(errorOf([](SerialPort& p) { (void)p.writeChar(U'\u20AC'); }, closed), PortError::mustBeOpen);
}

// A failed open is a state of its own: isOpen is true and the descriptor is present but -1,
// whereas a port never opened or closed again has no descriptor at all. Writes then return -1
// instead of throwing, and reads throw deviceNotConnected rather than mustBeOpen.
TEST(SerialPortFailedOpen, LeavesDescriptorMinusOneThatWritesMinusOneAndReadsAsGone) {
    // The directory does not exist, hence ENOENT, which is classed as OpenFailure::other.
    SerialPort port("/nonexistent-qv-dir/ttyACM0");
    EXPECT_EQ(errorOf([](SerialPort& p) { p.openPort(); }, port), PortError::failedToOpen);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.fileDescriptor(), std::optional<int>(-1));
    EXPECT_EQ(port.lastOpenFailure(), OpenFailure::other);
    EXPECT_EQ(port.lastOpenErrno(), ENOENT);

    port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2); // harmless on -1
    EXPECT_EQ(port.writeData({99, 98, 118, 0}), -1);
    const uint8_t raw[] = {1};
    EXPECT_EQ(port.writeBytes(raw, 1), -1);
    EXPECT_EQ(port.writeString("abc"), -1);
    for (const auto& [name, operation] : portOperations) {
        // rfind with position 0 tests for a prefix, so only the reads of the shared table run
        // here; the writes do not throw in this state and are checked above by their result.
        if (std::string(name).rfind("read", 0) != 0)
            continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(errorOf(operation, port), PortError::deviceNotConnected);
    }
    // Closing ends the failed state as well: the -1 gives way to no value.
    port.closePort();
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.fileDescriptor().has_value());
}

} // namespace
