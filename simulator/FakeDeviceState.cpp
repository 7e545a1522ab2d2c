#include "FakeDeviceState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr uint8_t TypeLastHum = 'l';
constexpr uint8_t TypeStatus = 's';
constexpr uint8_t TypeAutoTune = 't';
constexpr uint8_t TypeVersion = 'v';
constexpr uint8_t TypeWrite = 'w';
constexpr uint8_t TypeReset = 'z';

constexpr uint8_t ChannelOff = 0;
constexpr uint8_t ChannelStream = 2;
} // namespace

bool FakeDeviceState::respond(uint8_t type, const uint8_t* payload, size_t length, Bytes& answer,
                              Clock::time_point now, StreamChange& change) {
    change = StreamChange::None;
    answer.clear();
    if (DeviceSettings::isSetting(type)) {
        // An empty payload asks for the stored value; a payload sets it and is answered with the
        // value now held.
        if (length > 0)
            advanceCues(now); // what played so far was measured against the old threshold
        if (length > 0 && !settings.apply(type, payload, length))
            return false;
        answer = settings.encode(type);
        return true;
    }
    switch (type) {
    case TypeAutoTune:
        if (length == 0) { // one reading, no stream
            answer = clarityReading(now);
            return true;
        }
        if (length != 1)
            return false;
        if (payload[0] == ChannelStream) {
            streaming = true;
            streamStart = now;
            streamMinFresh = true;
            change = StreamChange::Started;
            answer = clarityReading(now);
            return true;
        }
        if (payload[0] == ChannelOff) {
            answer = clarityReading(now);
            if (streaming)
                change = StreamChange::Stopped;
            streaming = false;
            return true;
        }
        return false;
    case TypeVersion:
    case TypeStatus:
    case TypeLastHum:
    case TypeWrite:
    case TypeReset:
        if (length != 0)
            return false; // these carry no parameters
        if (type == TypeVersion)
            answer = unsolicitedPayload(TypeVersion);
        else if (type == TypeStatus)
            answer = {linkState};
        else if (type == TypeLastHum)
            answer = nextHumLength(now);
        else if (type == TypeWrite) {
            stored = settings;
            ++writeCount;
        } else {
            // A reset restarts the device: it comes back with what it had stored, not streaming.
            settings = stored;
            if (streaming)
                change = StreamChange::Stopped;
            streaming = false;
        }
        return true;
    default:
        return false;
    }
}

void FakeDeviceState::advanceCues(Clock::time_point now) {
    cues.advance(now, settings.apThreshold);
}

void FakeDeviceState::setHumLengths(std::vector<HumLength> lengths, bool cycle) {
    humLengths = std::move(lengths);
    cycleHumLengths = cycle;
    humIndex = 0;
    humsBeforeList = cues.humCount();
}

float FakeDeviceState::nextClarity(Clock::time_point now) {
    advanceCues(now);
    if (const std::optional<Cue::Kind> cued = cues.kindAt(now))
        return cues.clarity(*cued, now);
    switch (clarityMode) {
    case ClarityMode::Quiet:
        return cues.clarity(Cue::Kind::quiet, now);
    case ClarityMode::Fixed:
        return fixedClarity;
    case ClarityMode::Sequence:
        if (claritySequence.empty())
            return 0.0f;
        return claritySequence[clarityIndex++ % claritySequence.size()];
    case ClarityMode::Generated:
        break;
    }
    const double t = std::chrono::duration<double>(now - streamStart).count();
    const double period = std::chrono::duration<double>(WavePeriod).count();
    return WaveCentre + WaveAmplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * t / period));
}

FakeDeviceState::Bytes FakeDeviceState::clarityReading(Clock::time_point now) {
    const float current = nextClarity(now);
    float low = current;
    if (streaming) {
        // The stream's first reading (the answer to the request) starts the minimum afresh.
        streamMin = streamMinFresh ? current : std::min(streamMin, current);
        streamMinFresh = false;
        low = streamMin;
    }
    Bytes out;
    LittleEndian::putFloat(out, low);
    LittleEndian::putFloat(out, current);
    return out;
}

FakeDeviceState::Bytes FakeDeviceState::nextHumLength(Clock::time_point now) {
    advanceCues(now);
    HumLength entry;
    if (cues.humCount() > humsBeforeList) {
        entry.counts = cues.lastHumCounts(); // measured on the one clarity signal, against AP's threshold
    } else if (!humLengths.empty()) {
        const size_t i =
            cycleHumLengths ? humIndex % humLengths.size() : std::min(humIndex, humLengths.size() - 1);
        entry = humLengths[i];
        ++humIndex;
    }
    Bytes out;
    LittleEndian::putU16(out, entry.counts);
    out.push_back(entry.sourceSI ? 1 : 0);
    return out;
}

FakeDeviceState::Bytes FakeDeviceState::unsolicitedPayload(uint8_t type) const {
    switch (type) {
    case TypeVersion: {
        const size_t n = std::min<size_t>(version.size(), 255);
        return Bytes(version.begin(), version.begin() + static_cast<std::ptrdiff_t>(n));
    }
    case TypeStatus:
        return {linkState};
    case TypeLastHum:
        return {0, 0, 0};
    case TypeAutoTune: {
        Bytes out;
        LittleEndian::putFloat(out, 0.0f);
        LittleEndian::putFloat(out, 0.0f);
        return out;
    }
    default:
        // A setting gets its present value; a type without one gets an empty payload.
        return settings.encode(type);
    }
}
