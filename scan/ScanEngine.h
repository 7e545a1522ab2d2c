#pragma once

#include "ScanSettings.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Scanning, without Qt: the timing and the state machine that let a person drive the wizard with
// one or two switches. The wizard tells the engine what happens — the switches going down and up,
// the items shown, the time passing, a helper taking over — and applies what it decides: which
// item is highlighted, which is selected, that scanning paused or went on, that a settings change
// was kept or taken back. The engine reads no clock: every call carries the moment it is about
// (`ScanTime`, milliseconds on a steady clock from any origin), so that tests give it a clock of
// their own. A moment earlier than one the engine has already seen counts as that one.
//
// Time passing: `nextDeadline()` is the next moment the engine has something to decide by itself
// (the highlight moving on, a held switch reaching the acceptance time, a trial running out);
// the wizard arms one timer for it and calls `tick()` when it fires. Whatever is due by the
// moment of any call is decided first, at the moment it was due, so a timer that fires late gives
// the same decisions with the same moments.
//
// Presses. A press is one switch going down and up again. It counts at the moment it has been
// held for the acceptance time — decided then, while the switch is still down, not when it is let
// go (with an acceptance time of 0, at the moment it goes down). A press let go before that does
// not count; one that lasts exactly the acceptance time does. A switch held down counts once,
// however long it is held: further downs before its up are ignored. A press that goes down within
// the ignore-repeats time after a selection is ignored, and so is one that was already down when
// a selection was made (both switches pressed together select once). A press under way when the
// settings change counts under neither (it is dropped).
//
// One switch (auto-scan): the highlight starts on the first item of a page and moves to the next
// item every interval, wrapping after the last. The first item of a page gets its extra time when
// scanning starts there (a new page, a restart after a pause, a change of method), not when the
// highlight wraps to it. A press (of either switch) selects the highlighted item; the highlight
// then stays on it for one interval and moves on from there. While a press is held and not yet
// decided, the highlight waits: it does not move under a switch that is going down; if its time
// ran out meanwhile and the press does not count, it moves on when the switch is let go. After
// `loops` rounds without a selection (each item highlighted `loops` times since scanning started
// or since the last selection) scanning pauses: nothing is highlighted, and the wizard says
// "Scanning paused — press the switch to go on". The next press does not select: it restarts
// scanning at the first item.
//
// Two switches (step scan): the highlight starts on the first item of a page; switch 1 moves it
// to the next item (wrapping after the last), switch 2 selects the highlighted item. Nothing moves
// by itself and step scan never pauses after loops.
//
// From outside: `pauseFromOutside` (a helper used another key or the mouse) pauses either method
// until the next press, which restarts at the first item without selecting, so that the highlight
// never pulls the focus away from the helper. A new page shown while paused stays unscanned
// until that press.
//
// Settings on trial: a change made by scanning (`trySettings`) applies at once, but becomes final
// only when a press counts under the new settings within `confirmationTime`; that press only
// confirms (it neither selects nor moves; scanning paused meanwhile goes on). Without one the settings of before come back and the
// engine reports it, so that the wizard can say so. A trial may also stand for a change the engine
// does not hold (which key is which switch): the wizard starts one with unchanged settings and
// keeps or takes back its part by the outcome. Off is a method too, so turning scanning off by
// scanning is confirmed the same way (by a press of a switch while off). A new trial while one
// runs keeps the settings that were final before the first; `applySettings` makes settings final
// at once and ends a trial without a report.
//
// Items are the wizard's ids of what is scanned, in scan order. An empty list has nothing to
// scan: nothing is highlighted and a press selects nothing (it still confirms a trial and ends a
// pause).
//
// An engine belongs to one thread (the wizard's GUI thread): it has no lock.

using ScanTime = std::chrono::milliseconds;
using ScanItemId = std::uint64_t;

enum class ScanSwitch { first, second };

// A new page starts at its first item (with the extra time); the same page with other items keeps
// the highlighted item where it is still there, else takes the one at its place (or the last).
enum class ScanItemsChange { newPage, samePage };

enum class ScanPause { none, afterLoops, fromOutside };

struct ScanDecision {
    enum class Kind {
        highlight,        // `item` is highlighted now; none: nothing is highlighted
        select,           // do what a click on `item` does
        paused,           // scanning paused (`pause` says why); a press goes on
        resumed,          // scanning goes on after a pause
        settingsKept,     // the settings on trial are final
        settingsRestored, // the trial ran out: the settings of before are back
    };
    Kind kind = Kind::highlight;
    ScanTime at{0};
    std::optional<std::size_t> item; // the index in the items, for highlight and select
    ScanItemId id = 0;               // the item's id when `item` is set
    ScanPause pause = ScanPause::none;

    bool operator==(const ScanDecision&) const = default;
};

class ScanEngine {
public:
    using Decisions = std::vector<ScanDecision>;
    static constexpr std::chrono::milliseconds confirmationTime{15000};

    // The settings are brought into range (ScanSettings::bounded).
    explicit ScanEngine(const ScanSettings& settings = {});

    // The current moment of a steady clock, for the wizard.
    static ScanTime steadyNow();

    Decisions switchDown(ScanSwitch which, ScanTime now);
    Decisions switchUp(ScanSwitch which, ScanTime now);
    Decisions setItems(std::vector<ScanItemId> items, ScanItemsChange change, ScanTime now);
    Decisions tick(ScanTime now);
    std::optional<ScanTime> nextDeadline() const;

    Decisions pauseFromOutside(ScanTime now);
    Decisions applySettings(const ScanSettings& settings, ScanTime now);
    Decisions trySettings(const ScanSettings& settings, ScanTime now);

    // The settings in force (those on trial during a trial).
    const ScanSettings& settings() const { return _settings; }
    bool onTrial() const { return _trialEnds.has_value(); }
    std::optional<ScanTime> trialEnds() const { return _trialEnds; }
    std::optional<std::size_t> highlighted() const { return _highlight; }
    ScanPause pause() const { return _pause; }
    const std::vector<ScanItemId>& items() const { return _items; }

private:
    struct Held {
        bool down = false;
        bool decided = false; // counted or ignored: nothing more comes of this press
        ScanTime since{0};
    };
    enum class Due { none, press, trial, step };

    void advance(ScanTime now);
    Due nextDue(ScanTime& at, std::size_t& which) const;
    bool highlightWaits() const;
    void countPress(std::size_t which, ScanTime at);
    void select(ScanTime at);
    void moveOn(ScanTime at);
    void stepDue(ScanTime at);
    void startAtFirst(ScanTime at);
    void restartPeriod(ScanTime at);
    void highlight(std::optional<std::size_t> item, ScanTime at, bool evenIfSame);
    void enterPause(ScanPause why, ScanTime at);
    void settingsChanged(const ScanSettings& before, ScanTime at);
    void dropHeldPresses();
    void report(ScanDecision::Kind kind, ScanTime at);
    Decisions take();

    ScanSettings _settings;
    ScanSettings _final;
    std::optional<ScanTime> _trialEnds;
    std::vector<ScanItemId> _items;
    std::optional<std::size_t> _highlight;
    std::optional<ScanTime> _stepAt; // one switch: when the highlight moves on
    int _periodsLeft = 0;            // one switch: highlights before the pause
    ScanPause _pause = ScanPause::none;
    std::array<Held, 2> _held{};
    std::optional<ScanTime> _lastSelection;
    ScanTime _now{0};
    bool _started = false; // a call has set `_now`
    Decisions _out;
};
