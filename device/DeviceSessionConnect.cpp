// Finding the dongle, opening its port and checking that the device answers and is ready to be
// configured; closing the port again.
#include "DeviceSession.h"

#include "DiagnosticLog.h"
#include "DongleDiscovery.h"
#include "FrameReader.h"
#include "PrintableText.h"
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

using Kind = Problem::Kind;
using Fate = Problem::Node::Fate;

// The paths as a list, e.g. ["/dev/ttyACM0", "/dev/ttyACM1"].
std::string listText(const std::vector<std::string>& paths) {
    std::string text = "[";
    for (size_t i = 0; i < paths.size(); ++i)
        text += (i ? ", \"" : "\"") + paths[i] + "\"";
    return text + "]";
}

// The group that owns the node and this user's name, or nothing when either is unknown (or the
// group is root's).
void addGroupAndUser(Problem& problem, const std::string& path) {
    struct stat node {};
    if (::stat(path.c_str(), &node) != 0 || node.st_gid == 0)
        return;
    std::vector<char> buffer(16384);
    struct group groupEntry {};
    struct group* owner = nullptr;
    if (::getgrgid_r(node.st_gid, &groupEntry, buffer.data(), buffer.size(), &owner) != 0 || !owner)
        return;
    const std::string groupName = owner->gr_name;
    struct passwd userEntry {};
    struct passwd* user = nullptr;
    if (::getpwuid_r(::getuid(), &userEntry, buffer.data(), buffer.size(), &user) != 0 || !user)
        return;
    problem.group = groupName;
    problem.user = user->pw_name;
}

// The first node of this fate, or none.
const Problem::Node* firstNode(const Problem& problem, Fate fate) {
    for (const Problem::Node& node : problem.nodes)
        if (node.fate == fate)
            return &node;
    return nullptr;
}

// What a discovery that found no dongle means for the user: what the user named, then what
// stopped a dongle from being asked, then a node that was asked and stayed silent.
DeviceSession::ConnectProblem noDongleMeaning(const Problem& problem) {
    using Meaning = DeviceSession::ConnectProblem;
    for (const Fate named : {Fate::missing, Fate::danglingLink, Fate::linkLoop})
        if (const Problem::Node* missing = firstNode(problem, named))
            return {Meaning::Kind::noSuchPath, missing->path};
    if (const Problem::Node* folder = firstNode(problem, Fate::noFolder))
        return {Meaning::Kind::noFolder, folder->path};
    if (const Problem::Node* busy = firstNode(problem, Fate::busy))
        return {Meaning::Kind::busy, busy->path};
    if (const Problem::Node* denied = firstNode(problem, Fate::permissionDenied)) {
        const bool known = !problem.group.empty() && !problem.user.empty();
        return {Meaning::Kind::permission, denied->path,
                known ? "sudo usermod -a -G " + problem.group + " " + problem.user : std::string()};
    }
    if (const Problem::Node* silent = firstNode(problem, Fate::silent))
        return {Meaning::Kind::silentDongle, silent->path};
    return {Meaning::Kind::noDongle};
}

} // namespace

// Without a dongle the user learns why a node that looked like one could not even be asked: it
// was in use, or the user lacks the rights to open it.
Problem DeviceSession::noDongleProblem(const DiscoveryResult& found) {
    // Only a node named by the user is reported as no serial device at all; such a path is never
    // the dongle, so the advice about plugging it in would be wrong.
    for (const DiscoveryCandidateFailure& failure : found.unopenable)
        if (failure.reason == OpenFailure::notSerialDevice)
            return Problem{.kind = Kind::notSerialDevice,
                           .path = failure.path,
                           .example = "/dev/" + DongleDiscovery::defaultPrefix() + "0"};
    Problem problem{.kind = Kind::noDongle};
    for (const DiscoveryCandidateFailure& failure : found.unopenable)
        if (failure.reason == OpenFailure::busy || failure.reason == OpenFailure::permissionDenied)
            problem.nodes.push_back(
                {failure.path, failure.reason == OpenFailure::busy ? Fate::busy : Fate::permissionDenied});
    for (const std::string& path : found.missing)
        problem.nodes.push_back({path, Fate::missing});
    for (const std::string& path : found.danglingLinks)
        problem.nodes.push_back({path, Fate::danglingLink});
    for (const std::string& path : found.linkLoops)
        problem.nodes.push_back({path, Fate::linkLoop});
    if (found.missingDirectory)
        problem.nodes.push_back({*found.missingDirectory, Fate::noFolder});
    for (const std::string& path : found.silent)
        problem.nodes.push_back({path, Fate::silent});
    return problem;
}

std::string DeviceSession::noDongleText(const DiscoveryResult& found) {
    return ProblemText::english(noDongleProblem(found));
}

DeviceSession::ConnectProblem DeviceSession::connectProblemOf(const std::optional<Problem>& problem) {
    if (!problem)
        return {};
    switch (problem->kind) {
    case Kind::noDongle:
        return noDongleMeaning(*problem);
    case Kind::notSerialDevice:
        return {ConnectProblem::Kind::notSerial, problem->path};
    case Kind::severalDongles:
        return {ConnectProblem::Kind::severalDongles};
    case Kind::portFailed:
        return {ConnectProblem::Kind::portFailed, problem->path};
    case Kind::unrecognizedResponse:
        return {ConnectProblem::Kind::noAnswer, problem->path};
    case Kind::linkDown:
        return {ConnectProblem::Kind::linkDown, problem->path};
    case Kind::readExchangeFailed:
    case Kind::readTimeout:
    case Kind::readInvalid:
        return {ConnectProblem::Kind::readFailed};
    default:
        // Not a connect's failure (or a warning): nothing for the user to do about connecting.
        return {};
    }
}

DeviceSession::Outcome DeviceSession::open() {
    setLastProblem(std::nullopt);
    const DiscoveryResult found = listDevices();
    _reporter.progress(0);

    if (port()) {
        DiagnosticLog::line("Attempting re-connection");
        return refuse(Problem{.kind = Kind::alreadyConnected});
    }
    const std::vector<FoundDongle> dongles = identify(found);
    const std::optional<FoundDongle> preferred = preferredDongle();
    {
        std::lock_guard lock(_discoveryMutex);
        _found = dongles;
    }
    if (found.paths.empty()) {
        Problem problem = noDongleProblem(found);
        // The command that gives this user the node's group: looked up here, off the window's thread.
        if (const Problem::Node* denied = firstNode(problem, Fate::permissionDenied))
            addGroupAndUser(problem, denied->path);
        return failStep("No dongles found. Quitting.", std::move(problem));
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
    if (_severalDongles.load() && _refuseSeveral.load())
        return failStep("Several dongles found; not choosing one.",
                        Problem{.kind = Kind::severalDongles, .paths = found.paths});
    if (_severalDongles.load()) {
        DiagnosticLog::line("This program has detected " + std::to_string(found.paths.size()) +
                            " dongles.\n\nOne will be chosen arbitrarily.");
        setLastProblem(Problem{.kind = Kind::multipleDongles});
    }
    DiagnosticLog::line("Have device(s) : " + listText(found.paths));

    _reporter.state(ConnectionStatus::connecting, true);
    // Each failing step leaves its problem before it shows the error state, so that whoever
    // follows that state finds the reason already there.
    const std::string path = dongles[chosen].path;
    if (Outcome opened = openPort(found, path); !opened)
        return opened;
    _reporter.progress(1);
    if (Outcome version = checkVersion(path); !version)
        return version;
    if (Outcome status = checkStatus(path); !status)
        return status;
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
        return failStep(nullptr, Problem{.kind = Kind::portFailed, .path = path});
    }
    line->configureForDongle();
    // The probe may have seen the device stream; the open looks once more at what waits on the line.
    _sawStreamFrame.store(std::find(found.streaming.begin(), found.streaming.end(), path) !=
                          found.streaming.end());
    dropStaleInput(*line);
    return {};
}

// Any answer of type 'v' will do: neither the text nor the valid flag is checked here.
DeviceSession::Outcome DeviceSession::checkVersion(const std::string& path) {
    const auto unrecognized = [&path](const char* code) {
        return Problem{.kind = Kind::unrecognizedResponse, .path = path, .code = code};
    };
    std::shared_ptr<QuorvellaneCommand> version;
    try {
        version = queryDevice(rawValue(QuorvellaneMessageType::MessageTypeVersion));
    } catch (...) {
        return failStep("Error; could not make any sense of the device", unrecognized("CC/NR"));
    }
    if (!version)
        return failStep("Invalid response.", unrecognized("CC/IC"));
    const auto* versionAnswer = dynamic_cast<const QCVersion*>(version.get());
    DiagnosticLog::line("We made it this far... version code is " +
                        PrintableText::escaped(versionAnswer ? versionAnswer->versionString() : std::string()));
    return {};
}

// An error frame of type 's' decodes to link state 0, which counts as a link that is down.
DeviceSession::Outcome DeviceSession::checkStatus(const std::string& path) {
    const auto unrecognized = [&path](const char* code) {
        return Problem{.kind = Kind::unrecognizedResponse, .path = path, .code = code};
    };
    std::shared_ptr<QuorvellaneCommand> status;
    try {
        status = queryDevice(rawValue(QuorvellaneMessageType::MessageTypeStatus));
    } catch (...) {
        // The dongle has just answered its version: a silence now is not what "unrecognized" says.
        Problem problem = unrecognized("VS/CC");
        if (lastExchangeTimedOut())
            problem.happened = Problem::Happened::silentAfterVersion;
        return failStep("Error; could not get a status from the device", std::move(problem));
    }
    if (!status)
        return failStep("Invalid status.", unrecognized("VS/IC"));
    const auto* statusAnswer = dynamic_cast<const QCStatus*>(status.get());
    const int linkState = statusAnswer ? statusAnswer->linkState() : 0;
    DiagnosticLog::line("Have a status: " + std::to_string(linkState));
    if (linkState == 0) {
        // The problem is there before the state passes through disconnected.
        const Problem linkDown{.kind = Kind::linkDown, .path = path};
        setLastProblem(linkDown);
        _reporter.state(ConnectionStatus::disconnected, true);
        return failStep(nullptr, linkDown);
    }
    return {};
}

void DeviceSession::finishConnect() {
    if (_severalDongles.load())
        setLastProblem(Problem{.kind = Kind::multipleDongles});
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

bool DeviceSession::lineIsDead() const {
    const std::shared_ptr<SerialPort> line = port();
    return line && line->lineIsDead();
}
