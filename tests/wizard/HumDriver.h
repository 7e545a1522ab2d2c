#pragma once

#include "ContainerView.h"
#include "FakeQuorvellane.h"
#include "HumAccess.h"
#include "SwitchDriver.h"
#include "TrialFlow.h"
#include "WizardDriver.h"

#include <QObject>

// A person who hums to drive the wizard: the simulated device hums on cue (as long as asked), hum
// access hears it through the real readings, and the scanner runs on the test's clock (a
// SwitchDriver's), so that the highlight waits while a hum is under way in real time. Short hums
// of 0.3 s and long ones of 2 s stay far from any cutoff between them.
class HumDriver {
public:
    using ms = std::chrono::milliseconds;
    static constexpr double shortHum = 0.3;
    static constexpr double longHum = 2.0;

    HumDriver(ContainerView& container, FakeQuorvellane& device)
        : _container(container), _device(device), _switches(container.scanner()) {
        QObject::connect(&container.humAccess(), &HumAccess::humEvent, &container, [this](const HumEvent& e) {
            if (e.kind == HumEvent::Kind::humEnded || e.kind == HumEvent::Kind::humRejected)
                ++_over;
            if (e.kind == HumEvent::Kind::humAccepted)
                ++_accepted;
        });
    }

    SwitchDriver& switches() { return _switches; }
    int accepted() const { return _accepted; }
    int over() const { return _over; }

    // Waits (in real time) until hum access listens.
    bool untilListening(int timeoutMs = 8000) {
        const bool ok = WizardDriver::waitFor([&] { return _container.humAccess().listening(); }, timeoutMs);
        _switches.settle();
        return ok;
    }

    // One hum of `seconds` through the device; true once hum access has seen it over (during a
    // trial of new settings: once the device detected it, see deviceHum).
    bool hum(double seconds) {
        if (_container.trial().running())
            return deviceHum(seconds);
        if (!untilListening())
            return false;
        const int before = _over;
        _device.humFor(seconds);
        const int acceptedBefore = _accepted;
        // Over, or accepted and what it pressed ended hum access's readings (the program closing).
        const bool heard = WizardDriver::waitFor(
            [&] { return _over > before || (_accepted > acceptedBefore && !_container.humAccess().listening()); },
            10000);
        _switches.settle();
        return heard;
    }

    // During a trial of new settings the hums the device itself detects are the presses: one hum
    // of `seconds`, true once the device detected it (or what it pressed ended the trial).
    bool deviceHum(double seconds) {
        TrialFlow& trial = _container.trial();
        if (!WizardDriver::waitFor([&] { return trial.hearsHums() || !trial.running(); }))
            return false;
        if (!trial.running())
            return false;
        const uint64_t before = trial.countdown()->hums();
        _device.humFor(seconds);
        const bool heard = WizardDriver::waitFor(
            [&] { return !trial.running() || trial.countdown()->hums() > before; }, 10000);
        _switches.settle();
        return heard;
    }

    // One switch: the highlight moves on by itself (the test's clock) until it reaches `target`,
    // then a short hum selects it.
    bool selectWithOneSwitch(QWidget* target, int steps = 120) {
        _switches.settle();
        for (int i = 0; i < steps; ++i) {
            SwitchScanner& scanner = _switches.scanner();
            if (target && scanner.highlighted() == target) {
                const bool heard = hum(shortHum);
                _switches.wait(ms(600)); // past the ignore-repeats time
                return heard;
            }
            const std::optional<ScanTime> next = scanner.nextDeadline();
            if (!next) {
                if (!hum(shortHum)) // paused: a hum goes on
                    return false;
            } else {
                _switches.wait(std::max(ms(1), *next - _switches.now()));
            }
        }
        return false;
    }

    // Two switches: short hums move the highlight on until it reaches `target`, a long hum selects.
    bool selectWithTwoSwitches(QWidget* target, int steps = 80) {
        _switches.settle();
        for (int i = 0; i < steps; ++i) {
            const bool there = target && _switches.scanner().highlighted() == target;
            if (!hum(there ? longHum : shortHum))
                return false;
            _switches.wait(ms(600));
            if (there)
                return true;
        }
        return false;
    }

    // A hum while the learning step listens (hum access presses nothing then): the hum, then the
    // quiet of a pause after it, in real time.
    void humAndPause(double seconds) {
        _device.humFor(seconds);
        WizardDriver::spin(static_cast<int>(seconds * 1000) + 700);
        _switches.settle();
    }

    bool select(ScanMethod method, QWidget* target) {
        return method == ScanMethod::oneSwitch ? selectWithOneSwitch(target) : selectWithTwoSwitches(target);
    }

private:
    ContainerView& _container;
    FakeQuorvellane& _device;
    SwitchDriver _switches;
    int _over = 0;
    int _accepted = 0;
};
