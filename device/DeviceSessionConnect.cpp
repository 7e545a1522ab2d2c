// Finding the dongle, opening its port and checking that the device answers and is ready to be
// configured; closing the port again.
#include "DeviceSession.h"

#include "DiagnosticLog.h"
#include "DongleDiscovery.h"
#include "FrameReader.h"
#include "QCStatus.h"
#include "QCVersion.h"
#include "QuorvellaneMessageType.h"
#include "SerialPort.h"

#include <algorithm>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const alreadyConnectedText = "Already connected to the Quorvellane Device.";
const char* const noDongleBaseText =
    "Could not detect Quorvellane Dongle.\nPlease ensure that it is plugged into a USB port.";
const char* const multipleDonglesText =
    "Multiple dongles found. To ensure that you program the correct device, please "
    "remove any extra USB dongles.";
const char* const portFailedText = "Error connecting to the serial port. It might already be in use.";
const char* const versionErrorText = "The device sent an unrecognized response.\n\n(Error code: CC/NR)";
const char* const versionMissingText = "The device sent an unrecognized response.\n\n(Error code: CC/IC)";
const char* const statusErrorText = "The device sent an unrecognized response.\n\n(Error code: VS/CC)";
const char* const statusMissingText = "The device sent an unrecognized response.\n\n(Error code: VS/IC)";
const char* const linkDownText =
    "Please ensure that your Quorvellane is turned on and in configuration mode.";

// The paths as a list, e.g. ["/dev/ttyACM0", "/dev/ttyACM1"].
std::string listText(const std::vector<std::string>& paths) {
    std::string text = "[";
    for (size_t i = 0; i < paths.size(); ++i)
        text += (i ? ", \"" : "\"") + paths[i] + "\"";
    return text + "]";
}

// The dongles, one a line, and how to name the one meant.
std::string severalDonglesText(const std::vector<std::string>& paths) {
    std::string text = "Several dongles were found:";
    for (const std::string& path : paths)
        text += "\n  " + path;
    return text + "\nName the one to use with --port, for example --port " + paths.front() + ".";
}

// The command that gives this user the group that owns the node, or nothing when either is
// unknown (or the group is root's).
std::string groupCommand(const std::string& path) {
    struct stat node {};
    if (::stat(path.c_str(), &node) != 0 || node.st_gid == 0)
        return {};
    std::vector<char> buffer(16384);
    struct group groupEntry {};
    struct group* owner = nullptr;
    if (::getgrgid_r(node.st_gid, &groupEntry, buffer.data(), buffer.size(), &owner) != 0 || !owner)
        return {};
    const std::string groupName = owner->gr_name;
    struct passwd userEntry {};
    struct passwd* user = nullptr;
    if (::getpwuid_r(::getuid(), &userEntry, buffer.data(), buffer.size(), &user) != 0 || !user)
        return {};
    return "sudo usermod -a -G " + groupName + " " + user->pw_name;
}

} // namespace

// Without a dongle the user learns why a node that looked like one could not even be asked: it
// was in use, or the user lacks the rights to open it.
std::string DeviceSession::noDongleText(const DiscoveryResult& found) {
    // Only a node named by the user is reported as no serial device at all; such a path is never
    // the dongle, so the advice about plugging it in would be wrong.
    for (const DiscoveryCandidateFailure& failure : found.unopenable)
        if (failure.reason == OpenFailure::notSerialDevice)
            return failure.path +
                   " is not a serial device. Name the dongle's node instead, for example /dev/" +
                   DongleDiscovery::defaultPrefix() + "0.";
    std::string reasons;
    for (const DiscoveryCandidateFailure& failure : found.unopenable) {
        std::string line;
        if (failure.reason == OpenFailure::busy)
            line = failure.path +
                   " is in use by another program. If it is the dongle, close that program and try again.";
        else if (failure.reason == OpenFailure::permissionDenied)
            line = "Permission to open " + failure.path +
                   " was denied. Add your user to the group that owns it (usually dialout) and log in again.";
        else
            continue;
        reasons += reasons.empty() ? "" : "\n";
        reasons += line;
    }
    std::string text = noDongleBaseText;
    if (!reasons.empty())
        text += "\n\n" + reasons;
    return text;
}

// The most specific reason first: what the user named, then what stopped a dongle from being
// asked, then a node that was asked and stayed silent.
DeviceSession::ConnectProblem DeviceSession::problemOf(const DiscoveryResult& found) {
    using Kind = ConnectProblem::Kind;
    for (const DiscoveryCandidateFailure& failure : found.unopenable)
        if (failure.reason == OpenFailure::notSerialDevice)
            return {Kind::notSerial, failure.path};
    if (!found.missing.empty())
        return {Kind::noSuchPath, found.missing.front()};
    for (OpenFailure reason : {OpenFailure::busy, OpenFailure::permissionDenied})
        for (const DiscoveryCandidateFailure& failure : found.unopenable)
            if (failure.reason == reason)
                return reason == OpenFailure::busy
                           ? ConnectProblem{Kind::busy, failure.path, {}}
                           : ConnectProblem{Kind::permission, failure.path, groupCommand(failure.path)};
    if (!found.silent.empty())
        return {Kind::silentDongle, found.silent.front()};
    return {Kind::noDongle, {}};
}

DeviceSession::Outcome DeviceSession::open() {
    setLastError(std::nullopt);
    setConnectProblem({});
    const DiscoveryResult found = listDevices();
    _reporter.progress(0);

    if (port()) {
        DiagnosticLog::line("Attempting re-connection");
        setLastError(alreadyConnectedText);
        return Outcome{false, alreadyConnectedText};
    }
    const std::vector<FoundDongle> dongles = identify(found);
    const std::optional<FoundDongle> preferred = preferredDongle();
    {
        std::lock_guard lock(_discoveryMutex);
        _found = dongles;
    }
    if (found.paths.empty()) {
        setConnectProblem(problemOf(found));
        return failStep("No dongles found. Quitting.", noDongleText(found));
    }
    // Several dongles: the preferred one when it is among them.
    size_t chosen = 0;
    bool preferredFound = false;
    for (size_t i = 0; preferred && !preferredFound && i < dongles.size(); ++i)
        if (dongles[i].sameDevice(*preferred)) {
            chosen = i;
            preferredFound = true;
        }
    _severalDongles.store(dongles.size() > 1 && !preferredFound);
    if (_severalDongles.load() && _refuseSeveral.load()) {
        setConnectProblem({ConnectProblem::Kind::severalDongles, {}});
        return failStep("Several dongles found; not choosing one.", severalDonglesText(found.paths));
    }
    if (_severalDongles.load()) {
        DiagnosticLog::line("This program has detected " + std::to_string(found.paths.size()) +
                            " dongles.\n\nOne will be chosen arbitrarily.");
        setLastError(multipleDonglesText);
    }
    DiagnosticLog::line("Have device(s) : " + listText(found.paths));

    _reporter.state(ConnectionStatus::connecting, true);
    // Each step names its problem before it runs: a failure shows the error state before the
    // step returns, and whoever follows that state finds the reason already there.
    using Kind = ConnectProblem::Kind;
    const std::string path = dongles[chosen].path;
    setConnectProblem({Kind::portFailed, path});
    if (Outcome opened = openPort(found, path); !opened)
        return opened;
    _reporter.progress(1);
    setConnectProblem({Kind::noAnswer, path});
    if (Outcome version = checkVersion(); !version)
        return version;
    if (Outcome status = checkStatus(); !status)
        return status;
    setConnectProblem({});
    {
        std::lock_guard lock(_discoveryMutex);
        _connected = dongles[chosen];
        _preferred = dongles[chosen];
    }
    _reporter.progress(2);
    return {};
}

DeviceSession::Outcome DeviceSession::openPort(const DiscoveryResult& found, const std::string& path) {
    auto line = std::make_shared<SerialPort>(path);
    setPort(line);
    try {
        line->openPort(true, true);
    } catch (PortError) {
        // A failed open leaves the descriptor -1; closing resets it, and the object is dropped.
        setPort(nullptr);
        line->closePort();
        return failStep(nullptr, portFailedText);
    }
    line->configureForDongle();
    // The probe may have seen the device stream; the open looks once more at what waits on the line.
    _sawStreamFrame.store(std::find(found.streaming.begin(), found.streaming.end(), path) !=
                          found.streaming.end());
    dropStaleInput(*line);
    return {};
}

// Any answer of type 'v' will do: neither the text nor the valid flag is checked here.
DeviceSession::Outcome DeviceSession::checkVersion() {
    std::shared_ptr<QuorvellaneCommand> version;
    try {
        version = queryDevice(rawValue(QuorvellaneMessageType::MessageTypeVersion));
    } catch (...) {
        return failStep("Error; could not make any sense of the device", versionErrorText);
    }
    if (!version)
        return failStep("Invalid response.", versionMissingText);
    const auto* versionAnswer = dynamic_cast<const QCVersion*>(version.get());
    DiagnosticLog::line("We made it this far... version code is " +
                        (versionAnswer ? versionAnswer->versionString() : std::string()));
    return {};
}

// An error frame of type 's' decodes to link state 0, which counts as a link that is down.
DeviceSession::Outcome DeviceSession::checkStatus() {
    std::shared_ptr<QuorvellaneCommand> status;
    try {
        status = queryDevice(rawValue(QuorvellaneMessageType::MessageTypeStatus));
    } catch (...) {
        return failStep("Error; could not get a status from the device", statusErrorText);
    }
    if (!status)
        return failStep("Invalid status.", statusMissingText);
    const auto* statusAnswer = dynamic_cast<const QCStatus*>(status.get());
    const int linkState = statusAnswer ? statusAnswer->linkState() : 0;
    DiagnosticLog::line("Have a status: " + std::to_string(linkState));
    if (linkState == 0) {
        setConnectProblem({ConnectProblem::Kind::linkDown, port() ? port()->path() : std::string()});
        _reporter.state(ConnectionStatus::disconnected, true);
        return failStep(nullptr, linkDownText);
    }
    return {};
}

void DeviceSession::finishConnect() {
    if (_severalDongles.load())
        setLastError(multipleDonglesText);
}

// Whatever waits on the line before the first question was sent before this program asked
// anything: left over from an earlier conversation, most often the readings of a stream that a
// program which died never switched off. None of it answers what is asked now; a stream frame
// among it tells that the device still streams.
void DeviceSession::dropStaleInput(SerialPort& line) {
    const Bytes stale = line.takePendingInput();
    if (stale.empty())
        return;
    if (containsResponseStart(stale, rawValue(QuorvellaneMessageType::MessageTypeAutoTune)))
        _sawStreamFrame.store(true);
    DiagnosticLog::line("Dropped " + std::to_string(stale.size()) + " bytes left on the line.");
}

// A device that still streams clarity readings (the program that started the stream died before
// it could stop it) is told to stop; the readings already on their way are dropped.
void DeviceSession::stopLeftoverStream() {
    if (!_sawStreamFrame.load())
        return;
    DiagnosticLog::line("The device was still sending clarity readings; switching them off.");
    // Best effort: a device that no longer answers shows up in the next exchange.
    stopClarityStream();
    if (const std::shared_ptr<SerialPort> line = port())
        line->discardPendingInput();
    _sawStreamFrame.store(false);
}

void DeviceSession::close(bool flush) {
    const std::shared_ptr<SerialPort> line = port();
    if (flush) {
        if (line) {
            try {
                (void)line->readData(1000);
                DiagnosticLog::line("flush attempted.");
            } catch (PortError) {
                DiagnosticLog::line("Buffer flushed.");
            }
        } else {
            DiagnosticLog::line("flush attempted.");
        }
    }
    if (line) {
        line->closePort();
        setPort(nullptr);
    }
}
