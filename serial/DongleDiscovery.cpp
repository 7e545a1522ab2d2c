#include "DongleDiscovery.h"

#include <cerrno>

#include "DiagnosticLog.h"
#include "FrameReader.h"
#include "PrintableText.h"
#include "QuorvellaneCommandProtocol.h"
#include "QuorvellaneMessageType.h"
#include "SerialPort.h"
#include "Utf8Text.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>

#include <sys/stat.h>
#include <termios.h>

namespace {

// The device's version text begins with its name.
constexpr std::string_view DeviceName = "Quorvellane";
constexpr uint8_t VersionMessageType = rawValue(QuorvellaneMessageType::MessageTypeVersion);
// How long after the query the version answer may take.
constexpr std::chrono::seconds AnswerTime{2};

// Restores the line settings a probed node had before the probe, so that a node which turns out not
// to be the dongle is left as it was found.
class SavedLineSettings {
public:
    explicit SavedLineSettings(const SerialPort& port) {
        const std::optional<int> fd = port.fileDescriptor();
        if (fd && *fd >= 0 && ::tcgetattr(*fd, &_settings) == 0)
            _fd = *fd;
    }
    void restore() const {
        if (_fd >= 0)
            (void)::tcsetattr(_fd, TCSANOW, &_settings);
    }

private:
    termios _settings{};
    int _fd = -1;
};

} // namespace

std::string DongleDiscovery::defaultDirectory() {
    return "/dev/";
}

std::string DongleDiscovery::defaultPrefix() {
#ifdef __APPLE__
    return "cu.usbmodem";
#else
    return "ttyACM";
#endif
}

DiscoveryResult DongleDiscovery::listDevices(const std::string& directory, const std::string& prefix,
                                             const std::set<std::string>& skip) {
    namespace fs = std::filesystem;
    if (directory.empty() || prefix.empty())
        return {};
    std::string root = directory;
    if (root.back() != '/')
        root += '/';

    std::error_code error;
    fs::directory_iterator walk(fs::path(root), fs::directory_options::skip_permission_denied, error);
    if (error) {
        DiscoveryResult nothing;
        struct stat folder {};
        if (::stat(root.c_str(), &folder) != 0 && (errno == ENOENT || errno == ENOTDIR || errno == ELOOP))
            nothing.missingDirectory = directory;
        return nothing;
    }
    std::vector<Candidate> candidates;
    for (const fs::directory_iterator end; walk != end;) {
        const std::string name = walk->path().filename().string();
        if (name.starts_with(prefix)) {
            const std::string path = root + name;
            // What the name leads to; one that cannot be looked at (a dangling link, no rights) is
            // left to the open, which tells why.
            struct stat node {};
            if (skip.count(path) != 0)
                DiagnosticLog::line("Not asking " + name + " again: it is not a dongle.");
            else if (::stat(path.c_str(), &node) != 0 || S_ISCHR(node.st_mode))
                candidates.push_back({name, path});
        }
        walk.increment(error);
        if (error)
            break; // the rest of the directory cannot be read; probe what was found
    }
    return probeAll(firstNameOfEachNode(std::move(candidates)));
}

DiscoveryResult DongleDiscovery::probeOnly(const std::vector<std::string>& paths) {
    std::vector<Candidate> candidates;
    candidates.reserve(paths.size());
    DiscoveryResult named;
    for (const std::string& path : paths) {
        struct stat node {};
        if (::stat(path.c_str(), &node) != 0) {
            const int error = errno;
            struct stat link {};
            if (error == ELOOP)
                named.linkLoops.push_back(path);
            else if (error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
                named.danglingLinks.push_back(path);
            else if (error == ENOENT || error == ENOTDIR)
                named.missing.push_back(path);
        }
        candidates.push_back({path, path, true});
    }
    DiscoveryResult result = probeAll(firstNameOfEachNode(std::move(candidates)));
    result.missing = std::move(named.missing);
    result.danglingLinks = std::move(named.danglingLinks);
    result.linkLoops = std::move(named.linkLoops);
    return result;
}

std::vector<DongleDiscovery::Candidate>
DongleDiscovery::firstNameOfEachNode(std::vector<Candidate> candidates) {
    // Two names of one node probed at once would see each other's lock and report the node busy.
    // One node: the same inode, or the same character device behind two inodes (a copy of a node
    // made with mknod).
    std::vector<struct stat> seen;
    std::vector<Candidate> kept;
    kept.reserve(candidates.size());
    for (Candidate& candidate : candidates) {
        struct stat node {};
        if (::stat(candidate.path.c_str(), &node) == 0) {
            const bool again = std::any_of(seen.begin(), seen.end(), [&node](const struct stat& other) {
                return (other.st_dev == node.st_dev && other.st_ino == node.st_ino) ||
                       (S_ISCHR(other.st_mode) && S_ISCHR(node.st_mode) && other.st_rdev == node.st_rdev);
            });
            if (again)
                continue;
            seen.push_back(node);
        }
        kept.push_back(std::move(candidate));
    }
    return kept;
}

DiscoveryResult DongleDiscovery::probeAll(const std::vector<Candidate>& candidates) {
    // One thread per candidate: a silent candidate waits out its 2 s deadline without holding up
    // the others. Each thread writes only its own outcome; joining them all publishes the outcomes.
    std::vector<ProbeOutcome> outcomes(candidates.size());
    std::vector<std::thread> probes;
    probes.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        try {
            probes.emplace_back([&candidates, &outcomes, i] { outcomes[i] = probe(candidates[i]); });
        } catch (const std::system_error&) {
            outcomes[i] = probe(candidates[i]); // no thread to be had: probe this one here
        }
    }
    for (std::thread& t : probes)
        t.join();

    DiscoveryResult result;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const OpenFailure failure = outcomes[i].openFailure;
        if (outcomes[i].accepted) {
            result.paths.push_back(candidates[i].path);
            result.versions.push_back(outcomes[i].version);
        }
        if (outcomes[i].accepted && outcomes[i].streaming)
            result.streaming.push_back(candidates[i].path);
        if (failure == OpenFailure::busy || failure == OpenFailure::permissionDenied ||
            (failure == OpenFailure::notSerialDevice && candidates[i].reportNotSerial))
            result.unopenable.push_back({candidates[i].path, failure});
        if (outcomes[i].asked && !outcomes[i].answered)
            result.silent.push_back(candidates[i].path);
        if (outcomes[i].answered && !outcomes[i].accepted)
            result.foreign.emplace_back(candidates[i].path, outcomes[i].version);
    }
    return result;
}

DongleDiscovery::ProbeOutcome DongleDiscovery::probe(const Candidate& candidate) {
    ProbeOutcome outcome;
    try {
        DiagnosticLog::line("Definitely this one " + candidate.name + "!");
        // The port closes whatever happens below: explicitly at the end, or by its destructor.
        SerialPort port(candidate.path);
        try {
            port.openPort(true, true);
        } catch (PortError) {
            // Go on with what the port holds: after a failed open its descriptor is -1, the write
            // below returns -1 and the candidate is dropped there.
            outcome.openFailure = port.lastOpenFailure();
        }
        DiagnosticLog::line("Open Result: " + std::to_string(port.fileDescriptor().value_or(-1)));

        const SavedLineSettings saved(port);
        const auto finish = [&] {
            saved.restore();
            port.closePort();
            return outcome;
        };
        port.configureForDongle();
        // Whatever waits on the line is older than our query: a device left streaming by a program
        // that died sends stream frames, which must not be taken for the answer.
        const uint8_t streamType = rawValue(QuorvellaneMessageType::MessageTypeAutoTune);
        outcome.streaming = containsResponseStart(port.takePendingInput(), streamType);

        const std::vector<uint8_t> query =
            QuorvellaneCommandProtocol::addHeader({}, VersionMessageType, true);
        int written = 0;
        try {
            written = port.writeData(query);
        } catch (PortError) {
            DiagnosticLog::line("Caught an error on write");
            return finish();
        }
        if (written != static_cast<int>(query.size())) {
            DiagnosticLog::line("Could not write my whole sequence.");
            return finish();
        }
        outcome.asked = true;

        // Whole frames until the version answer, all within one deadline from the query. A frame
        // cut on the line is stepped over byte by byte (readFrame looks for a plausible header).
        const auto deadline = std::chrono::steady_clock::now() + AnswerTime;
        const auto readBefore = [&port, deadline](int length) {
            return port.readDataBefore(length, deadline);
        };
        for (;;) {
            const std::optional<std::vector<uint8_t>> frame = readFrame(readBefore);
            if (!frame)
                return finish(); // no answer within the deadline, or the line went away
            if ((*frame)[2] != VersionMessageType || (*frame)[0] == QuorvellaneCommandProtocol::CommandByte) {
                if ((*frame)[0] == QuorvellaneCommandProtocol::ResponseByte && (*frame)[2] == streamType)
                    outcome.streaming = true;
                continue; // a stream frame, a late answer, or our own query echoed
            }
            const uint8_t* text = frame->data() + QuorvellaneCommandProtocol::HeaderSize;
            const size_t length = frame->size() - QuorvellaneCommandProtocol::HeaderSize;
            // Text that is no UTF-8 counts as no text at all.
            const std::string version = Utf8Text::isValid(text, length)
                                            ? std::string(reinterpret_cast<const char*>(text), length)
                                            : "";
            DiagnosticLog::line("Got version string: " + PrintableText::escaped(version));
            outcome.answered = true;
            outcome.version = version;
            outcome.accepted = version.starts_with(DeviceName);
            return finish();
        }
    } catch (...) {
        // Out of memory and the like: this candidate is dropped, the others go on.
        outcome.accepted = false;
        return outcome;
    }
}
