#pragma once

#include "SerialPortTypes.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A candidate node that looked like the dongle but could not be opened, so that the caller can say
// why instead of "no dongle": reason is busy, permissionDenied or (from probeOnly only)
// notSerialDevice; other failures are not kept.
struct DiscoveryCandidateFailure {
    std::string path;
    OpenFailure reason = OpenFailure::none;
};

struct DiscoveryResult {
    // The nodes that answered the version query with the device's version text, in walk order.
    std::vector<std::string> paths;
    // The version text each of `paths` answered with, in the same order.
    std::vector<std::string> versions;
    // Candidates that were busy or refused for lack of rights, in walk order; from probeOnly also
    // the paths that are no serial device.
    std::vector<DiscoveryCandidateFailure> unopenable;
    // The dongles of `paths` whose device was sending clarity stream frames unasked when it was
    // probed: left streaming by a program that ended without switching the stream off.
    std::vector<std::string> streaming;
    // Candidates that were opened and asked but gave no version answer in time: another serial
    // device, or a dongle whose device is off or still starting.
    std::vector<std::string> silent;
    // Candidates that answered with a version text that is not the device's, with that text.
    std::vector<std::pair<std::string, std::string>> foreign;
    // From probeOnly: the paths that name nothing at all.
    std::vector<std::string> missing;
    // From probeOnly: the paths that are symbolic links to nothing that exists, and those whose
    // links lead round in a loop.
    std::vector<std::string> danglingLinks;
    std::vector<std::string> linkLoops;
    // From listDevices: the directory to walk, when it is no folder or does not exist.
    std::optional<std::string> missingDirectory;
};

// Finds the dongle among the USB modem nodes: every terminal whose name begins with the platform's
// prefix is opened with a short-lived port of its own, asked for its version, and kept when the
// text of the version answer begins with the device's name. Only terminals are ever written to
// (SerialPort::openPort refuses anything else). Several names of one node (links) count once: the
// first in walk order is probed and reported. Candidates are probed in parallel, so a silent one
// costs about 2 s in total however many there are. Nothing is thrown: a failing candidate is only
// dropped. Blocks its thread for up to about 2 s: never call it on the UI thread.
//
// The probe: input left on the line (a device still streaming for a program that died) is thrown
// away, the version query is sent, and whole frames are read until one of type 'v' arrives or 2 s
// have passed since the query; frames of other types are skipped, and so are command frames
// (the device sends none; one can only be our own query echoed by the line). The payload of the
// first answer of type 'v' is the version text.
class DongleDiscovery {
public:
    static std::string defaultDirectory();
    // "ttyACM" (USB CDC-ACM nodes) on Linux, "cu.usbmodem" on macOS.
    static std::string defaultPrefix();

    // Probes the entries of directory itself (no descent into subdirectories) whose name begins
    // with prefix (case-sensitive). An entry that is no serial device (a file, a directory, a FIFO,
    // a block device, a character device that is no terminal) is skipped silently; a dangling link
    // fails to open and is dropped. An empty prefix matches nothing: opening arbitrary device nodes
    // can disturb the devices behind them. A directory that cannot be enumerated gives an empty
    // result; one that does not exist or is no folder is named in missingDirectory.
    // Entries whose path is in `skip` are not opened at all (nodes known to be other devices:
    // opening some USB serial boards resets them).
    static DiscoveryResult listDevices(const std::string& directory = defaultDirectory(),
                                       const std::string& prefix = defaultPrefix(),
                                       const std::set<std::string>& skip = {});

    // Probes exactly these paths, by the same rules, results in the given order; a path that is no
    // serial device is reported in unopenable with notSerialDevice, one that names nothing in
    // missing, danglingLinks or linkLoops.
    static DiscoveryResult probeOnly(const std::vector<std::string>& paths);

private:
    struct Candidate {
        std::string name; // as written in the log
        std::string path;
        bool reportNotSerial = false; // keep a notSerialDevice failure in unopenable
    };
    struct ProbeOutcome {
        bool accepted = false;
        bool asked = false;     // the version query went out whole
        bool answered = false;  // a version answer came
        std::string version;    // its text
        bool streaming = false; // stream frames came unasked
        OpenFailure openFailure = OpenFailure::none;
    };

    // Drops every candidate that names the same node as an earlier one.
    static std::vector<Candidate> firstNameOfEachNode(std::vector<Candidate> candidates);
    static DiscoveryResult probeAll(const std::vector<Candidate>& candidates);
    static ProbeOutcome probe(const Candidate& candidate);
};
