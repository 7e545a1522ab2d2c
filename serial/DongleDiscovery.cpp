#include "DongleDiscovery.h"

#include "DiagnosticLog.h"
#include "QuorvellaneCommandProtocol.h"
#include "SerialPort.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include <termios.h>

namespace {

// The device's version text begins with its name.
constexpr std::string_view DeviceName = "Quorvellane";
constexpr uint8_t VersionMessageType = 118; // 'v'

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

DiscoveryResult DongleDiscovery::listDevices(const std::string& directory, const std::string& prefix) {
    namespace fs = std::filesystem;
    if (directory.empty() || prefix.empty())
        return {};
    std::string root = directory;
    if (root.back() != '/')
        root += '/';

    std::error_code error;
    fs::recursive_directory_iterator walk(fs::path(root), fs::directory_options::skip_permission_denied,
                                          error);
    if (error)
        return {};
    std::vector<Candidate> candidates;
    const fs::path base(root);
    for (const fs::recursive_directory_iterator end; walk != end;) {
        const std::string name = walk->path().lexically_relative(base).generic_string();
        if (name.starts_with(prefix))
            candidates.push_back({name, root + name});
        walk.increment(error);
        if (error)
            break; // the rest of the tree cannot be read; probe what was found
    }
    return probeAll(candidates);
}

DiscoveryResult DongleDiscovery::probeOnly(const std::vector<std::string>& paths) {
    std::vector<Candidate> candidates;
    candidates.reserve(paths.size());
    for (const std::string& path : paths)
        candidates.push_back({path, path});
    return probeAll(candidates);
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
        if (outcomes[i].accepted)
            result.paths.push_back(candidates[i].path);
        if (outcomes[i].openFailure == OpenFailure::busy ||
            outcomes[i].openFailure == OpenFailure::permissionDenied)
            result.unopenable.push_back({candidates[i].path, outcomes[i].openFailure});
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
        port.setSettings(BaudRate::baud115200, BaudRate::baud115200, 0, 2, ParityType::none, false,
                         DataBitsSize::bits8, false, false, false);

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

        std::vector<uint8_t> header;
        std::string text;
        try {
            header = port.readData(4);
            if (header.size() < 4)
                return finish(); // nothing answered within the deadline
            // Only the length byte of the answer matters: the text alone identifies the dongle.
            text = port.readString(header[3]);
        } catch (PortError) {
            return finish();
        }
        DiagnosticLog::line("Got version string: " + text);
        outcome.accepted = text.starts_with(DeviceName);
        return finish();
    } catch (...) {
        // Out of memory and the like: this candidate is dropped, the others go on.
        outcome.accepted = false;
        return outcome;
    }
}
