#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

// One stretch of what the wearer does: hum, stay quiet, or make noise (readings that stay below a
// hum, with now and then a spike of one reading), for `seconds`.
struct Cue {
    enum class Kind : uint8_t { hum, quiet, noise };
    Kind kind = Kind::quiet;
    double seconds = 0.0;
};

// Hums on cue: a queue of cues played one after the other in real time, plus a hum held for as
// long as it is held (as a key held down; it wins over the queue, which runs on underneath). It
// gives the clarity at any moment while it has something to play, and measures each hum the way
// the device does: as the time the clarity stays above the device's threshold, in counts of 40 ms.
//
// The clarity is a function of time, sampled on a 2 ms tick with pseudo-random noise drawn from
// the tick's number, so that the stream and the measurement see the same readings. A device
// measures against the threshold of its channel; here the one clarity signal is measured against
// the threshold it is given (the AP channel's), and a rise shorter than one count is no hum.
// Not thread-safe; the owner guards it.
class HumCues {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr float HumLevel = 0.75f;
    static constexpr float QuietLevel = 0.15f;
    static constexpr float LevelNoise = 0.03f; // either level ± this
    static constexpr float NoiseLow = 0.15f;   // noise stretches: readings in [NoiseLow, NoiseHigh]
    static constexpr float NoiseHigh = 0.45f;
    static constexpr float SpikeLevel = 0.9f;  // ... and now and then one spike of 20 ms
    static constexpr std::chrono::milliseconds Tick{2};
    static constexpr std::chrono::milliseconds Count{40};
    static constexpr double LongestCue = 86400.0; // seconds; longer cues are cut to this

    explicit HumCues(Clock::time_point epoch = Clock::now());

    // Each of these first plays the cues up to `now`, measuring against `threshold`.
    // Queues a cue after the last one (or from now, when none runs). A cue of no positive, finite
    // length is not queued.
    void push(Cue cue, Clock::time_point now, float threshold);
    // Holds a hum from now on, or lets it go.
    void hold(bool on, Clock::time_point now, float threshold);
    // Drops the queued cues and lets a held hum go.
    void clear(Clock::time_point now, float threshold);
    // Plays the cues up to `now`: a hum that ends meanwhile becomes the last hum.
    void advance(Clock::time_point now, float threshold);

    // What plays at `now` (after advance to `now`), or nothing when no cue runs and no hum is held.
    std::optional<Cue::Kind> kindAt(Clock::time_point now) const;
    // The clarity of `kind` at `now`, with its noise.
    float clarity(Cue::Kind kind, Clock::time_point now) const;
    bool isHeld() const { return _held; }

    // The hums measured so far, and the length of the last one in counts.
    uint64_t humCount() const { return _humCount; }
    uint16_t lastHumCounts() const { return _lastHum; }

private:
    struct Stretch {
        Cue::Kind kind;
        int64_t start; // ticks, the end excluded
        int64_t end;
    };
    int64_t tickOf(Clock::time_point t) const;
    std::optional<Cue::Kind> kindAtTick(int64_t tick) const;
    static float levelAt(Cue::Kind kind, int64_t tick);
    void endRun(int64_t tick);
    // Ends a running hum at the next tick when nothing above the threshold plays there.
    void settle(float threshold);

    Clock::time_point _epoch;
    std::deque<Stretch> _queue;
    bool _held = false;
    int64_t _next = 0; // the first tick not yet measured
    std::optional<int64_t> _runStart;
    uint64_t _humCount = 0;
    uint16_t _lastHum = 0;
};
