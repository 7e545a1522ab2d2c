#pragma once

#include "SerialPortTypes.h"

#include <string>
#include <vector>

// A candidate node that looked like the dongle but could not be opened, so that the caller can say
// why instead of "no dongle": reason is busy or permissionDenied (other failures are not kept).
struct DiscoveryCandidateFailure {
    std::string path;
    OpenFailure reason = OpenFailure::none;
};

struct DiscoveryResult {
    // The nodes that answered the version query with the device's version text, in walk order.
    std::vector<std::string> paths;
    // Candidates that were busy or refused for lack of rights, in walk order.
    std::vector<DiscoveryCandidateFailure> unopenable;
};

// Finds the dongle among the USB modem nodes: every node whose name begins with the platform's
// prefix is opened with a short-lived port of its own, asked for its version, and kept when the text
// begins with the device's name. Candidates are probed in parallel, so a silent one costs about 2 s
// in total however many there are. Nothing is thrown: a failing candidate is only dropped. Blocks
// its thread for up to about 4 s (2 s without an answer, up to 2 s more for a cut-off text): never
// call it on the UI thread.
class DongleDiscovery {
public:
    static std::string defaultDirectory();
    // "ttyACM" (USB CDC-ACM nodes) on Linux, "cu.usbmodem" on macOS.
    static std::string defaultPrefix();

    // Walks directory (and its subdirectories, without following directory links) and probes the
    // entries whose name relative to it begins with prefix (case-sensitive). An empty prefix matches
    // nothing: opening arbitrary device nodes can disturb the devices behind them. A directory that
    // cannot be enumerated gives an empty result.
    static DiscoveryResult listDevices(const std::string& directory = defaultDirectory(),
                                       const std::string& prefix = defaultPrefix());

    // Probes exactly these paths, by the same rules, results in the given order.
    static DiscoveryResult probeOnly(const std::vector<std::string>& paths);

private:
    struct Candidate {
        std::string name; // as written in the log
        std::string path;
    };
    struct ProbeOutcome {
        bool accepted = false;
        OpenFailure openFailure = OpenFailure::none;
    };

    static DiscoveryResult probeAll(const std::vector<Candidate>& candidates);
    static ProbeOutcome probe(const Candidate& candidate);
};
