#pragma once

#include "DeviceSettings.h"
#include "HumCues.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One reading of the last hum's length: counts of 40 ms and whether the SI channel detected it.
struct HumLength {
    uint16_t counts = 0;
    bool sourceSI = false;
};

// What the device knows and how it answers a command, without the line around it: settings, the
// stored snapshot, status, version, clarity readings and hum lengths. Not thread-safe on its own;
// FakeQuorvellane guards it with its lock.
struct FakeDeviceState {
    using Clock = std::chrono::steady_clock;
    using Bytes = std::vector<uint8_t>;

    enum class ClarityMode { Generated, Fixed, Sequence, Quiet }; // Quiet: HumCues::QuietLevel with its noise
    enum class StreamChange { None, Started, Stopped };

    // The wave of generated clarity readings: centre, amplitude and period.
    static constexpr float WaveCentre = 0.5f;
    static constexpr float WaveAmplitude = 0.35f;
    static constexpr std::chrono::seconds WavePeriod{6};

    DeviceSettings settings;
    DeviceSettings stored;
    int writeCount = 0;
    uint8_t linkState = 1;
    std::string version = "Quorvellane 1.1";

    ClarityMode clarityMode = ClarityMode::Generated;
    float fixedClarity = 0.5f;
    std::vector<float> claritySequence;
    size_t clarityIndex = 0;

    bool streaming = false;
    Clock::time_point streamStart{};
    float streamMin = 0.0f;
    bool streamMinFresh = true;

    std::vector<HumLength> humLengths;
    bool cycleHumLengths = false;
    size_t humIndex = 0;

    // Hums on cue take over the clarity while they play (the mode above comes back after) and,
    // once a hum they play has been measured, the last hum's length: that answers 'l' instead of
    // the list above until the list is set again.
    HumCues cues;
    uint64_t humsBeforeList = 0; // cues.humCount() when the list was set

    // Plays the cues up to `now` against the threshold the device works with.
    void advanceCues(Clock::time_point now);
    // Sets the list of hum lengths the 'l' query answers with, from its first entry.
    void setHumLengths(std::vector<HumLength> lengths, bool cycle);

    // Answers one command frame of `type` carrying `length` payload bytes. Returns false when the
    // device refuses it (unknown type, a payload it does not take, a value out of range); otherwise
    // fills `answer` with the answer's payload. `change` tells whether the clarity stream started or
    // stopped.
    bool respond(uint8_t type, const uint8_t* payload, size_t length, Bytes& answer, Clock::time_point now,
                 StreamChange& change);

    // The next clarity reading as a 't' payload: the lowest reading of the running stream (or
    // this one), then this one.
    Bytes clarityReading(Clock::time_point now);

    // A plausible answer payload of `type` for a frame the program did not ask for; it consumes no
    // reading.
    Bytes unsolicitedPayload(uint8_t type) const;

private:
    float nextClarity(Clock::time_point now);
    Bytes nextHumLength(Clock::time_point now);
};
