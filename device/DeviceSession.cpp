// The session's state and the exchanges every conversation with the device is built from: a query
// for one stored value, a command with a payload, and the reading of one frame off the line.
#include "DeviceSession.h"

#include "DiagnosticLog.h"
#include "DongleDiscovery.h"
#include "FrameReader.h"
#include "QCAutoTune.h"
#include "QCLastHumDuration.h"
#include "QuorvellaneCommand.h"
#include "QuorvellaneCommandProtocol.h"
#include "QuorvellaneError.h"
#include "QuorvellaneMessageFactory.h"
#include "QuorvellaneMessageType.h"
#include "SerialPort.h"
#include "UsbSysfs.h"

#include <algorithm>

DeviceSession::DeviceSession(Reporter reporter)
    : _reporter(std::move(reporter)), _discoveryDirectory(DongleDiscovery::defaultDirectory()),
      _discoveryPrefix(DongleDiscovery::defaultPrefix()) {}

DeviceSession::~DeviceSession() = default;

void DeviceSession::setDiscoveryDirectory(const std::string& directory, const std::string& prefix) {
    std::lock_guard lock(_discoveryMutex);
    _discoveryDirectory = directory;
    _discoveryPrefix = prefix;
}

void DeviceSession::setOnlyPort(std::optional<std::string> path) {
    std::lock_guard lock(_discoveryMutex);
    _onlyPort = std::move(path);
}

std::string DeviceSession::discoveryDirectory() const {
    std::lock_guard lock(_discoveryMutex);
    return _discoveryDirectory;
}

std::string DeviceSession::discoveryPrefix() const {
    std::lock_guard lock(_discoveryMutex);
    return _discoveryPrefix;
}

std::optional<std::string> DeviceSession::onlyPort() const {
    std::lock_guard lock(_discoveryMutex);
    return _onlyPort;
}

DiscoveryResult DeviceSession::listDevices() {
    std::string directory;
    std::string prefix;
    std::optional<std::string> onlyPort;
    std::set<std::string> skip;
    {
        std::lock_guard lock(_discoveryMutex);
        directory = _discoveryDirectory;
        prefix = _discoveryPrefix;
        onlyPort = _onlyPort;
        skip = _otherDevices;
    }
    if (onlyPort)
        return DongleDiscovery::probeOnly({*onlyPort});
    DiscoveryResult found = DongleDiscovery::listDevices(directory, prefix, skip);
    std::lock_guard lock(_discoveryMutex);
    for (const auto& [path, version] : found.foreign)
        _otherDevices.insert(path);
    return found;
}

void DeviceSession::setPreferredDongle(std::optional<FoundDongle> dongle) {
    std::lock_guard lock(_discoveryMutex);
    _preferred = std::move(dongle);
}

std::optional<FoundDongle> DeviceSession::preferredDongle() const {
    std::lock_guard lock(_discoveryMutex);
    return _preferred;
}

std::vector<FoundDongle> DeviceSession::foundDongles() const {
    std::lock_guard lock(_discoveryMutex);
    return _found;
}

std::optional<FoundDongle> DeviceSession::connectedDongle() const {
    std::lock_guard lock(_discoveryMutex);
    return _connected;
}

void DeviceSession::setSysfsRoots(std::string sysRoot, std::string devRoot) {
    std::lock_guard lock(_discoveryMutex);
    _sysRoot = std::move(sysRoot);
    _devRoot = std::move(devRoot);
}

// What sysfs says about each dongle found; a node without a USB device behind it (a
// pseudo-terminal) is known by its node and version text only.
std::vector<FoundDongle> DeviceSession::identify(const DiscoveryResult& found) const {
    std::string sysRoot;
    std::string devRoot;
    {
        std::lock_guard lock(_discoveryMutex);
        sysRoot = _sysRoot;
        devRoot = _devRoot;
    }
    const UsbSysfs sysfs(sysRoot, devRoot);
    std::vector<FoundDongle> dongles;
    for (size_t i = 0; i < found.paths.size(); ++i) {
        FoundDongle dongle{
            found.paths[i], i < found.versions.size() ? found.versions[i] : std::string(), {}, {}};
        if (const UsbLookup usb = sysfs.lookup(dongle.path); usb.usb) {
            dongle.serialNumber = usb.usb->serialNumber;
            dongle.byIdPath = usb.usb->byIdPath;
        }
        dongles.push_back(std::move(dongle));
    }
    return dongles;
}

void DeviceSession::forgetNode(const std::string& path) {
    std::lock_guard lock(_discoveryMutex);
    _otherDevices.erase(path);
}

std::optional<Problem> DeviceSession::lastProblem() const {
    std::lock_guard lock(_lastProblemMutex);
    return _lastProblem;
}

std::optional<std::string> DeviceSession::lastError() const {
    const std::optional<Problem> problem = lastProblem();
    if (!problem)
        return std::nullopt;
    return ProblemText::english(*problem);
}

void DeviceSession::setLastProblem(std::optional<Problem> problem) {
    std::lock_guard lock(_lastProblemMutex);
    _lastProblem = std::move(problem);
}

std::shared_ptr<SerialPort> DeviceSession::port() const {
    std::lock_guard lock(_portMutex);
    return _serialPort;
}

void DeviceSession::setPort(std::shared_ptr<SerialPort> port) {
    std::lock_guard lock(_portMutex);
    _serialPort = std::move(port);
}

std::vector<std::string> DeviceSession::readAdjustments() const {
    std::lock_guard lock(_adjustmentsMutex);
    return _readAdjustments;
}

DeviceSession::Outcome DeviceSession::failStep(const char* logLine, Problem problem) {
    if (logLine)
        DiagnosticLog::line(logLine);
    setLastProblem(problem);
    _reporter.state(ConnectionStatus::error, false);
    return Outcome{false, std::move(problem)};
}

DeviceSession::Outcome DeviceSession::refuse(Problem problem) {
    setLastProblem(problem);
    return Outcome{false, std::move(problem)};
}

std::optional<DeviceSession::Bytes> DeviceSession::readMessage() {
    const std::shared_ptr<SerialPort> line = port();
    if (!line)
        return std::nullopt;
    // The header's length byte is the only way to find the end of a frame; a short or failed read
    // drops what arrived, and the next read starts wherever the stream then stands.
    return readFrame([&line](int length) { return line->readData(length); },
                     [this] { return port() != nullptr; });
}

void DeviceSession::noteSkippedFrame(const Bytes& frame) {
    if (frame[2] == rawValue(QuorvellaneMessageType::MessageTypeAutoTune))
        _sawStreamFrame.store(true);
}

void DeviceSession::limitExchangesToOneDeadline() {
    const std::shared_ptr<SerialPort> line = port();
    const auto limit = Clock::now() + readTimeout(line ? line->timeout() : 0);
    _exchangeLimit.store(limit.time_since_epoch().count());
}

DeviceSession::Clock::duration DeviceSession::readTimeout(int portTimeout) {
    // The port counts its time-out in whole seconds; a port without one still gets the dongle's.
    return std::chrono::seconds(portTimeout > 0 ? portTimeout : DefaultReadTimeoutSeconds);
}

DeviceSession::Clock::time_point DeviceSession::exchangeDeadline(const SerialPort& line) const {
    const Clock::time_point own = Clock::now() + readTimeout(line.timeout());
    const Clock::rep limit = _exchangeLimit.load();
    if (limit == NoLimit)
        return own;
    return std::min(own, Clock::time_point(Clock::duration(limit)));
}

std::optional<DeviceSession::Bytes> DeviceSession::exchange(SerialPort& line, const Bytes& frame) {
    _exchangeTimedOut.store(false);
    const int written = line.writeData(frame);
    // One deadline for the whole exchange, counted from the write: frames of other types, our own
    // echo and bytes that never make a frame do not make it last longer.
    const Clock::time_point deadline = exchangeDeadline(line);
    if (!port() || written != static_cast<int>(frame.size())) {
        DiagnosticLog::line("Could not write my whole sequence.");
        return std::nullopt;
    }
    // The device answers with a frame of the same type, of kind 'r' (or 'e', a refusal); frames of
    // other types that come first (stream frames, answers to an earlier request) are skipped, and
    // so is a 'c' frame of the type: our own request echoed by the line.
    const uint8_t type = frame[2];
    for (;;) {
        const auto readBefore = [&line, deadline](int length) {
            return line.readDataBefore(length, deadline);
        };
        auto reply = readFrame(readBefore, [this] { return port() != nullptr; });
        if (!reply || reply->size() < static_cast<size_t>(QuorvellaneCommandProtocol::HeaderSize)) {
            _exchangeTimedOut.store(Clock::now() >= deadline && line.isPresent());
            throw QuorvellaneError::NoConnectionError;
        }
        const uint8_t kind = (*reply)[0];
        if ((*reply)[2] == type && (kind == QuorvellaneCommandProtocol::ResponseByte ||
                                    kind == QuorvellaneCommandProtocol::ErrorByte))
            return reply;
        noteSkippedFrame(*reply);
    }
}

std::shared_ptr<QuorvellaneCommand> DeviceSession::queryDevice(uint8_t code) {
    const std::shared_ptr<SerialPort> line = port();
    if (!line)
        throw QuorvellaneError::NoConnectionError;
    std::optional<Bytes> reply;
    try {
        reply = exchange(*line, QuorvellaneCommandProtocol::queryFrame(code));
    } catch (PortError) {
        DiagnosticLog::line("Caught an error on write");
        throw QuorvellaneError::NoConnectionError;
    }
    if (!reply)
        return nullptr;
    // An error frame or a malformed answer still gives an object, with valid() false.
    return QuorvellaneMessageFactory::createFromWire(*reply);
}

bool DeviceSession::sendCommand(QuorvellaneCommand& command) {
    const std::shared_ptr<SerialPort> line = port();
    if (!line)
        throw QuorvellaneError::NoConnectionError;
    // The base class has no frame (NotImplementedError); that and every other serialize error
    // passes through, as does the port's own error from writing.
    const Bytes frame = command.serialize();
    const std::optional<Bytes> reply = exchange(*line, frame);
    // Only the reply's header is judged: an error frame ('e') or a wrong length gives false.
    return reply && QuorvellaneCommandProtocol::verifyHeader(*reply, frame[2]);
}

bool DeviceSession::lineGone() const {
    const std::shared_ptr<SerialPort> line = port();
    return !line || !line->isPresent();
}

bool DeviceSession::startClarityStream() {
    QCAutoTune start;
    start.channel = 2;
    try {
        return sendCommand(start);
    } catch (...) {
        return false;
    }
}

DeviceSession::StreamPass DeviceSession::readClarity() {
    const auto frame = readMessage();
    if (!frame)
        return {};
    const auto reading =
        std::dynamic_pointer_cast<QCAutoTune>(QuorvellaneMessageFactory::createFromWire(*frame));
    if (!reading || !reading->valid())
        return StreamPass{true, std::nullopt};
    return StreamPass{true, reading->maxThreshold()};
}

void DeviceSession::stopClarityStream() {
    QCAutoTune stop;
    stop.channel = 0;
    try {
        (void)sendCommand(stop);
    } catch (...) {
        // The stream is switched off on a best-effort basis: a lost port changes nothing here.
    }
}

DeviceSession::DurationPass DeviceSession::pollDuration() {
    std::shared_ptr<QuorvellaneCommand> answer;
    try {
        answer = queryDevice(rawValue(QuorvellaneMessageType::MessageTypeLastHumDuration));
    } catch (...) {
        return {};
    }
    if (!answer)
        return {};
    DurationPass pass{true, answer->valid(), std::nullopt};
    if (const auto last = std::dynamic_pointer_cast<QCLastHumDuration>(answer))
        pass.seconds = last->duration();
    return pass;
}
