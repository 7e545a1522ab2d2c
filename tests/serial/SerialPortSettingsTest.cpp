// Line settings as the terminal driver holds them after setSettings, read back on the pair's own
// slave descriptor.
#include "PtyPair.h"
#include "SerialPort.h"
#include "TermiosRecorder.h"

#include <gtest/gtest.h>

#include <termios.h>

namespace {

// One call of setSettings and what termios must hold afterwards. The speed and size constants are
// spelled out beside the port's own enum values, so that the test does not depend on the port's
// mapping. timeout is in tenths of a second, the unit of VTIME.
struct SettingsCase {
    const char* name;
    BaudRate rate;
    speed_t expectedSpeed;
    int minimumBytes;
    int timeout;
    ParityType parity;
    bool twoStopBits;
    DataBitsSize dataBits;
    tcflag_t expectedSize;
    bool hardwareFlow;
    bool softwareFlow;
    bool processOutput;
};

// The rows vary parity, stop bits, data bits and the flow control flags against each other, so
// that a flag wired to the wrong parameter shows up. 255 is the largest value a control byte can
// hold.
const SettingsCase settingsCases[] = {
    // The dongle's settings: 115200 baud, raw 8N1, no flow control, VMIN 0, VTIME 2.
    {"dongle", BaudRate::baud115200, B115200, 0, 2, ParityType::none, false, DataBitsSize::bits8, CS8, false,
     false, false},
    {"slow7E2WithAllFlowControl", BaudRate::baud9600, B9600, 5, 10, ParityType::even, true,
     DataBitsSize::bits7, CS7, true, true, true},
    {"odd5Bits", BaudRate::baud57600, B57600, 1, 0, ParityType::odd, false, DataBitsSize::bits5, CS5, false,
     true, false},
    {"even6Bits", BaudRate::baud230400, B230400, 255, 255, ParityType::even, false, DataBitsSize::bits6, CS6,
     true, false, true},
    {"hangUpSpeed", BaudRate::baud0, B0, 0, 1, ParityType::none, true, DataBitsSize::bits8, CS8, false, false,
     false},
};

// GoogleTest finds this overload by the argument's type and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const SettingsCase& c, std::ostream* out) {
    *out << c.name;
}

class SerialPortSettings : public ::testing::TestWithParam<SettingsCase> {};

// True only if all the given bits are set. It is not the opposite of hasNone: with PARENB set and
// PARODD clear, both functions return false for PARENB | PARODD.
bool has(tcflag_t flags, tcflag_t bits) {
    return (flags & bits) == bits;
}
bool hasNone(tcflag_t flags, tcflag_t bits) {
    return (flags & bits) == 0;
}

// Everything the terminal keeps of what the port set; driverForcesCharacterFormat: a pseudo-terminal
// always holds CS8 without parity, so those bits are only checked on the record the port handed in.
void expectSettings(const termios& t, const SettingsCase& c, bool driverForcesCharacterFormat) {
    EXPECT_EQ(cfgetospeed(&t), c.expectedSpeed);
    EXPECT_EQ(cfgetispeed(&t), c.expectedSpeed);

    if (!driverForcesCharacterFormat) {
        // The character size is a field of several bits, so it is masked and compared as a whole.
        // has would not do: CS5 is 0 on Linux and would match any size.
        EXPECT_EQ(t.c_cflag & CSIZE, c.expectedSize);
        EXPECT_EQ(has(t.c_cflag, PARENB), c.parity != ParityType::none);
        EXPECT_EQ(has(t.c_cflag, PARODD), c.parity == ParityType::odd);
    }
    EXPECT_EQ(has(t.c_cflag, CSTOPB), c.twoStopBits);
    EXPECT_EQ(has(t.c_cflag, CRTSCTS), c.hardwareFlow);
    // CREAD turns the receiver on and CLOCAL ignores the modem control lines; both are expected
    // whatever the case asks for.
    EXPECT_TRUE(has(t.c_cflag, CREAD | CLOCAL));

    // With these translations off, carriage returns and newlines reach the reader as they were
    // sent.
    EXPECT_TRUE(hasNone(t.c_iflag, INLCR | IGNCR | ICRNL));
    if (c.softwareFlow) {
        // The three software flow control flags go together: a case expects all of them or none.
        EXPECT_TRUE(has(t.c_iflag, IXON | IXOFF | IXANY));
    } else {
        EXPECT_TRUE(hasNone(t.c_iflag, IXON | IXOFF | IXANY));
    }

    // ICANON must be off for VMIN and VTIME to have their meaning at all, and ECHO off so that the
    // line does not send the device's own bytes back to it.
    EXPECT_TRUE(hasNone(t.c_lflag, ICANON | ECHO | ECHOE | ISIG));
    EXPECT_EQ(has(t.c_oflag, OPOST), c.processOutput);

    EXPECT_EQ(t.c_cc[VMIN], c.minimumBytes);
    EXPECT_EQ(t.c_cc[VTIME], c.timeout);
    // Every other control character is switched off.
    for (const int index : {VINTR, VQUIT, VERASE, VKILL, VEOF, VSTART, VSTOP, VSUSP, VEOL, VREPRINT, VDISCARD,
                            VWERASE, VLNEXT, VEOL2})
        EXPECT_EQ(t.c_cc[index], 0) << "control character " << index;
}

TEST_P(SerialPortSettings, TerminalHoldsWhatWasAskedFor) {
    const SettingsCase& c = GetParam();
    PtyPair pty;
    // The kernel's default line is cooked: the settings below must really change it.
    const termios before = pty.slaveSettings();
    // If the line were raw from the start, the later checks for cleared flags would pass without
    // setSettings doing anything.
    ASSERT_TRUE(has(before.c_lflag, ICANON | ECHO));
    ASSERT_TRUE(has(before.c_iflag, ICRNL | IXON));

    SerialPort port(pty.slavePath());
    port.openPort();
    port.setSettings(c.rate, c.rate, c.minimumBytes, c.timeout, c.parity, c.twoStopBits, c.dataBits,
                     c.hardwareFlow, c.softwareFlow, c.processOutput);
    EXPECT_EQ(port.timeout(), c.timeout);
    {
        SCOPED_TRACE("handed to the driver");
        // The record the port handed in is checked apart from what the driver kept, because only
        // the former shows character size and parity on a pseudo-terminal.
        const std::optional<termios> asked = TermiosRecorder::lastFor(*port.fileDescriptor());
        ASSERT_TRUE(asked.has_value());
        expectSettings(*asked, c, false);
    }
    {
        SCOPED_TRACE("read back from the slave");
        expectSettings(pty.slaveSettings(), c, true);
    }
    // Done while the port is still open, since fileDescriptor has no value after closing. The
    // system hands out descriptor numbers again, so a later port may get the same one.
    TermiosRecorder::forget(*port.fileDescriptor());
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SerialPortSettings, ::testing::ValuesIn(settingsCases),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

struct ClampCase {
    int minimumBytes;
    int timeout;
    int expectedMinimum;
    int expectedTimeout;
};

TEST(SerialPortSettingsClamp, ControlBytesOutsideTheirRangeAreClampedAndTheFieldAgrees) {
    // A control character is a single byte, 0 to 255. Without clamping, 300 would be stored as 44,
    // 256 as 0 and -1 as 255, each a quite different wait. The last two cases are within range and
    // must pass through unchanged.
    const ClampCase cases[] = {
        {300, 999, 255, 255}, {-4, -7, 0, 0}, {256, 256, 255, 255},
        {-1, 255, 0, 255},    {0, 0, 0, 0},   {17, 3, 17, 3},
    };
    PtyPair pty;
    SerialPort port(pty.slavePath());
    port.openPort();
    for (const ClampCase& c : cases) {
        SCOPED_TRACE("VMIN " + std::to_string(c.minimumBytes) + ", timeout " + std::to_string(c.timeout));
        port.setSettings(BaudRate::baud115200, BaudRate::baud115200, c.minimumBytes, c.timeout);
        const termios t = pty.slaveSettings();
        EXPECT_EQ(t.c_cc[VMIN], c.expectedMinimum);
        EXPECT_EQ(t.c_cc[VTIME], c.expectedTimeout);
        // The port's own timeout must report the clamped value, not the one asked for, or it would
        // disagree with the driver: 999 reads back as 255.
        EXPECT_EQ(port.timeout(), c.expectedTimeout);
    }
}

TEST(SerialPortSettingsParity, NoneClearsParityLeftFromEarlierSettings) {
    // On a driver that keeps parity bits, "none" must still switch parity off.
    const TermiosRecorder::KeepEveryBit realSerialPort;
    PtyPair pty;
    SerialPort port(pty.slavePath());
    port.openPort();
    const int fd = *port.fileDescriptor();
    // The order matters: odd sets both parity bits, so the change to even has to clear PARODD, and
    // the change to none has to clear the PARENB that even left behind.
    port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2, ParityType::odd);
    ASSERT_TRUE(has(TermiosRecorder::lastFor(fd)->c_cflag, PARENB | PARODD));
    port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2, ParityType::even);
    EXPECT_TRUE(has(TermiosRecorder::lastFor(fd)->c_cflag, PARENB));
    EXPECT_FALSE(has(TermiosRecorder::lastFor(fd)->c_cflag, PARODD));
    port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2, ParityType::none);
    EXPECT_TRUE(hasNone(TermiosRecorder::lastFor(fd)->c_cflag, PARENB | PARODD));
    TermiosRecorder::forget(fd);
}

TEST(SerialPortSettingsClosed, IgnoredOnAClosedPortAndTheTimeoutStays) {
    PtyPair pty;
    const termios before = pty.slaveSettings();
    // The rate of the ignored calls must differ from the one already there, or the comparison
    // below would prove nothing.
    ASSERT_NE(cfgetospeed(&before), B9600); // so that an applied call would show
    SerialPort port(pty.slavePath());
    port.setSettings(BaudRate::baud9600, BaudRate::baud9600, 1, 7);
    // A port that never had settings applied reports 0, and the ignored 7 must not be remembered.
    EXPECT_EQ(port.timeout(), 0);
    EXPECT_FALSE(port.isOpen());
    const termios untouched = pty.slaveSettings();
    EXPECT_EQ(cfgetospeed(&untouched), cfgetospeed(&before));
    EXPECT_EQ(untouched.c_lflag, before.c_lflag);

    // Second half: the port has been open and configured, so there are real settings and a timeout
    // of 2 that an ignored call could spoil.
    port.openPort();
    port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2);
    port.closePort();
    // The pair's own slave descriptor keeps the terminal open after the port has closed, so its
    // settings can still be read and compared.
    const termios afterClose = pty.slaveSettings();
    port.setSettings(BaudRate::baud9600, BaudRate::baud9600, 1, 7);
    EXPECT_EQ(port.timeout(), 2);
    const termios t = pty.slaveSettings();
    EXPECT_EQ(cfgetospeed(&t), cfgetospeed(&afterClose));
    EXPECT_EQ(t.c_cc[VTIME], 2);
}

} // namespace

namespace {

TEST(SerialPortSettingsSpeeds, EveryRateSetsItsTermiosSpeedBothWays) {
    const std::pair<BaudRate, speed_t> rates[] = {
        {BaudRate::baud0, B0},           {BaudRate::baud50, B50},       {BaudRate::baud75, B75},
        {BaudRate::baud110, B110},       {BaudRate::baud134, B134},     {BaudRate::baud150, B150},
        {BaudRate::baud200, B200},       {BaudRate::baud300, B300},     {BaudRate::baud600, B600},
        {BaudRate::baud1200, B1200},     {BaudRate::baud1800, B1800},   {BaudRate::baud2400, B2400},
        {BaudRate::baud4800, B4800},     {BaudRate::baud9600, B9600},   {BaudRate::baud19200, B19200},
        {BaudRate::baud38400, B38400},   {BaudRate::baud57600, B57600}, {BaudRate::baud115200, B115200},
        {BaudRate::baud230400, B230400},
    };
    PtyPair pty;
    SerialPort port(pty.slavePath());
    port.openPort();
    const int fd = *port.fileDescriptor();
    // Each rate is checked twice, in the record the port handed in and in what the terminal holds
    // afterwards. All rates go through one open port, so each call must replace the speed left by
    // the one before.
    for (const auto& [rate, speed] : rates) {
        SCOPED_TRACE(speed);
        port.setSettings(rate, rate, 0, 2);
        const termios asked = *TermiosRecorder::lastFor(fd);
        EXPECT_EQ(cfgetospeed(&asked), speed);
        EXPECT_EQ(cfgetispeed(&asked), speed);
        const termios held = pty.slaveSettings();
        EXPECT_EQ(cfgetospeed(&held), speed);
    }
    // Linux's termios record carries one speed for both directions: the transmit rate, set last,
    // is the one that counts.
    port.setSettings(BaudRate::baud9600, BaudRate::baud115200, 0, 2);
    const termios split = *TermiosRecorder::lastFor(fd);
    // The two arguments differ here, 9600 and then 115200, and the second must win.
    EXPECT_EQ(cfgetospeed(&split), B115200);
    TermiosRecorder::forget(fd);
}

} // namespace
