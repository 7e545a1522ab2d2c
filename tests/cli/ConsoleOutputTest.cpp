#include "ConsoleOutput.h"
#include "DongleDiscovery.h"
#include "ListCommand.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

struct Decimals {
    double value;
    const char* text;
};

TEST(ConsoleOutputTwoDecimals, FormatsLikePrintfInTheCLocale) {
    const Decimals cases[] = {{0.0, "0.00"},          {0.5, "0.50"},    {1.24, "1.24"},
                              {0.125, "0.12"},        {0.375, "0.38"},  {2.0 / 3.0, "0.67"},
                              {1234.5678, "1234.57"}, {-0.25, "-0.25"}, {65535 * 0.04, "2621.40"}};
    for (const Decimals& c : cases) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.2f", c.value);
        EXPECT_EQ(ConsoleOutput::twoDecimals(c.value), c.text) << c.value;
        EXPECT_EQ(ConsoleOutput::twoDecimals(c.value), expected) << c.value;
    }
}

TEST(ConsoleOutputTwoDecimals, IgnoresTheUsersLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const std::string text = ConsoleOutput::twoDecimals(0.5);
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(text, "0.50");
}

TEST(ListCommandNoDongleText, AddsOneLinePerCandidateThatCouldNotBeOpened) {
    DiscoveryResult found;
    EXPECT_EQ(ListCommand::noDongleText(found),
              "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.");

    found.unopenable = {{"/dev/ttyACM0", OpenFailure::busy},
                        {"/dev/ttyACM1", OpenFailure::other},
                        {"/dev/ttyACM2", OpenFailure::permissionDenied}};
    EXPECT_EQ(
        ListCommand::noDongleText(found),
        "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.\n\n"
        "/dev/ttyACM0 is in use by another program. If it is the dongle, close that program and try again.\n"
        "Permission to open /dev/ttyACM2 was denied. Add your user to the group that owns it (usually "
        "dialout) and log in again.");
}

} // namespace
