// Hums as the switches: the scanner driven by hum access, whose detector has already waited for the
// acceptance time of each press.
#include "SwitchScanner.h"

void SwitchScanner::setHumDriven(bool on) {
    if (on == _humDriven)
        return;
    _humDriven = on;
    // The engine's acceptance time changes; a trial under way keeps going under the new one.
    if (_engine.onTrial())
        apply(_engine.trySettings(forEngine(_onTrial), now()));
    else
        apply(_engine.applySettings(forEngine(_preferences.settings), now()));
    if (on)
        _leftForRun = false;
    scheduleRefresh();
    emit humDrivenChanged(on);
    emit scanningChanged(isOn());
}

void SwitchScanner::humPress(ScanSwitch which) {
    if (_stopped || !_humDriven || !isOn())
        return;
    const ScanTime at = now();
    apply(_engine.switchDown(which, at));
    apply(_engine.switchUp(which, at));
}

void SwitchScanner::pause() {
    if (!_stopped && isOn())
        apply(_engine.pauseFromOutside(now()));
}

ScanSettings SwitchScanner::forEngine(ScanSettings settings) const {
    if (_humDriven)
        settings.acceptance = std::chrono::milliseconds(0);
    return settings;
}
