#pragma once

#include "CliCommand.h"

#include <string>

struct DiscoveryResult;

// list: prints the full path of every dongle found, one per line, in the order discovery found
// them. With none it exits 1 with the same text connecting shows, including why a node that
// looked like a dongle could not be asked (busy, or no permission).
class ListCommand : public CliCommand {
    Q_OBJECT
public:
    using CliCommand::CliCommand;
    void start() override;

    // The no-dongle text followed, after a blank line, by one line per candidate that could not be
    // opened.
    static std::string noDongleText(const DiscoveryResult& found);

private:
    void report(const DiscoveryResult& found);
};
