#pragma once

#include "CliCommand.h"

#include <string>
#include <vector>

struct DiscoveryResult;
struct FoundDongle;

// list: prints every dongle found, one per line, in the order discovery found them: its full path,
// the version text its device answered with and its USB serial number, separated by tabs. With
// none it exits 1 with the same text connecting shows, including why a node that looked like a
// dongle could not be asked (busy, or no permission).
class ListCommand : public CliCommand {
    Q_OBJECT
public:
    using CliCommand::CliCommand;
    void start() override;

    // The no-dongle text followed, after a blank line, by one line per candidate that could not be
    // opened.
    static std::string noDongleText(const DiscoveryResult& found);
    // A dongle's line: path, version text and serial number ("-" without one, or an empty one), tab-separated. The
    // version text and the serial number come from the device: their control characters (a tab
    // too) are escaped (PrintableText), so that they cannot act on the terminal or split a field.
    static std::string lineOf(const FoundDongle& dongle);

private:
    void report(const DiscoveryResult& found, const std::vector<FoundDongle>& dongles);
};
