#pragma once

#include "FoundDongle.h"
#include "Problem.h"
#include "ProblemText.h"
#include "QuorvellaneModelTypes.h"
#include "QuorvellaneSettings.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QuorvellaneCommand;
class SerialPort;
struct DiscoveryResult;
enum class QuorvellaneMessageType : uint8_t;

// The conversation with the device over the one dongle of a connection, without Qt: finding and
// opening the dongle, the version and status check, reading and writing the settings, the clarity
// stream and the polled hum length. It owns the port from the open to close(). Its operations block
// their thread (each answer may take up to the line's 2 s time-out): run them on a background task.
// One operation at a time; the last failure (lastProblem, in English lastError) and the port may be
// read from any thread. The session links no Qt: a Qt header does not compile here.
//
// What an operation has to say while it runs (progress, a state change, a setting as its answer
// arrives) goes to the Reporter given at construction, at the moment it happens: its owner decides
// how that reaches the people watching (the switch posts it to the GUI thread).
class DeviceSession {
public:
    using ConnectionStatus = QuorvellaneModelTypes::ConnectionStatus;
    using Bytes = std::vector<uint8_t>;

    // The parts of the settings that the read reports, each as soon as its answer has arrived.
    enum class ReadStep {
        outputPath, // outputPath
        detection,  // outputMode, shortEnabled, longEnabled
        cutoff,     // cutoff
        clarity,    // clarity
        shortKey,   // outputKeys.shortKey
        longKey,    // outputKeys.longKey and outputKeys.directKey (the device holds one key for both)
    };

    struct Reporter {
        // The step of the read/write progress reached.
        std::function<void(double step)> progress;
        // A connection state to show; with `wait` the operation goes on only once it is shown.
        std::function<void(ConnectionStatus state, bool wait)> state;
        // The settings read so far; `step` names the values that have just arrived.
        std::function<void(ReadStep step, const QuorvellaneSettings& read)> settingRead;
        // Programming has stored the settings and now reads them back (after progress 5).
        std::function<void()> readingBack;
    };

    // How an operation ended: ok, or the failure that lastProblem now holds (none for the one
    // refusal without a reason: programming before any successful read).
    struct Outcome {
        bool ok = true;
        std::optional<Problem> problem;
        // The failure's English; empty without one.
        std::string failure() const { return problem ? ProblemText::english(*problem) : std::string(); }
        explicit operator bool() const { return ok; }
    };

    // Why the last connect failed, in terms of what the user can do about it; `path` names the
    // node concerned where there is one. Derived from the last problem (connectProblemOf).
    struct ConnectProblem {
        enum class Kind {
            none,           // no failure (or the connect has not ended)
            noDongle,       // no candidate node at all, or only other devices
            silentDongle,   // a candidate node that was asked and gave no answer
            busy,           // the dongle is in use by another program
            permission,     // this user may not open the dongle
            noSuchPath,     // the node named on the command line does not exist
            notSerial,      // the node named on the command line is no serial device
            portFailed,     // the dongle answered the probe, but opening it for the connection failed
            noAnswer,       // the opened dongle gave no usable answer to the version or status query
            linkDown,       // the dongle answered, the device is off or not in configuration mode
            readFailed,     // reading the settings failed
            severalDongles, // several dongles answered and the owner does not let one be picked
            noFolder,       // the folder named to look in (--dev-dir) does not exist
        };
        ConnectProblem() = default;
        ConnectProblem(Kind kind, std::string path = {}, std::string groupCommand = {})
            : kind(kind), path(std::move(path)), groupCommand(std::move(groupCommand)) {}
        Kind kind = Kind::none;
        std::string path;
        // For `permission`: the command that gives this user the group that owns the node, when
        // both are known ("sudo usermod -a -G dialout anna"). The attempt looks both up, off the
        // window's thread: the user database may be on the network.
        std::string groupCommand;
        friend bool operator==(const ConnectProblem&, const ConnectProblem&) = default;
    };

    // A read's outcome with the settings read: complete only when ok.
    struct ReadOutcome : Outcome {
        QuorvellaneSettings settings;
    };

    explicit DeviceSession(Reporter reporter);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // Where discovery looks for dongles (see QuorvellaneSwitch). Any thread.
    void setDiscoveryDirectory(const std::string& directory, const std::string& prefix);
    void setOnlyPort(std::optional<std::string> path);
    // With several dongles and none of them the preferred one: pick the first (with a warning), or
    // refuse to choose (a failure that lists them, see foundDongles). Any thread.
    void setRefuseSeveralDongles(bool refuse) { _refuseSeveral.store(refuse); }
    // The dongle to take when several answer: the one the user chose, else the one of the last
    // connection (a successful open makes it the preferred one). Any thread.
    void setPreferredDongle(std::optional<FoundDongle> dongle);
    std::optional<FoundDongle> preferredDongle() const;
    // The dongles the last open() found, in walk order. Any thread.
    std::vector<FoundDongle> foundDongles() const;
    // The dongle of the last successful open (kept after the port is closed). Any thread.
    std::optional<FoundDongle> connectedDongle() const;
    // Where the USB facts of a node are read (a sysfs tree and its dev tree); tests give trees of
    // their own. Before the first open().
    void setSysfsRoots(std::string sysRoot, std::string devRoot);
    // The discovery in force: the directory and prefix, or the one node of setOnlyPort.
    std::string discoveryDirectory() const;
    std::string discoveryPrefix() const;
    std::optional<std::string> onlyPort() const;
    // A directory walk leaves out the nodes that answered as some other device, until
    // forgetNode() says that the node went away (a new device may come in its place).
    DiscoveryResult listDevices();
    // What sysfs says about each dongle found (its USB serial number and by-id name), in the
    // order found. Any thread.
    std::vector<FoundDongle> identify(const DiscoveryResult& found) const;
    void forgetNode(const std::string& path);

    // --- The operations ---
    // Finds the dongle, opens its port and checks that the device answers and has its link up
    // (progress 0 to 2). With several dongles it takes the preferred one; without one among them it
    // refuses, or picks the first and leaves the warning text, which finishConnect() leaves again
    // once the settings were read (see setRefuseSeveralDongles).
    Outcome open();
    void finishConnect();
    // Reads the settings the device stores (progress 3 to 6), reporting each as it arrives; the
    // clarity threshold and cutoff are brought into the wizard's ranges (see readAdjustments).
    // `shown` is the connection state its owner shows: the read belongs to a connect in progress.
    ReadOutcome readSettings(ConnectionStatus shown);
    // A read's outcome with the settings read and the notes of the values it brought into range.
    struct StoredRead : ReadOutcome {
        std::vector<std::string> adjustments;
    };
    // Reads the settings the device stores now, as readSettings does, but quietly: nothing is
    // reported (no setting, no progress) and readAdjustments() keeps the connect's notes; this
    // read's notes come with its result. Refused before a first successful read. A failed query
    // shows the error state as in any read.
    StoredRead readStoredSettings();
    // Programs the device with `settings` and has it store them (progress 1 to 5), then reads back
    // every setting it sent that the device can be asked for (x, p, d, h, k; p only where it was
    // sent): ok only when each reads back as sent.
    Outcome writeSettings(const QuorvellaneSettings& settings);
    // A device found still streaming clarity readings at connect is told to stop.
    void stopLeftoverStream();
    // Ends the connection; with `flush`, reads what is left on the line first (up to the time-out).
    void close(bool flush);
    // A failure of the caller's own: leaves the problem and returns it as the outcome.
    Outcome refuse(Problem problem);

    // What reading and writing say when there is no connection, and a polling worker when the
    // dongle went away (the English of lostConnection).
    static constexpr const char* lostConnectionText = ProblemText::lostConnection;

    // The clarity stream: switched on (false when the device did not accept it), one frame read
    // (no value: nothing usable came within the time-out), switched off again on a best-effort basis.
    bool startClarityStream();
    struct StreamPass {
        bool frame = false;           // a whole frame came
        std::optional<float> reading; // it was a valid clarity reading, as the device sends it
    };
    StreamPass readClarity();
    void stopClarityStream();
    // One query of the last hum's length. Not answered: the query failed (no answer, a lost line,
    // a short write). An answer may be a refusal (not valid); seconds is what an answer of the
    // hum-length kind carries.
    struct DurationPass {
        bool answered = false;
        bool valid = false;
        std::optional<double> seconds;
    };
    DurationPass pollDuration();
    // True when there is no port or its dongle went away.
    bool lineGone() const;
    // After a termination signal: every exchange from now on, the one under way included, ends
    // within one read time-out of this call, however the device answers. For the rest of the
    // session's life. Any thread.
    void limitExchangesToOneDeadline();
    // True when the last exchange that failed for want of an answer ran into its deadline with the
    // line still there (not a line that went away).
    bool lastExchangeTimedOut() const { return _exchangeTimedOut.load(); }

    // --- The exchanges every operation is built from ---
    // A query for one stored value: the device's answer as a message (an error frame or a
    // malformed answer still gives one, with valid() false), or null when the request could not be
    // written whole. Throws NoConnectionError without a port, on a write error and when no answer
    // comes within the read time-out.
    std::shared_ptr<QuorvellaneCommand> queryDevice(uint8_t code);
    // A command: true when the device accepted it (only the answer's header is judged: its payload
    // is not read). Throws NoConnectionError without a port and when no answer comes within the
    // read time-out; the port's own write error and the command's serialize error pass through.
    bool sendCommand(QuorvellaneCommand& command);
    // One whole frame of any type, or nothing after a short or failed read or without a port.
    std::optional<Bytes> readMessage();

    // --- State, readable from any thread ---
    // The last failure (or the warning of several dongles), and its English.
    std::optional<Problem> lastProblem() const;
    std::optional<std::string> lastError() const;
    void setLastProblem(std::optional<Problem> problem);
    // What the user can do about the last failure (kind none after a success).
    ConnectProblem connectProblem() const { return connectProblemOf(lastProblem()); }
    std::shared_ptr<SerialPort> port() const;
    // Whether the open port's line is dead (SerialPort::lineIsDead: hung up, its node removed, or
    // its name now another node's); false without a port. Reads and writes nothing and does not
    // wait: any thread, also while a task uses the port.
    bool lineIsDead() const;
    // True once a read succeeded: programming is allowed from then on.
    bool isValid() const { return _isValid.load(); }
    std::vector<std::string> readAdjustments() const;

    // Why a discovery found no dongle: notSerialDevice for a node named by the user that is no
    // serial device, else noDongle with what became of each node (without the group and user,
    // which open() looks up).
    static Problem noDongleProblem(const DiscoveryResult& found);
    // Its English (see QuorvellaneSwitch::noDongleText).
    static std::string noDongleText(const DiscoveryResult& found);
    // What a failure means for the user of a connect: the most specific reason first (what the
    // user named, then what stopped a dongle from being asked, then a node that stayed silent).
    // Kind none for no failure and for one that is not a connect's.
    static ConnectProblem connectProblemOf(const std::optional<Problem>& problem);

private:
    void setPort(std::shared_ptr<SerialPort> port);

    using Clock = std::chrono::steady_clock;
    static constexpr int DefaultReadTimeoutSeconds = 2;
    static constexpr Clock::rep NoLimit = std::numeric_limits<Clock::rep>::max();
    static Clock::duration readTimeout(int portTimeout);
    // The read time-out from now, or the limit of limitExchangesToOneDeadline when that is sooner.
    Clock::time_point exchangeDeadline(const SerialPort& line) const;

    // The one way every exchange goes: writes `frame` and returns the device's answer, the first
    // frame of the same type and of kind 'r' or 'e' (frames of other types, and our own request
    // echoed as a 'c' frame, are skipped). No value when the frame could not be written whole;
    // throws NoConnectionError when no answer comes within one read time-out of the write. The
    // port's own write error passes through.
    std::optional<Bytes> exchange(SerialPort& line, const Bytes& frame);
    // The one way every step fails: writes `logLine` (when given), leaves `problem`, shows the
    // error state and returns the failure.
    Outcome failStep(const char* logLine, Problem problem);

    // The parts of open() and the read and write.
    Outcome openPort(const DiscoveryResult& found, const std::string& path);
    Outcome checkVersion(const std::string& path);
    Outcome checkStatus(const std::string& path);
    void dropStaleInput(SerialPort& line);
    void noteSkippedFrame(const Bytes& frame);
    // One query of the settings read, as its answer class; a failure leaves its problem in `outcome`.
    template <typename Answer>
    std::shared_ptr<Answer> querySetting(QuorvellaneMessageType type, const char* step, Outcome& outcome);
    // The three steps of a read, in order; stops at the first that fails.
    Outcome readEverySetting(QuorvellaneSettings& read);
    // The reporter's settingRead and progress, unless a quiet read runs.
    void reportRead(ReadStep step, const QuorvellaneSettings& read);
    void reportReadProgress(double step);
    Outcome readOutputPath(QuorvellaneSettings& read);
    Outcome readHumDuration(QuorvellaneSettings& read);
    Outcome readThresholdAndKeys(QuorvellaneSettings& read);
    Outcome sendStep(QuorvellaneCommand& command, const char* errorCode, const char* refusedCode);
    Outcome storeStep(QuorvellaneCommand& command, const char* errorCode, const char* refusedCode);
    Outcome readBackStep(QuorvellaneCommand& sent, const char* code);
    float intoRange(float fromDevice, float low, float high, float fallback, const char* attribute);

    Reporter _reporter;

    std::atomic<bool> _isValid{false};
    // Set when a query or command skipped a clarity stream frame: the device was streaming.
    std::atomic<bool> _sawStreamFrame{false};
    std::atomic<bool> _severalDongles{false};
    std::atomic<bool> _refuseSeveral{false};
    std::atomic<bool> _exchangeTimedOut{false};
    std::atomic<bool> _quietRead{false}; // readStoredSettings runs
    // The time (steady clock, since its epoch) by which every exchange ends; NoLimit for none.
    std::atomic<Clock::rep> _exchangeLimit{NoLimit};

    mutable std::mutex _adjustmentsMutex;
    std::vector<std::string> _readAdjustments;
    std::vector<std::string> _quietAdjustments; // those of readStoredSettings while it runs

    mutable std::mutex _lastProblemMutex;
    std::optional<Problem> _lastProblem;

    mutable std::mutex _portMutex;
    std::shared_ptr<SerialPort> _serialPort;

    mutable std::mutex _discoveryMutex;
    std::string _discoveryDirectory;
    std::string _discoveryPrefix;
    std::optional<std::string> _onlyPort;
    std::set<std::string> _otherDevices; // nodes that answered as another device
    std::vector<FoundDongle> _found;
    std::optional<FoundDongle> _preferred;
    std::optional<FoundDongle> _connected;
    std::string _sysRoot = "/sys";
    std::string _devRoot = "/dev";
};
