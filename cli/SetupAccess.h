#pragma once

#include "DongleDiscovery.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Where setup-access looks and what it may change. The program always uses real(): /sys, /dev,
// /etc/udev/rules.d and udevadm at its fixed system paths, never found through PATH or anything
// else in the environment (sudo and pkexec clean it, and a root program must not take directions
// from it). Only the tests build other values, with a fake sysfs tree, a temporary rules folder and
// a fake udevadm.
struct SetupAccessSystem {
    std::string sysRoot = "/sys";
    // Dongles are looked for here (the USB modem nodes, ttyACM*), and by-id names below it.
    std::string devRoot = "/dev";
    std::string donglePrefix = "ttyACM";
    std::string rulesDirectory = "/etc/udev/rules.d";
    // The first of these that is an executable regular file is run.
    std::vector<std::string> udevadmPaths = {"/usr/bin/udevadm", "/bin/udevadm"};
    // The effective user is root: only then is anything written or run.
    bool runsAsRoot = false;
    // Asks nodes whether they are the dongle, leaving their line settings as they were.
    std::function<DiscoveryResult(const std::vector<std::string>&)> probe = &DongleDiscovery::probeOnly;

    // The real system, as the program sees it.
    static SetupAccessSystem real();
};

struct SetupAccessRequest {
    std::optional<std::string> port; // the dongle's node; none: the one node that answers
    bool dryRun = false;             // print the rule and the commands, change nothing
};

// setup-access: gives the dongle to the person at this computer and keeps ModemManager away from
// it, with a udev rule for the dongle's USB vendor and product IDs (every dongle of that kind, not
// one serial number). Before the node is opened, its sysfs entry must be a tty (listed under
// class/tty) with a USB device above it; a node named with --port is then asked, as root, whether it
// is the dongle (its line settings are left as they were), and one that does not answer as the
// dongle gets no rule. The IDs are read from sysfs (the tty's USB device) and must be exactly four
// hex digits each, since they go into a root-owned file that udev reads. The rule file is replaced
// in one step (a temporary file in the same folder, synced, then renamed), mode 0644; a symbolic
// link at its name, or a file of that name that does not start with our header line, is left
// alone. When the file already holds the rule, is owned by root and is writable by nobody else,
// nothing is written and nothing is run; a rule of ours for other IDs is replaced, and those IDs
// are named as losing it. After a change the rules are reloaded and the dongle's tty is triggered
// again, by running udevadm directly (an argument vector, no shell).
//
// A dry run makes the same checks, reading only, and says what the real run would write and run;
// what it cannot check without root (asking the node) it names as not made. It returns the status
// the real run would return as far as those checks tell.
//
// What it did goes to `out`, failures to `err`. Returns the exit status: 0 done (or nothing to
// do), 1 when it could not, or would not, do it.
int runSetupAccess(const SetupAccessRequest& request, const SetupAccessSystem& system, std::ostream& out,
                   std::ostream& err);

namespace setup_access {

inline constexpr const char* ruleFileName = "70-quorvellane.rules";

// The first line of every rule file this command writes; a file that starts with it is ours.
std::string headerLine();
// The whole rule file for these IDs.
std::string ruleText(uint16_t vendorId, uint16_t productId);
// Whether the content of a file was written by this command.
bool isOurs(const std::string& content);
// The USB IDs ("vvvv:pppp") that a rule file of ours gives to the person at the computer, in file
// order.
std::vector<std::string> idsGiven(const std::string& content);
// A path as one word for a POSIX shell: unchanged when it is only safe characters, else quoted.
std::string shellWord(const std::string& text);

} // namespace setup_access
