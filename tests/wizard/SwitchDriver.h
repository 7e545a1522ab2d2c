#pragma once

#include "ContainerView.h"
#include "ScanPreferences.h"
#include "SwitchScanner.h"
#include "WizardDriver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <chrono>
#include <memory>

// A person at one or two switches, on the scanner's own clock: the test moves the clock from one
// of the scanner's deadlines to the next, so that no real interval is waited out. Presses are
// key events sent where a switch interface's keys go (the widget with the focus).
class SwitchDriver {
public:
    using ms = std::chrono::milliseconds;

    // The test's clock starts well after every moment the scanner has seen on the real one (the
    // wizard starts it at its launch).
    explicit SwitchDriver(SwitchScanner& scanner) : _scanner(scanner), _now(ScanEngine::steadyNow() + ms(1'000'000)) {
        _scanner.setClock([this] { return _now; });
    }

    ScanTime now() const { return _now; }
    SwitchScanner& scanner() { return _scanner; }

    // Lets the wizard handle what is pending and gathers the items shown.
    void settle() {
        QApplication::processEvents();
        _scanner.refreshItems();
    }

    // The clock moved on by `time`, and what was due by then decided.
    void wait(ms time) {
        _now += time;
        _scanner.tick();
        settle();
    }

    // A press of a key held for `hold` (longer than the acceptance time).
    void press(Qt::Key key, ms hold = ms(200)) {
        send(QEvent::KeyPress, key);
        wait(hold);
        send(QEvent::KeyRelease, key);
        settle();
    }

    // One switch: lets the highlight move on by itself until it reaches `target`, then presses
    // Space. False when it never got there in `rounds` rounds of steps.
    bool selectWithOneSwitch(QWidget* target, int steps = 120) {
        settle();
        for (int i = 0; i < steps; ++i) {
            if (_scanner.highlighted() == target && target) {
                press(Qt::Key_Space);
                wait(ms(600)); // past the ignore-repeats time
                return true;
            }
            const std::optional<ScanTime> next = _scanner.nextDeadline();
            if (!next)
                press(Qt::Key_Space); // paused: a press goes on
            else
                wait(std::max(ms(1), *next - _now));
        }
        return false;
    }

    // Two switches: Space moves the highlight on until it reaches `target`, Enter selects it.
    bool selectWithTwoSwitches(QWidget* target, int steps = 80) {
        settle();
        for (int i = 0; i < steps; ++i) {
            if (_scanner.highlighted() == target && target) {
                press(Qt::Key_Return);
                wait(ms(600));
                return true;
            }
            press(Qt::Key_Space);
            wait(ms(600));
        }
        return false;
    }

    // The choice of the scan choices or of the alert on screen with this text.
    static QWidget* itemLabelled(SwitchScanner& scanner, const QString& text) {
        for (QWidget* w : scanner.items())
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->text().remove(QLatin1Char('&')) == text)
                return w;
        return nullptr;
    }

    // Scanning by `method` in `container`, started on a driver's clock.
    static std::unique_ptr<SwitchDriver> startScanning(ContainerView& container, ScanMethod method) {
        auto driver = std::make_unique<SwitchDriver>(container.scanner());
        ScanPreferences preferences;
        preferences.settings.method = method;
        container.startScanning(preferences);
        driver->settle();
        return driver;
    }

private:
    void send(QEvent::Type type, Qt::Key key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (!target)
            target = _scanner.parent() ? qobject_cast<QWidget*>(_scanner.parent()) : nullptr;
        if (!target)
            return;
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    SwitchScanner& _scanner;
    ScanTime _now;
};
