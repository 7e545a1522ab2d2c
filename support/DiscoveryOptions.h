#pragma once

#include <optional>
#include <string>

// Where a program looks for the dongle, as its command line said: only one node (--port PATH), or
// the nodes of a directory other than /dev/ (--dev-dir DIR); never both. The paths are absolute and
// hold the bytes of the command line: a file name need not be UTF-8.
struct DiscoveryOptions {
    std::optional<std::string> port;
    std::optional<std::string> devDir;
};
