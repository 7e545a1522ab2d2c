// The trial's readings of the device's own hum lengths, the hums they bring, and what reaches the
// window meanwhile (the device's keys, a helper's mouse and keys).
#include "TrialFlow.h"

#include "ContainerView.h"
#include "DiagnosticLog.h"
#include "HumAccess.h"
#include "ScanPreferences.h"
#include "SpokenNotice.h"
#include "SwitchScanner.h"
#include "TrialWords.h"
#include "WizardWaits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <vector>

using PollingState = QuorvellaneSwitch::PollingState;
using OutputKey = QuorvellaneModelTypes::OutputKey;

namespace {
// The keys a key of the device's arrives as (a tilde key types "~" and then its digit).
std::vector<int> qtKeysOf(OutputKey key) {
    switch (key) {
    case OutputKey::Space: return {Qt::Key_Space};
    case OutputKey::Enter: return {Qt::Key_Return, Qt::Key_Enter};
    case OutputKey::Tab: return {Qt::Key_Tab};
    case OutputKey::ShiftTab: return {Qt::Key_Backtab, Qt::Key_Tab};
    case OutputKey::Num0: return {Qt::Key_0};
    case OutputKey::Num1: return {Qt::Key_1};
    case OutputKey::Num2: return {Qt::Key_2};
    case OutputKey::Num3: return {Qt::Key_3};
    case OutputKey::Num4: return {Qt::Key_4};
    case OutputKey::Tilde1: return {Qt::Key_AsciiTilde, Qt::Key_1};
    case OutputKey::Tilde2: return {Qt::Key_AsciiTilde, Qt::Key_2};
    case OutputKey::Tilde3: return {Qt::Key_AsciiTilde, Qt::Key_3};
    case OutputKey::Tilde4: return {Qt::Key_AsciiTilde, Qt::Key_4};
    case OutputKey::UpArrow: return {Qt::Key_Up};
    case OutputKey::DownArrow: return {Qt::Key_Down};
    case OutputKey::LeftArrow: return {Qt::Key_Left};
    case OutputKey::RightArrow: return {Qt::Key_Right};
    default: break;
    }
    const int f = QuorvellaneModelTypes::ordinal(key) - QuorvellaneModelTypes::ordinal(OutputKey::F1);
    return {Qt::Key_F1 + f};
}

bool isModifier(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}
} // namespace

// The line is hum access's until it lets go (as for a page's device readings), or a trial's
// readings before this one's until they have wound down; then the device's hum lengths are read.
// The wait is the trial's own: with hum access off nothing else looks again once the line is free.
void TrialFlow::beginReadings() {
    _holding = true;
    _container->humAccess().hold(HumAccess::Hold::trial, {});
    const uint64_t trialNumber = _trialNumber;
    QuorvellaneSwitch* q = &_quorvellane;
    WizardWaits::waitUntil(
        this, 20,
        [this, q, trialNumber] {
            return _trialNumber != trialNumber || !running() ||
                   (q->pollingState() == PollingState::none && !q->bgIsProcessing());
        },
        {},
        [this, q, trialNumber] {
            if (_trialNumber != trialNumber || !_holding || !running() || _stoppingReadings)
                return;
            if (q->connectionState() != QuorvellaneSwitch::ConnectionStatus::connected)
                return;
            DiagnosticLog::line("The trial reads the device's hum lengths.");
            _reports = 0;
            q->beginDurationPolling();
        });
}

// Ends the readings; `then` runs once no worker uses the line, before hum access has it back.
void TrialFlow::stopReadings(std::function<void()> then) {
    const bool workerRuns = _quorvellane.pollingState() != PollingState::none || _quorvellane.bgIsProcessing();
    if (!_readingsOn && !workerRuns) {
        if (then)
            then();
        releaseHold();
        return;
    }
    _stoppingReadings = true;
    QPointer<TrialFlow> self(this);
    // A trial started meanwhile has readings and a hold of its own, which this stop leaves alone.
    const uint64_t trialNumber = _trialNumber;
    WizardWaits::stopPolling(_quorvellane, this, [self, then, trialNumber] {
        if (!self)
            return;
        const bool same = self->_trialNumber == trialNumber;
        if (same) {
            self->_stoppingReadings = false;
            self->_readingsOn = false;
        }
        if (then)
            then();
        if (same)
            self->releaseHold();
    });
}

void TrialFlow::releaseHold() {
    if (std::exchange(_holding, false))
        _container->humAccess().release(HumAccess::Hold::trial);
}

void TrialFlow::pollingSeen(PollingState state) {
    if (!_holding)
        return;
    if (state == PollingState::duration) {
        _readingsOn = true;
        _reports = 0;
        return;
    }
    if (state == PollingState::none && _readingsOn && !_stoppingReadings) {
        // Ended by itself (the dongle went away, the window closing): hum access has the line back.
        _readingsOn = false;
        releaseHold();
        emit changed();
    }
}

void TrialFlow::durationReported(double seconds) {
    if (!_readingsOn || !running() || _quorvellane.pollingState() != PollingState::duration)
        return;
    // The worker first shows 0; the device's first answer after that is its memory of the last
    // hum before the trial, which is none of the trial's hums.
    ++_reports;
    if (_reports <= 2) {
        if (_reports == 2)
            _log.restartAfter(seconds);
        return;
    }
    if (_log.report(seconds))
        humDetected(seconds);
}

void TrialFlow::humDetected(double seconds) {
    const ScanTime at = now();
    Line line{TrialHum::of(seconds, TrialWords::outputsOf(_programmed)), at, false, QString()};
    line.keyArrived = _programmed.outputPath == QuorvellaneModelTypes::OutputPath::USBKeyboard && _deviceKeyAt &&
                      at - *_deviceKeyAt <= keyWindow;
    line.text = TrialWords::humLine(line.hum, _programmed, line.keyArrived);
    _lines.push_back(line);
    if (_lines.size() > keptLines)
        _lines.erase(_lines.begin());
    DiagnosticLog::line("The device detected a hum during the trial.");
    _spoken->speak(line.text);
    const bool offered = _countdown->keepOffered();
    const TrialCountdown::Decisions due = _countdown->humDetected(at);
    emit changed();
    // Keep is among the items before the hum presses (the first hum goes on at the first item).
    if (!offered && _countdown->keepOffered())
        _container->scanner().refreshItems();
    pressFor(line.hum);
    apply(due);
}

void TrialFlow::pressFor(const TrialHum& hum) {
    SwitchScanner& scanner = _container->scanner();
    if (!scanner.humDriven() || !scanner.isOn())
        return;
    const bool two = scanner.engine().settings().method == ScanMethod::twoSwitches;
    scanner.humPress(two && !hum.isShort ? ScanSwitch::second : ScanSwitch::first);
}

bool TrialFlow::isDeviceKey(int key) const {
    using Path = QuorvellaneModelTypes::OutputPath;
    if (_programmed.outputPath == Path::Switch)
        return false;
    std::vector<OutputKey> keys;
    if (_programmed.outputMode == QuorvellaneModelTypes::OutputMode::Direct) {
        keys.push_back(_programmed.outputKeys.directKey);
    } else {
        if (_programmed.shortEnabled)
            keys.push_back(_programmed.outputKeys.shortKey);
        if (_programmed.longEnabled)
            keys.push_back(_programmed.outputKeys.longKey);
    }
    for (OutputKey k : keys)
        for (int qt : qtKeysOf(k))
            if (qt == key)
                return true;
    return false;
}

bool TrialFlow::isSwitchKey(int key) const {
    const SwitchKeys& keys = _container->scanner().preferences().keys;
    return ScanPreferences::matches(key, keys.first) || ScanPreferences::matches(key, keys.second);
}

// A key of the device's is its hum's (never a helper's); a switch key is the wearer's; any other
// key is a helper's.
void TrialFlow::keySeen(int key) {
    if (isModifier(key))
        return;
    if (isDeviceKey(key)) {
        const ScanTime at = now();
        _deviceKeyAt = at;
        if (_programmed.outputPath != QuorvellaneModelTypes::OutputPath::USBKeyboard || _lines.empty())
            return;
        Line& last = _lines.back();
        if (!last.keyArrived && at - last.at <= keyWindow) {
            last.keyArrived = true;
            last.text = TrialWords::humLine(last.hum, _programmed, true);
            emit changed();
        }
        return;
    }
    if (!isSwitchKey(key))
        helperPresent();
}

bool TrialFlow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::MouseButtonPress) || !running() || _shutDown)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != _container->window())
        return false;
    if (type == QEvent::MouseButtonPress) {
        helperPresent();
        return false;
    }
    // A key goes up the widgets until one takes it: it counts once, where it was sent.
    QWidget* focus = QApplication::focusWidget();
    if (focus ? widget != focus : !widget->isWindow())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->isAutoRepeat())
        keySeen(key->key());
    return false;
}
