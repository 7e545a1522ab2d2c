#pragma once

#include "DeviceLink.h"
#include "DeviceSettings.h"
#include "FakeDeviceState.h"
#include "FrameSplitter.h"
#include "LineWriter.h"
#include "PseudoTerminal.h"
#include "QuorvellaneMessageType.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// What the fake does with a command frame of a given type instead of answering it normally.
enum class FakeFault : uint8_t {
    None,        // answer as the device does
    Silent,      // answer nothing (the command is not applied)
    ErrorFrame,  // refuse: a frame of kind 'e' and the same type, empty payload (not applied)
    HeaderOnly,  // applied; send the answer's header, announcing its payload (at least one byte),
                 // and never the payload
    ShortAnswer, // applied; send only the first `keepBytes` bytes of the answer frame
    Unplug,      // pull the dongle out instead of answering
    // Ways of not taking a setting: the command is not applied, and
    KeepOld,      // answered as if it were, with the values the device still holds
    PayloadShort, // answered with the values still held, the payload one byte short (the length
                  // byte says so)
    EchoCommand,  // answered with the command frame itself, kind 'c', as a line that echoes
    // From this frame on the device answers nothing and floods the line (see startFlood).
    FloodForeign, // a frame of a type nobody asks for ('l') every 50 ms
    FloodZeros,   // four zero bytes every 50 ms
};

// How the fake floods the line when it answers nothing (see startFlood).
enum class FakeFlood : uint8_t { None, ForeignFrames, ZeroBytes };

// The Quorvellane and its dongle as seen from the serial line: a pseudo-terminal whose slave node
// a client opens like the dongle's node, and a thread that plays the device's end of the line.
// It stores the device's settings, answers every command frame ('c') with a frame of the same
// type, streams clarity readings on request and can be told to misbehave in the ways a real line
// does. Frames of kind 'r' or 'e' sent to it are recorded and otherwise ignored (the device only
// takes commands); a command of a type the device does not know is refused with an error frame.
// A client that dies while it holds the port leaves it free for the next one, as a real node is
// (within 0.1 s: the fake undoes the exclusive mode the dead client left).
//
// Every public member is safe to call from any thread.
class FakeQuorvellane {
public:
    using Clock = std::chrono::steady_clock;
    using Frame = std::vector<uint8_t>;

    // The time one byte takes on the line at 115200 baud, 8N1 (10 bits).
    static constexpr std::chrono::nanoseconds ByteTime115200{86806};

    // The platform's prefix of a USB modem node: "ttyACM" on Linux, "cu.usbmodem" on macOS.
    static std::string defaultPrefix();

    // `directory`: where the link goes; empty means a new temporary directory, removed again by
    // the destructor. `linkName`: the link's name; empty means defaultPrefix() + "-fake0".
    explicit FakeQuorvellane(std::string directory = {}, std::string linkName = {});
    ~FakeQuorvellane();
    FakeQuorvellane(const FakeQuorvellane&) = delete;
    FakeQuorvellane& operator=(const FakeQuorvellane&) = delete;

    // Opens the pseudo-terminal, creates the link and starts serving. Throws std::system_error
    // (or std::runtime_error when the link's name is taken by something that is not a link).
    // Does nothing while running.
    void start();
    // Stops serving, hangs up the line and removes the link. Received frames are kept.
    void stop();
    bool isRunning() const;

    // The slave node (e.g. /dev/pts/7), the link pointing at it, and the link's directory. The
    // paths stay readable after an unplug or a stop, although the node and the link are gone.
    std::string slavePath() const;
    std::string linkPath() const;
    std::string directory() const;

    // --- Stored settings -------------------------------------------------------------------
    // The settings the device works with now; commands change them.
    DeviceSettings settings() const;
    // The device as it comes out of the box: sets both the working and the stored settings.
    void setSettings(const DeviceSettings& settings);
    // The snapshot taken by the last 'w' (or set by setSettings).
    DeviceSettings storedSettings() const;
    int writeCount() const; // number of 'w' commands obeyed
    // The radio protocol, working and stored: 1 (Bluetooth) or 0 (Gazell).
    void setBluetooth(bool on);

    // --- Status and version ----------------------------------------------------------------
    void setLinkState(uint8_t state); // the byte answering 's'; default 1 (ready)
    void setLinkDown(bool down);      // link state 0, or back to 1
    uint8_t linkState() const;
    void setVersionText(std::string text); // default "Quorvellane 1.1"; cut at 255 bytes
    std::string versionText() const;

    // --- Clarity stream ('t') ---------------------------------------------------------------
    // A 't' command with channel 2 is answered with a reading and starts the stream: one 't' frame
    // per period until a 't' command with channel 0, which is answered with a last reading (frames
    // not yet on the line are dropped, so that answer is the last 't' frame). An empty 't' query
    // gets one reading; other channels are refused. Each reading is an 8-byte payload of two
    // floats: the lowest clarity sent since the stream started, then the current clarity (the
    // reading the program uses). The stream goes on when the client closes its port or dies, as
    // on the device, until a 't' command with channel 0. While nobody reads the line, readings are
    // not piled up: at most one waits, plus what the line itself holds (on Linux some 20 KB, about
    // 1700 frames, the last possibly cut by the full line), which the next client then reads first
    // unless it discards its input or discardPendingOutput() is called. (A real dongle's node
    // drops most of what arrives while nobody has it open.)
    void setClarity(float clarity);                       // a constant reading
    void setClaritySequence(std::vector<float> readings); // one reading per frame, cycled
    void setGeneratedClarity();                           // slow wave between 0.15 and 0.85 (default)
    void setQuietClarity(); // HumCues::QuietLevel with its noise: no hum until one is cued
    void setStreamRate(double framesPerSecond);           // default 50
    void setFlood(bool on);                               // as fast as the line takes them (for benchmarks)
    bool isStreaming() const;
    uint64_t streamedFrames() const; // stream frames queued since construction

    // --- Last hum length ('l') --------------------------------------------------------------
    // Each 'l' query takes the next entry; at the end the list starts again (`cycle`) or the last
    // entry is repeated. An empty list answers 0 counts.
    void setHumLengths(std::vector<HumLength> lengths, bool cycle = false);
    // The list the wizard's demo cycles through: no hum for 25 queries, then hums of 20, 55 and 30
    // counts for 75 queries each.
    static std::vector<HumLength> demoHumLengths();

    // --- Hums on cue ------------------------------------------------------------------------
    // The wearer hums, stays quiet or makes noise, in real time (see HumCues for the readings).
    // While a cue plays or a hum is held, the clarity stream and single readings give its
    // readings, whatever the mode set above, which comes back once nothing plays. A hum is measured
    // as the device does, as the time its clarity stays above the AP threshold the device works
    // with; when it ends, its length in counts answers the 'l' query (until setHumLengths).
    void startHum(); // hum from now until stopHum, as for a key held down
    void stopHum();
    void humFor(double seconds);                 // cue(Cue{Cue::Kind::hum, seconds})
    void cue(Cue cue);                           // after the cues queued; a length <= 0 is ignored
    void clearCues();                            // drops the queued cues and lets a held hum go
    bool isHumming() const;                      // a hum plays now (held or cued)
    bool cuesPlaying() const;                    // a cue plays or a hum is held
    uint64_t measuredHums();                     // hums measured since construction

    // --- Faults -----------------------------------------------------------------------------
    // A fault for one type wins over the fault for all types.
    void setFault(QuorvellaneMessageType type, FakeFault fault, size_t keepBytes = 0);
    // The same for the commands of the type that carry a payload (that set a value) only, or for
    // its queries (empty payload) only: the others are answered as usual.
    void setFaultOnSet(QuorvellaneMessageType type, FakeFault fault);
    void setFaultOnQuery(QuorvellaneMessageType type, FakeFault fault, size_t keepBytes = 0);
    // From now on every command goes unanswered while the line gets something else every
    // FloodPeriod: a frame of another type, or zero bytes. None (or clearFaults) ends it.
    void startFlood(FakeFlood flood);
    static constexpr std::chrono::milliseconds FloodPeriod{50};
    void setFaultForAll(FakeFault fault, size_t keepBytes = 0);
    // also clears the foreign frames, the delay, pacing, a pending unplug count, a pending cut and
    // a flood
    void clearFaults();
    void setSilent(bool silent);                         // shorthand for setFaultForAll(Silent or None)
    void setForeignFrames(int count);                    // frames of other types before each answer
    void setAnswerDelay(std::chrono::nanoseconds delay); // wait this long before each answer
    void setBaudPacing(bool on);                         // send one byte per ByteTime115200
    void unplugAfterFrames(size_t count); // unplug on the count-th complete frame from now on; 0: off
    // Bytes lost on the line: the next stream frame queued (not an answer) goes out without the
    // `count` bytes that begin at `offset` (what lies past the frame's end is not taken from the next
    // one; a cut of the whole frame loses it). Once only; a later call replaces a cut still pending.
    void cutNextStreamFrame(size_t offset, size_t count);
    // Pulls the dongle out now: closes the line (clients see a hang-up, the node disappears) and
    // removes the link. Returns when done.
    void unplug();
    // Plugs a new dongle in after an unplug: a new pseudo-terminal (a new slave node) behind the
    // same link path, settings kept. Throws like start() when the line cannot be opened.
    void replug();
    bool isUnplugged() const;

    // --- What the device received -----------------------------------------------------------
    std::vector<Frame> receivedFrames() const; // every complete frame, in order of arrival
    size_t receivedCount() const;
    std::vector<uint8_t> partialInput() const; // bytes of a frame not yet complete
    // Bytes that did not form a frame: noise that cannot start a header, and a partial frame left
    // without a new byte for FrameSplitter::StaleGap (a client that died in mid-frame).
    std::vector<uint8_t> droppedInput() const;
    void clearReceived();
    // Waits until at least `count` frames were received (since the last clearReceived).
    bool waitForFrames(size_t count, std::chrono::milliseconds timeout) const;
    // Throws away output not yet sent and whatever waits unread on the line (e.g. stream frames
    // left by a client that closed the port without stopping the stream).
    void discardPendingOutput();

private:
    struct FaultSetting {
        FakeFault fault = FakeFault::None;
        size_t keepBytes = 0;
        enum class Scope : uint8_t { every, set, query };
        Scope scope = Scope::every; // commands with a payload, or without one, only
    };
    enum class Action { None, Unplug, Replug };

    void serve();
    void runOnServer(Action action);
    void performAction(Action action);
    void openLine();
    void closeLine();
    void wake() const;
    // Runs f under the lock and returns what it returns.
    template <typename F> auto locked(F&& f) const {
        std::lock_guard lock(_mutex);
        return f();
    }

    void handleFrame(const Frame& frame, Clock::time_point now);
    void queueAnswer(uint8_t type, Frame answer, FaultSetting fault, Clock::time_point now);
    Frame foreignFrame(uint8_t avoidType, int index) const;
    // The fault that applies to this command frame.
    FaultSetting faultFor(const Frame& frame) const;
    // Answers a set command that the device does not take, as `fault` says; false for other faults.
    bool refuseSetting(const Frame& frame, FakeFault fault, Clock::time_point now);
    // Queues what a flood sends when it is due and returns when the next will be.
    Clock::time_point queueFlood(Clock::time_point now);
    // Queues the stream frames that are due and returns when the next one will be.
    Clock::time_point queueStreamFrames(Clock::time_point now);
    std::chrono::nanoseconds streamPeriod() const;
    static constexpr int FloodBatch = 32;
    Frame makeFrame(uint8_t kind, uint8_t type, const Frame& payload) const;
    // The next stream frame with its reading, cut if a cut is pending.
    Frame nextStreamFrame(Clock::time_point now);

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::thread _thread;
    int _wakeRead = -1;
    int _wakeWrite = -1;
    bool _running = false;
    bool _stopRequested = false;
    Action _action = Action::None;
    std::exception_ptr _actionError;

    DeviceLink _link; // its paths never change, so they are read without the lock
    std::string _slavePath;
    PseudoTerminal _line;
    bool _unplugged = false;

    FakeDeviceState _state;
    double _streamRate = 50.0;
    bool _flood = false;
    Clock::time_point _nextStream{};
    std::atomic<uint64_t> _streamedFrames{0};

    std::array<FaultSetting, 256> _faults{};
    FaultSetting _faultForAll;
    int _foreignFrames = 0;
    FakeFlood _babble = FakeFlood::None;
    Clock::time_point _nextBabble{};
    std::chrono::nanoseconds _answerDelay{0};
    size_t _unplugCountdown = 0;
    struct StreamCut {
        size_t offset = 0;
        size_t count = 0;
    };
    std::optional<StreamCut> _streamCut;

    FrameSplitter _splitter;
    std::vector<Frame> _received;
    LineWriter _writer;
};
