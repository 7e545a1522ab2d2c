// Running the device session's operations for the pages and publishing what they report on the
// GUI thread, in the order and at the moments the session reports it.
#include "QuorvellaneSwitch.h"

#include "DiagnosticLog.h"
#include "DongleDiscovery.h"
#include "SerialPort.h"

#include <string>

namespace {

// connect() runs from its first step to its return with the flag up, whatever way it returns.
class ConnectRun {
public:
    // The flag is held by reference and must outlive this object.
    explicit ConnectRun(std::atomic<bool>& flag) : _flag(flag) { _flag.store(true); }
    ~ConnectRun() { _flag.store(false); }
    // Copying is ruled out because the copy's destructor would lower the flag while the first
    // object's run is still going on.
    ConnectRun(const ConnectRun&) = delete;
    ConnectRun& operator=(const ConnectRun&) = delete;

private:
    std::atomic<bool>& _flag;
};

} // namespace

// The callbacks capture this, so the switch must stay alive for as long as the session may report.
DeviceSession::Reporter QuorvellaneSwitch::sessionReporter() {
    return DeviceSession::Reporter{
        .progress = [this](double step) { postProgress(step); },
        .state =
            [this](ConnectionStatus state, bool wait) {
                // With wait set, the session goes on only once the GUI thread has made the change;
                // otherwise the change is just queued and the session may run ahead of it.
                if (wait)
                    _mainQueue.postAndWait([this, state] { setConnectionState(state); });
                else
                    postConnectionState(state);
            },
        .settingRead = [this](DeviceSession::ReadStep step,
                              const QuorvellaneSettings& read) { publishSettingRead(step, read); },
        .readingBack = [this] { _mainQueue.post([this] { setReadingBack(true); }); },
    };
}

void QuorvellaneSwitch::postConnectionState(ConnectionStatus state) {
    _mainQueue.post([this, state] { setConnectionState(state); });
}

void QuorvellaneSwitch::postProgress(double progress) {
    _mainQueue.post([this, progress] { setReadWriteProgress(progress); });
}

// Each value read is its own change on the GUI thread. A key replacement keeps the other keys as
// they are when the change is made: the pages may have changed them meanwhile.
void QuorvellaneSwitch::publishSettingRead(DeviceSession::ReadStep step, const QuorvellaneSettings& read) {
    using Step = DeviceSession::ReadStep;
    // The posted changes run after this function has returned, so each lambda captures its values
    // by copy; a reference to read could dangle by then.
    switch (step) {
    case Step::outputPath:
        _mainQueue.post([this, path = read.outputPath] { setOutputPath(path); });
        return;
    case Step::detection:
        // Mode and both enabled flags change in one posted step, so no other posted work runs
        // between them and sees a new mode with old flags.
        _mainQueue.post([this, read] {
            setOutputMode(read.outputMode);
            setShortEnabled(read.shortEnabled);
            setLongEnabled(read.longEnabled);
        });
        return;
    case Step::cutoff:
        _mainQueue.post([this, cutoff = read.cutoff] { setCutoff(cutoff); });
        return;
    case Step::clarity:
        _mainQueue.post([this, clarity = read.clarity] {
            setClarity(clarity);
            setReadWriteProgress(6);
        });
        return;
    case Step::shortKey:
        _mainQueue.post([this, key = read.outputKeys.shortKey] {
            keyList changed = _settings.outputKeys;
            changed.shortKey = key;
            setOutputKeys(changed);
        });
        return;
    case Step::longKey:
        _mainQueue.post([this, keys = read.outputKeys] {
            keyList changed = _settings.outputKeys;
            changed.longKey = keys.longKey;
            setOutputKeys(changed);
            changed = _settings.outputKeys;
            changed.directKey = keys.directKey;
            setOutputKeys(changed);
        });
        return;
    }
}

DiscoveryResult QuorvellaneSwitch::listDevices() {
    return _session.listDevices();
}

std::shared_ptr<QuorvellaneCommand> QuorvellaneSwitch::queryDevice(uint8_t code) {
    return _session.queryDevice(code);
}

bool QuorvellaneSwitch::sendCommand(QuorvellaneCommand& command) {
    return _session.sendCommand(command);
}

bool QuorvellaneSwitch::connect() {
    // The object needs a name: an unnamed temporary would be destroyed at the end of this line and
    // lower the flag before the work starts.
    const ConnectRun run(_connectInProgress);
    _lostConnection.store(false);
    _otherDevice.store(false);
    if (!_session.open())
        return false;

    DiagnosticLog::line("Connected. Going to read settings");
    if (!readSettingsFromDevice()) {
        DiagnosticLog::line("Failed to read settings.");
        // Waiting here means that a caller who gets false finds the error state already set.
        _mainQueue.postAndWait([this] { setConnectionState(ConnectionStatus::error); });
        return false;
    }
    DiagnosticLog::line("Settings read successfully.");
    _session.stopLeftoverStream();
    _session.finishConnect();
    _mainQueue.postAndWait([this] {
        DiagnosticLog::line("Successful connection!");
        // A record of what was last written belongs to the previous connection; the next
        // successful commit fills it again.
        _writtenSettings.reset();
        setConnectionState(ConnectionStatus::connected);
    });
    DiagnosticLog::line(std::string("Status updated now: ") + name(_connectionStateMirror.load()));
    return true;
}

bool QuorvellaneSwitch::reconnect() {
    const ConnectRun run(_connectInProgress);
    _lostConnection.store(false);
    DiagnosticLog::line("Connecting again; the settings shown are kept.");
    _session.close(false);
    // Taken before open(), so that the dongle known from the earlier connection can be compared
    // with the one found now.
    const std::optional<FoundDongle> before = _session.connectedDongle();
    if (!_session.open())
        return false;
    const std::optional<FoundDongle> now = _session.connectedDongle();
    // A difference is reported only when both dongles are known; if either is missing, the flag is
    // left as it was.
    if (before && now && !now->sameDevice(*before)) {
        DiagnosticLog::line("This is another device than the one connected before: " + now->path + ".");
        // Another device does not end the reconnect: the function still goes on to return true, so
        // a caller has to look at this flag to learn of the change.
        _otherDevice.store(true);
    }
    _session.stopLeftoverStream();
    _session.finishConnect();
    _mainQueue.postAndWait([this] {
        DiagnosticLog::line("Connected again.");
        setConnectionState(ConnectionStatus::connected);
    });
    return true;
}

bool QuorvellaneSwitch::readSettingsFromDevice() {
    return _session.readSettings(_connectionStateMirror.load()).ok;
}

bool QuorvellaneSwitch::commitSettingsToDevice() {
    if (!_session.isValid())
        return false;
    setLastProblem(std::nullopt);
    // Every state but connected is refused, writing included, so a second commit that starts while
    // one is under way ends here.
    if (_connectionStateMirror.load() != ConnectionStatus::connected)
        return _session.refuse(Problem{.kind = Problem::Kind::lostConnection}).ok;

    // The settings are the GUI thread's; they are taken there, in the same step that shows the
    // write has begun, and the commands are built from that copy.
    QuorvellaneSettings settings;
    // Capturing the local settings by reference works only because postAndWait returns after the
    // step has run; a plain post would leave the copy below unfilled.
    _mainQueue.postAndWait([this, &settings] {
        setConnectionState(ConnectionStatus::writing);
        setReadWriteProgress(0);
        settings = _settings;
    });
    BeforeProgramming before;
    {
        // The step is copied out and run without the lock, so setBeforeProgramming need not wait
        // for a whole device read and may even be called from within the step.
        std::lock_guard lock(_beforeProgrammingMutex);
        before = _beforeProgramming;
    }
    if (before) {
        if (std::optional<Problem> problem = readAndRunBeforeProgramming(before)) {
            setLastProblem(problem);
            DiagnosticLog::line("Not programming: " + ProblemText::logged(*problem));
            // The device is untouched; a read that failed has shown the error state already.
            _mainQueue.post([this] {
                // Checked when the posted step runs, so a state set in the meantime, such as
                // disconnected, is not overwritten with connected.
                if (_connectionState == ConnectionStatus::writing)
                    setConnectionState(ConnectionStatus::connected);
            });
            return false;
        }
    }
    if (!_session.writeSettings(settings)) {
        _mainQueue.post([this] {
            // The write may fail before or after reading back was announced, so the flag is
            // lowered only if it is up.
            if (_readingBack)
                setReadingBack(false);
        });
        return false;
    }
    _mainQueue.post([this, settings] {
        // The copy that was sent is recorded, not _settings, which the pages may have changed
        // during the write. As this is posted without waiting, true can be returned before the
        // state is connected again.
        _writtenSettings = settings;
        setReadingBack(false);
        setReadWriteProgress(5);
        setConnectionState(ConnectionStatus::connected);
    });
    DiagnosticLog::line("Save completed.");
    return true;
}

void QuorvellaneSwitch::setBeforeProgramming(BeforeProgramming step) {
    std::lock_guard lock(_beforeProgrammingMutex);
    _beforeProgramming = std::move(step);
}

// An empty result lets the write go ahead; a problem stops it. The step runs on the calling
// thread, not on the GUI thread.
std::optional<Problem> QuorvellaneSwitch::readAndRunBeforeProgramming(const BeforeProgramming& step) {
    DiagnosticLog::line("Reading the settings the device holds before programming it.");
    DeviceSession::StoredRead read = _session.readStoredSettings();
    // A failed read without a problem of its own gets lostConnection, since an empty result would
    // be taken as leave to write.
    if (!read.ok)
        return read.problem ? read.problem : std::optional<Problem>(Problem{.kind = Problem::Kind::lostConnection});
    HeldSettings held{.settings = read.settings,
                      .adjustments = std::move(read.adjustments),
                      .device = _session.connectedDongle()};
    if (std::optional<Problem> problem = step(held))
        return problem;
    // Reached only when the step raised no problem, so after a refusal _heldBefore keeps its
    // earlier value. The wait is needed because held is a local captured by reference.
    _mainQueue.postAndWait([this, &held] { _heldBefore = held; });
    return std::nullopt;
}

void QuorvellaneSwitch::disconnect(bool flush) {
    assertGuiThread();
    // The session is closed before the state changes, so whatever reacts to disconnected finds the
    // close call already done.
    _session.close(flush);
    setConnectionState(ConnectionStatus::disconnected);
}
