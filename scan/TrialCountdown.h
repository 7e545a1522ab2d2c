#pragma once

#include "ScanEngine.h"

#include <array>
#include <cstdint>
#include <optional>

// The trial of newly programmed settings on the person, without Qt: how long the device may go
// without detecting a hum before the settings of before are programmed back, when the time left is
// said, and what ends the trial. Like the scan engine it reads no clock: every call carries the
// moment it is about (ScanTime), so that tests give it a clock of their own; a moment earlier than
// one already seen counts as that one, and whatever is due by the moment of a call is decided
// first.
//
// A protected trial (switch or hum access on: the person may be unable to reach a helper) counts
// down from `limit`. Keep is offered once the device has detected a hum with the new settings; a
// hum does not stop the countdown, only the person's or a helper's decision does (Keep, Go back),
// a helper's presence (a mouse press, a key that is no switch key), another device connected,
// or the program closing. If it runs out, the settings of before are to be programmed back
// (`Decisions::returnNow`, reported once). The time left is said as it reaches each of
// `spokenAt` (a tick that comes late says only the last mark it passed).
//
// An unprotected trial (a helper decides) has no countdown: nothing is due, Keep is offered at
// once, and it ends only by Keep or Go back.
class TrialCountdown {
public:
    static constexpr ScanTime limit{90'000};
    static constexpr std::array<int, 3> spokenAt{60, 30, 10}; // seconds left, in the order reached

    enum class End {
        none,        // still running
        kept,        // Keep: the new settings stay
        wentBack,    // Go back: the settings of before are programmed again
        ranOut,      // no hum within the limit: the settings of before come back by themselves
        helper,      // a helper is present: the countdown stopped, the helper decides
        otherDevice, // another device was connected: nothing is programmed back by itself
        closing,     // the program closes: the settings of before come back first
    };

    struct Decisions {
        std::optional<int> speakSecondsLeft; // a mark of spokenAt was reached
        bool returnNow = false;              // the countdown ran out (once)
    };

    TrialCountdown(bool protecting, ScanTime start);

    bool protecting() const { return _protecting; }
    // Counting down: protected, and nothing has ended the countdown yet.
    bool counting() const { return _protecting && _end == End::none && !_stoppedByHelper; }
    // What ended the trial (none while it runs; a helper's presence stops the countdown but leaves
    // the trial running until Keep or Go back).
    End end() const { return _end; }
    bool stoppedByHelper() const { return _stoppedByHelper; }

    // The next moment something is due (a mark to say, the end), none when nothing is.
    std::optional<ScanTime> nextDeadline() const;
    Decisions tick(ScanTime now);
    // Whole seconds left, rounded up (0 once not counting).
    int secondsLeft(ScanTime now) const;

    // The device detected a hum with the new settings: Keep is offered from now on.
    Decisions humDetected(ScanTime now);
    uint64_t hums() const { return _hums; }
    // Keep is offered: after a hum, once a helper is present, and always without protection.
    bool keepOffered() const { return !_protecting || _hums > 0 || _stoppedByHelper; }

    // A helper is present: the countdown stops, the trial goes on until a decision. False when it
    // was not counting.
    bool helperPresent(ScanTime now);
    // Ends the trial (Keep, Go back, another device, closing). False when it had ended already.
    bool finish(End why, ScanTime now);

private:
    ScanTime seen(ScanTime now);
    ScanTime deadline() const { return _start + limit; }
    std::optional<ScanTime> markAt(size_t index) const;

    bool _protecting;
    ScanTime _start;
    ScanTime _latest;
    End _end = End::none;
    bool _stoppedByHelper = false;
    uint64_t _hums = 0;
    size_t _nextMark = 0; // the first mark of spokenAt not yet said
};
