#pragma once

#include "BackgroundTasks.h"
#include "DeviceSession.h"
#include "MainQueue.h"
#include "QuorvellaneModelTypes.h"
#include "QuorvellaneSettings.h"

#include <QObject>
#include <QTimer>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QuorvellaneCommand;

// What a device held before a programming run: read fresh from it just before the run's first
// command, with the notes of the values that read brought into range (as readAdjustments says
// them) and the dongle it came from.
struct HeldSettings {
    QuorvellaneSettings settings;
    std::vector<std::string> adjustments;
    std::optional<FoundDongle> device;
};
class SerialPort;
struct DiscoveryResult;

// The device-control object: the settings model and the states the pages show, over the device
// session that holds the connection with the dongle. One instance lives for the whole run. It lives
// on the GUI thread, and only the GUI thread changes its published properties (each one emits its
// NOTIFY signal on every assignment, also of the same value); the session's operations run on
// background tasks that post their changes to the GUI thread through mainQueue().
class QuorvellaneSwitch : public QObject, public QuorvellaneModelTypes {
    Q_OBJECT
public:
    explicit QuorvellaneSwitch(QObject* parent = nullptr);
    ~QuorvellaneSwitch() override;

    // Where discovery looks for dongles: a directory and a node-name prefix (by default /dev/ and
    // the platform's prefix), or one node only (--port). Set before connecting.
    void setDiscoveryDirectory(const std::string& directory, const std::string& prefix);
    void setOnlyPort(std::optional<std::string> path);
    // With several dongles: refuse to choose instead of picking the first with a warning.
    void setRefuseSeveralDongles(bool refuse) { _session.setRefuseSeveralDongles(refuse); }
    // The dongle to take when several answer (see DeviceSession::setPreferredDongle). Any thread.
    void setPreferredDongle(std::optional<FoundDongle> dongle) {
        _session.setPreferredDongle(std::move(dongle));
    }
    // The dongles the last connect found, and the one it opened last. Any thread.
    std::vector<FoundDongle> foundDongles() const { return _session.foundDongles(); }
    std::optional<FoundDongle> connectedDongle() const { return _session.connectedDongle(); }
    void setSysfsRoots(std::string sysRoot, std::string devRoot) {
        _session.setSysfsRoots(std::move(sysRoot), std::move(devRoot));
    }
    std::string discoveryDirectory() const { return _session.discoveryDirectory(); }
    std::string discoveryPrefix() const { return _session.discoveryPrefix(); }
    std::optional<std::string> onlyPort() const { return _session.onlyPort(); }
    // Whether the connection's line is dead (DeviceSession::lineIsDead): the dongle was pulled out,
    // perhaps put back at once under the same name. Cheap and without waiting: any thread.
    bool lineIsDead() const { return _session.lineIsDead(); }
    // A node went away: if it comes back it is asked again, even if it answered as another device.
    void forgetNode(const std::string& path) { _session.forgetNode(path); }

    // --- Published properties (GUI thread only) ---
    ConnectionStatus connectionState() const { return _connectionState; }
    void setConnectionState(ConnectionStatus value);
    OutputPath outputPath() const { return _settings.outputPath; }
    void setOutputPath(OutputPath value);
    OutputMode outputMode() const { return _settings.outputMode; }
    void setOutputMode(OutputMode value);
    keyList outputKeys() const { return _settings.outputKeys; }
    void setOutputKeys(keyList value);
    float clarity() const { return _settings.clarity; }
    void setClarity(float value);
    float cutoff() const { return _settings.cutoff; }
    void setCutoff(float value);
    bool shortEnabled() const { return _settings.shortEnabled; }
    void setShortEnabled(bool value);
    bool longEnabled() const { return _settings.longEnabled; }
    void setLongEnabled(bool value);
    bool justSaved() const { return _justSaved; }
    void setJustSaved(bool value);
    double readWriteProgress() const { return _readWriteProgress; }
    void setReadWriteProgress(double value);
    // True while a programming run reads the stored settings back to check them (after step 5).
    bool readingBack() const { return _readingBack; }
    void setReadingBack(bool value);
    PollingState pollingState() const { return _pollingState; }
    // Whether the clarity readings begun last were begun in the background (see
    // beginClarityPolling); false once duration readings were begun. GUI thread.
    bool backgroundClarityReadings() const { return _backgroundClarity; }
    void setPollingState(PollingState value);
    double detectedClarity() const { return _detectedClarity; }
    void setDetectedClarity(double value);
    double detectedDuration() const { return _detectedDuration; }
    void setDetectedDuration(double value);

    // The nine settings as one value. Applying one publishes the nine changes one by one, in the
    // order a settings file gives them: output path, mode, long, short, the long, short and direct
    // key, clarity, cutoff.
    const QuorvellaneSettings& settings() const { return _settings; }
    void applySettings(const QuorvellaneSettings& settings);
    // True when the last programming run of this connection succeeded and the settings have not
    // been changed since: the device stores exactly what the pages show. GUI thread.
    bool deviceHoldsSettings() const { return _writtenSettings && *_writtenSettings == _settings; }

    // --- Plain state, readable from any thread ---
    // The last failure (connecting, reading, programming, loading a file, the line lost), or the
    // warning of several dongles after a connect; and its English.
    std::optional<Problem> lastProblem() const { return _session.lastProblem(); }
    std::optional<std::string> lastError() const;
    // Why the last connect() failed (kind none after a success). Any thread.
    DeviceSession::ConnectProblem connectProblem() const { return _session.connectProblem(); }
    bool bgIsProcessing() const { return _bgIsProcessing.load(); }
    bool isValid() const { return _session.isValid(); }
    bool hasSerialPort() const;
    // The node of the connection's port, or empty without one. Any thread.
    std::string connectedPath() const;
    // True when there is no port or its dongle went away. Any thread.
    bool lineGone() const { return _session.lineGone(); }
    // True while connect() runs (from its first step to its return).
    bool connectInProgress() const { return _connectInProgress.load(); }
    // True once a polling worker found that the dongle went away (see connectionLost); the next
    // connect() clears it.
    bool hasLostConnection() const { return _lostConnection.load(); }
    // After a successful read of the device's settings: one line per value the device holds that
    // lies outside what the wizard can show and was clamped into range (not a number: the model's
    // default), naming the settings-file attribute, the device's value and the value used. Empty
    // when every value was in range.
    std::vector<std::string> readAdjustments() const;

    // --- Operations; the long ones block their thread and must run on a background task ---
    bool connect();
    // Connects again after the connection failed or was lost, keeping the settings the pages show:
    // the port is closed, the dongle found and opened again, version and status checked, and the
    // device's stored settings are not read. Background task.
    bool reconnect();
    // True once a reconnect() found another device than the one connected before (see
    // FoundDongle::sameDevice): the settings the pages show were not made for it, and programming
    // waits for the user's word. Stays true until keepSettingsForThisDevice() or a connect().
    // Any thread.
    bool connectedToOtherDevice() const { return _otherDevice.load(); }
    void keepSettingsForThisDevice() { _otherDevice.store(false); }
    void disconnect(bool flush);
    DiscoveryResult listDevices();
    // The dongles found with what sysfs says of each (DeviceSession::identify). Any thread.
    std::vector<FoundDongle> identify(const DiscoveryResult& found) const { return _session.identify(found); }
    bool readSettingsFromDevice();
    // Programs the device with the settings shown (progress 1 to 5, then the read-back). With a
    // step before programming set, the device's stored settings are read first and handed to it.
    bool commitSettingsToDevice();
    // The step before programming: with one set, every programming run first reads the settings
    // the device stores now (quietly: nothing is published, no progress) and calls `step` with
    // them on the run's background task; a failed read or a problem the step returns ends the run
    // before any programming command is sent, the problem left as the last one. Without a step
    // nothing is read first. Any thread; the run takes the step in force when it begins.
    using BeforeProgramming = std::function<std::optional<Problem>(const HeldSettings& held)>;
    void setBeforeProgramming(BeforeProgramming step);
    // What the last programming run read before its first command (set on the GUI thread before
    // that command is sent); none before such a run. GUI thread.
    const std::optional<HeldSettings>& heldBeforeProgramming() const { return _heldBefore; }
    // After a termination signal: the exchange under way and every one after it end within one
    // read time-out from now (see DeviceSession::limitExchangesToOneDeadline). Any thread.
    void limitExchangesToOneDeadline() { _session.limitExchangesToOneDeadline(); }
    std::shared_ptr<QuorvellaneCommand> queryDevice(uint8_t code);
    bool sendCommand(QuorvellaneCommand& command);
    // `background`: the readings are the wizard's own (hum access listens to them on every
    // page), not a page's: they leave the pages free to move on (see backgroundClarityReadings).
    void beginClarityPolling(bool background = false);
    void beginDurationPolling();
    // Saves the settings to a file (false, with the last problem fileNotSaved naming the file and
    // the reason, when it is not in place) and loads them from one (false with the load's problem).
    bool writeXML(const QString& filename);
    bool loadXML(const QString& filename);
    // The same by a file name as the system spells it (bytes, not necessarily UTF-8).
    bool writeXML(const std::string& path);
    bool loadXML(const std::string& path);

    // Sets pollingState to none (when it is not already) and calls done on the GUI thread once no
    // polling worker runs any more and what it posted last (the readings back at 0) has been shown,
    // testing every 20 ms without blocking the GUI thread. A worker
    // that was started but has not published its polling state yet does not start polling.
    void stopPolling(std::function<void()> done);

    // Runs fn as a background task of this object (one task per user action); it is joined before
    // the object goes away.
    void runInBackground(std::function<void()> fn);
    int runningBackgroundTasks() const { return _tasks.runningCount(); }

    MainQueue& mainQueue() { return _mainQueue; }

    // How the clarity worker's readings reached the GUI thread: every reading, the posts made, the
    // readings that replaced a value still waiting for the GUI thread, the posts pending now and
    // the most posts ever pending at once (at most one by design).
    //
    // While readings come faster than one per clarityHandOffHold, the GUI thread takes them at most
    // once per hold, by a timer of its own, and the worker posts nothing meanwhile: a reading then
    // waits up to that long without a post (and without counting as pending), and the newest
    // reading is still the one shown. A reading whose hold has run out without the GUI thread
    // taking it is posted as before. Slower readings are posted one by one, each at once.
    struct ClarityPostStats {
        uint64_t readings = 0;
        uint64_t posts = 0;
        uint64_t replaced = 0;
        int pending = 0;
        int maxPending = 0;
    };
    ClarityPostStats clarityPostStats() const;
    static constexpr std::chrono::milliseconds clarityHandOffHold{4};

    // Every clarity reading, not only the newest one that detectedClarity shows: while kept, each
    // reading of the worker goes into a bounded buffer (the oldest are dropped beyond
    // maxKeptClarityReadings) before the detectedClarity change that covers it is posted, so a
    // handler of detectedClarityChanged that takes the buffer sees every reading once, in order.
    // GUI thread; turning it off empties the buffer.
    static constexpr size_t maxKeptClarityReadings = 65536;
    void setKeepClarityReadings(bool keep);
    std::vector<double> takeClarityReadings();
    // The same with the moment each reading came off the line (the clarity history's time axis).
    struct TimedClarityReading {
        double value = 0.0;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<TimedClarityReading> takeTimedClarityReadings();

    // Seconds to counts of 40 ms for the 16-bit duration fields: truncated toward zero, clamped
    // into 0..65535, and 0 for a value that is not a number.
    static uint16_t durationCounts(float seconds);

    // What reading and writing say when there is no connection, and a polling worker when the
    // dongle went away.
    static constexpr const char* lostConnectionText = DeviceSession::lostConnectionText;

    // The text for "no dongle answered": the fixed message, then, after a blank line, one line per
    // candidate that could not be asked because it was in use or the user lacks the rights.
    static std::string noDongleText(const DiscoveryResult& found);

signals:
    void connectionStateChanged(QuorvellaneSwitch::ConnectionStatus value);
    void outputPathChanged(QuorvellaneSwitch::OutputPath value);
    void outputModeChanged(QuorvellaneSwitch::OutputMode value);
    void outputKeysChanged(QuorvellaneSwitch::keyList value);
    void clarityChanged(float value);
    void cutoffChanged(float value);
    void shortEnabledChanged(bool value);
    void longEnabledChanged(bool value);
    void justSavedChanged(bool value);
    void readWriteProgressChanged(double value);
    void readingBackChanged(bool value);
    void pollingStateChanged(QuorvellaneSwitch::PollingState value);
    void detectedClarityChanged(double value);
    void detectedDurationChanged(double value);
    // A running polling worker found that the dongle went away (its line was hung up or its node
    // removed). By then lastError holds the lost-connection text; right after this signal
    // pollingState becomes none and the worker ends. Emitted on the GUI thread.
    void connectionLost();
    // The readings of `reading` asked for did not start: the device refused the start, half
    // answered it or did not answer (`problem` says which readings; lastError holds its English
    // too). Not emitted when a stop was asked for meanwhile. Emitted on the GUI thread, once
    // pollingState is none and the worker no longer uses the line.
    void pollingNotStarted(QuorvellaneSwitch::PollingState reading, const Problem& problem);

private:
    friend class QuorvellaneSwitchTestAccess; // the device tests reach readMessage and the port

    void setLastProblem(std::optional<Problem> problem) { _session.setLastProblem(std::move(problem)); }
    void assertGuiThread() const;
    // How the session's reports reach the GUI thread.
    DeviceSession::Reporter sessionReporter();
    void publishSettingRead(DeviceSession::ReadStep step, const QuorvellaneSettings& read);
    // The workers; stopsAtStart is the count of stop requests when the worker was started.
    void clarityPolling(uint64_t stopsAtStart);
    void durationPolling(uint64_t stopsAtStart);
    // True when a stop was asked for since a worker started; call on the GUI thread.
    bool stoppedSince(uint64_t stopsAtStart) const { return _stopRequests.load() != stopsAtStart; }
    // Hands a clarity reading to the GUI thread, keeping at most one such post pending: a newer
    // reading replaces the value of a post that has not run yet, or the value the hold keeps.
    void postClarityReading(double value);
    // Posts the waiting value; with _clarityPostMutex held.
    void postPendingClarityLocked();
    // GUI thread: shows the waiting value (none: nothing waits), from a post or the hold's timer,
    // and holds the next readings back for clarityHandOffHold when they come faster than that.
    void showPendingClarity(bool fromPost);
    // GUI thread: shows what waits and ends the hold (the worker's readings are over).
    void endClarityHold();
    // Sleeps in short steps until `until`, returning early once pollingState is no longer `state`.
    void pauseWhilePolling(PollingState state, std::chrono::steady_clock::time_point until);
    // Called by a polling worker whose line went away: leaves the lost-connection text, then on
    // the GUI thread emits connectionLost and ends polling. True when the line is gone.
    bool endPollingIfLineGone();
    // The problem of a start of `reading` that failed, left as the last problem.
    Problem pollingStartFailed(PollingState reading);

    // Changes posted to the GUI thread without waiting.
    void postConnectionState(ConnectionStatus state);
    void postProgress(double progress);

    // Published values, GUI thread only.
    ConnectionStatus _connectionState = ConnectionStatus::idle;
    QuorvellaneSettings _settings;
    std::optional<QuorvellaneSettings> _writtenSettings; // what the last successful write stored
    std::optional<HeldSettings> _heldBefore;
    bool _justSaved = false;
    double _readWriteProgress = 0.0;
    bool _readingBack = false;
    PollingState _pollingState = PollingState::none;
    double _detectedClarity = 0.0;
    double _detectedDuration = 0.0;

    // Mirrors of the two published values that background tasks read.
    std::atomic<ConnectionStatus> _connectionStateMirror{ConnectionStatus::idle};
    std::atomic<PollingState> _pollingStateMirror{PollingState::none};
    bool _backgroundClarity = false; // GUI thread

    std::atomic<bool> _bgIsProcessing{false};
    // Counts every assignment of pollingState = none (every stop request).
    std::atomic<uint64_t> _stopRequests{0};
    std::atomic<bool> _connectInProgress{false};
    std::atomic<bool> _lostConnection{false};
    std::atomic<bool> _otherDevice{false};

    // Reads the device's stored settings and runs the step before programming; a problem ends
    // the run. Background task.
    std::optional<Problem> readAndRunBeforeProgramming(const BeforeProgramming& step);

    mutable std::mutex _beforeProgrammingMutex;
    BeforeProgramming _beforeProgramming;

    mutable std::mutex _clarityPostMutex;
    std::optional<double> _pendingClarity;
    bool _pendingClarityPosted = false; // a post will show _pendingClarity
    // Until then the GUI thread's timer takes the readings (no post is needed); the past: no hold.
    std::chrono::steady_clock::time_point _clarityHoldUntil{};
    std::chrono::steady_clock::time_point _lastClarityShown{}; // GUI thread
    QTimer* _clarityHoldTimer = nullptr;                      // GUI thread
    ClarityPostStats _clarityStats;
    bool _keepClarityReadings = false;
    std::deque<TimedClarityReading> _keptClarityReadings;

    MainQueue _mainQueue;
    DeviceSession _session; // reports through _mainQueue
    BackgroundTasks _tasks; // declared last: joined first, while everything it uses still exists
};

Q_DECLARE_METATYPE(QuorvellaneSwitch::keyList)
